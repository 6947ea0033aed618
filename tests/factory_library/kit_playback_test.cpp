// The tonal samples played the way the demo kit plays them: a sample machine
// at NOTE 60, through the whole engine. What comes out must be a C (and a C
// minor chord), so that the kit's notes land on the song's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/build_play_snapshot.hpp"
#include "factory_library/analysis.hpp"
#include "factory_library/built_library.hpp"
#include "model/demo.hpp"
#include "model/project.hpp"
#include "render/offline_render.hpp"

namespace quill {
namespace {

// The demo project with its beat removed and one trig on step 1 of `track`
// (0-based), its samples the built library's.
std::vector<float> play_demo_track(std::size_t track) {
    Project p = Project::demo(true);
    for (Track& t : p.tracks)
        for (Trig& trig : t.steps) trig = Trig{};
    p.tracks[track].steps[0].on = true;

    DecodedSamples decoded;
    for (const DemoKitRow& row : DEMO_KIT)
        decoded.push_back(std::make_shared<const SampleData>(test::built_sample(row.path)));
    const StereoRender out = render_pattern_offline(build_play_snapshot(p, decoded), 48000, 1.0f);
    return out.left;
}

TEST(KitPlayback, TonalTracksSoundAtCAtTheirDefaultNote) {
    struct Case {
        std::size_t track;
        std::set<int> pitch_classes;  // of the strongest partials, one per note
    };
    const Case cases[] = {{8, {0}}, {9, {0}}, {10, {0, 3, 7}}};  // BASS, LEAD, CHORD
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(DEMO_KIT[c.track].name));
        const auto played = play_demo_track(c.track);
        ASSERT_GT(test::rms_at(played, 0.03, 0.3), 0.01);  // it plays
        const auto segment = test::hann_segment(played, 0.03, 0.3);
        const auto peaks = test::strongest_peaks(segment, 30.0, 2000.0, c.pitch_classes.size());
        ASSERT_EQ(peaks.size(), c.pitch_classes.size());
        std::set<int> found;
        for (const auto& peak : peaks) {
            const auto note = test::nearest_note(peak.hz);
            EXPECT_LT(std::fabs(note.cents), 5.0) << peak.hz << " Hz";
            found.insert(note.pitch_class);
        }
        EXPECT_EQ(found, c.pitch_classes);
    }
}

}  // namespace
}  // namespace quill
