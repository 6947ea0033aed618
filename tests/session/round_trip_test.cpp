// Sessions written and read back compare equal: the demo song, the worst-case
// project (every trig of all 129 patterns set, locks included) and the edge
// values of every field kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "series/demo_song.hpp"
#include "session/session.hpp"
#include "support/sanitized.hpp"
#include "support/worst_case_project.hpp"

namespace quill {
namespace {

Session read_back(const Session& s) {
    Result<std::string> text = write_session(s);
    EXPECT_TRUE(text) << text.error();
    if (!text) return {};
    auto read = read_session(*text);
    EXPECT_TRUE(read.ok()) << read.error.text();
    if (!read.ok()) return {};
    // What reads back writes the same text again.
    EXPECT_EQ(*write_session(*read.value), *text);
    return std::move(*read.value);
}

TEST(SessionRoundTrip, DemoSong) {
    Session s;
    s.project = build_demo_song(1);
    s.project.patterns.set(s.project.current, s.project.working_pattern());
    s.path = "/home/me/Quillbeat/drive/projects/007.quillbeat.json";
    s.track = 9;
    s.page = Page::Mod;
    EXPECT_EQ(read_back(s), s);
}

TEST(SessionRoundTrip, WorstCaseProject) {
    // Every trig of every track of all 129 patterns on, with locks, micro
    // timing and a preset, and a full pool; lighter under the sanitizers.
    Session s;
    s.project = test_support::worst_case_project(test_support::sized(8, 1));
    if (test_support::SANITIZED) {
        s.project.patterns.resize(8);
        s.project.pool.resize(8);
    }
    s.track = 15;
    s.page = Page::Src;
    EXPECT_EQ(read_back(s), s);
}

TEST(SessionRoundTrip, EdgeValuesOfEveryKind) {
    Session s;
    s.project = Project::create();
    Project& p = s.project;
    p.bpm = 1e-45f;
    p.swing = -32768;
    p.length = std::numeric_limits<std::uint64_t>::max();
    p.master = 32767;
    p.current = 127;
    static constexpr char NAME[] = "A\0\t\n\r\"'\\ e\xCC\x81 \xC2\xA0 \xF0\x9F\x98\x80 \x7F";
    p.name = std::string(NAME, sizeof NAME - 1);
    p.pname = "\xE2\x80\xA8";
    p.protected_ = true;
    p.kit_slot = 65535;
    p.ptn_tempo = true;
    p.pbpm = 3.4028235e38f;
    p.pswing = -1;
    p.metro = {true, -5, 0, 255, 7};
    p.kb = {255, -32768, true};
    p.quant.trk.fill(255);
    p.setup.tspeed.fill(0);
    p.euc[3] = {true, 255, 0, -128, 127, -1, 9};
    p.fx.assign(3, -7);
    p.songs[2].name = "OUTRO";
    p.songs[2].bpm = 0.1f;
    p.songs[2].end_loop = false;
    p.songs[2].rows = {{255, 65535, 0, 0, 1e16f, 65535, std::int16_t{-32768}}, {}};
    p.samples = {std::nullopt, SampleRef{"KICK", "factory:kick"}, SampleRef{"", "/tmp/\xE2\x80\x8B.wav"}};
    p.pool[5] = Preset{};
    p.pool[5]->tags = {"A", ""};
    p.pool[5]->slices = {{0, 4294967295u, 7}};
    p.pool[5]->sample = SampleRef{"S", "s.wav"};
    Track& t = p.tracks[0];
    t.machine = Machine::Midi;
    t.values = {-32768, 32767};
    t.steps[127].preset = 0;
    t.steps[5].locks = {{255, -32768}, {255, 32767}};  // order and repeats stay
    t.steps[6].lock_trig = true;
    t.steps[7].micro = -128;
    p.patterns.edit(4).length = 0;
    p.patterns.edit(4).swing = 0;
    p.patterns.edit(4).bpm = -0.0f;
    s.path = "";
    s.track = 20;  // limited by the App, not here
    const Session back = read_back(s);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(std::signbit(*back.project.patterns[4].bpm));
}

TEST(SessionRoundTrip, NonFiniteTemposReadBack) {
    // The notation keeps them; Project::normalize mends them after reading.
    Session s;
    s.project = Project::create();
    s.project.bpm = std::numeric_limits<float>::infinity();
    s.project.pbpm = -std::numeric_limits<float>::infinity();
    s.project.songs[0].bpm = std::numeric_limits<float>::quiet_NaN();
    const Session back = read_back(s);
    EXPECT_EQ(back.project.bpm, s.project.bpm);
    EXPECT_EQ(back.project.pbpm, s.project.pbpm);
    ASSERT_TRUE(back.project.songs[0].bpm);
    EXPECT_TRUE(std::isnan(*back.project.songs[0].bpm));

    Project mended = back.project;
    mended.normalize();
    EXPECT_EQ(mended.bpm, 120.0f);
    EXPECT_FALSE(mended.pbpm);
}

TEST(SessionRoundTrip, AllDefaultPatternsReadAsDefaultPatterns) {
    Session s;
    s.project = Project::create();
    const Session back = read_back(s);
    ASSERT_EQ(back.project.patterns.size(), 128u);
    for (const Pattern& pattern : back.project.patterns) EXPECT_EQ(pattern, Pattern{});
    EXPECT_EQ(back, s);
}

}  // namespace
}  // namespace quill
