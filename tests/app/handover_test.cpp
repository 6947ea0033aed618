// The frame hands the edited pattern to the engine, frees what comes back and
// asks for the next frame; the snapshot it hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;

// An edit sets dirty; the frame then builds a snapshot of the pattern, pushes it as RefreshPattern
// and clears the flag only once the ring has taken it. The first tests follow that flag through an
// empty ring, a full one and a real engine, and check how soon the next frame is asked for. The
// AppSnapshot tests call pattern_snapshot directly to see what a song row, the tempo limits and
// the performed kit do to its content.
TEST(AppHandOver, FirstFramePushesOneRefreshAndClearsDirty) {
    AppRig rig;
    rig.frame();
    EXPECT_FALSE(rig.app().dirty);
    const auto commands = rig.take_commands();
    std::size_t refreshes = 0;
    for (const auto& c : commands) refreshes += c.kind() == CommandKind::RefreshPattern;
    EXPECT_EQ(refreshes, 1u);
    rig.frame();
    for (const auto& c : rig.take_commands()) EXPECT_NE(c.kind(), CommandKind::RefreshPattern);
}

TEST(AppHandOver, FullRingKeepsTheProjectDirtyUntilTheEngineDrains) {
    AppRig rig;
    rig.frame();
    rig.take_commands();
    // The ring was just drained, so exactly 256 commands fit and the next is refused.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(rig.app().send_command(cmd::ArmFill{}));
    EXPECT_FALSE(rig.app().send_command(cmd::ArmFill{}));
    rig.app().dirty = true;
    // The refresh finds no room in either frame. Had dirty been cleared anyway, the engine would
    // go on playing the old pattern until the next edit.
    rig.frame();
    rig.frame();
    EXPECT_TRUE(rig.app().dirty);
    EXPECT_EQ(rig.take_commands().size(), 256u);  // the engine drains
    rig.frame();
    EXPECT_FALSE(rig.app().dirty);
    const auto kinds = rig.kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), CommandKind::RefreshPattern), kinds.end());
}

TEST(AppHandOver, RealEngineTakesEditsAndItsRetiredSnapshotsAreFreed) {
    RigOptions o;
    o.engine = RigEngine::Real;
    AppRig rig(o);
    // Every edit replaces the snapshot the engine holds and sends the old one back. The overflow
    // count stays at 0 only if the frames keep emptying the ring of returned snapshots.
    for (int i = 0; i < 40; ++i) {
        rig.app().project.bpm = 100.0f + static_cast<float>(i);
        rig.app().dirty = true;
        rig.frame();  // hands over, then the engine takes it in its next callback
        EXPECT_FALSE(rig.app().dirty);
    }
    EXPECT_EQ(load(rig.shared().retire_overflows), 0u);
}

TEST(AppHandOver, RepaintIsAtOnceWhilePlayingOrSamplingElseAfter100ms) {
    AppRig rig;
    // The first two frames of every run repaint at once (the script's wait).
    rig.frame();
    rig.frame();
    // Counts are compared with this start value, because the first frames have already asked for
    // immediate repaints.
    const int start = rig.repaint().immediate;
    rig.frame();
    EXPECT_EQ(rig.repaint().immediate, start);
    EXPECT_EQ(rig.repaint().last_delay, std::chrono::milliseconds(100));
    store(rig.shared().playing, std::uint8_t{1});
    rig.frame();
    EXPECT_EQ(rig.repaint().immediate, start + 1);
    // Playing is switched off again, so that the sampling screen is the only reason left for the
    // immediate repaint.
    store(rig.shared().playing, std::uint8_t{0});
    rig.app().screen = Screen::Sampling;
    rig.frame();
    EXPECT_EQ(rig.repaint().immediate, start + 2);
}

TEST(AppSnapshot, SongRowOverridesNudgeAndTempoLimit) {
    AppRig rig;
    App& app = rig.app();
    Song& song = app.project.songs[app.project.song];
    song.rows = {Row{}, Row{}};
    song.rows[1].pattern = static_cast<std::uint16_t>(app.project.current);
    song.rows[1].bpm = 90.0f;
    song.rows[1].swing = 60;
    // One bit per track, the lowest for track 0: 0b101 mutes tracks 0 and 2.
    song.rows[1].mutes = 0b101;
    song.rows[1].len = 32;
    song.rows[1].count = 3;
    song.end_loop = false;
    // With a song tempo set, the row's 90 would not show.
    song.bpm.reset();
    app.song_mode = true;

    PlaySnapshot s = app.pattern_snapshot(app.project.current, true, 1);
    EXPECT_FLOAT_EQ(s.bpm, 90.0f);
    EXPECT_EQ(s.swing, 60);
    EXPECT_TRUE(s.tracks[0].muted);
    EXPECT_TRUE(s.tracks[2].muted);
    EXPECT_EQ(s.row_len, 32u);
    EXPECT_EQ(s.row_count, 3u);
    EXPECT_EQ(s.stop_at_end, true);  // last row, no loop
    // The same call for row 0 does not stop, as a row follows; nor does row 1 when the pattern is
    // not played as part of the song.
    EXPECT_EQ(app.pattern_snapshot(app.project.current, true, 0).stop_at_end, false);
    EXPECT_FALSE(app.pattern_snapshot(app.project.current, false, 1).stop_at_end);

    song.bpm = 150.0f;  // one tempo for the song wins over the row's
    // The nudge is applied before the limit: 150 becomes 165, while 999 would pass 1000 and is
    // held there.
    app.tempo_nudge = 1;
    EXPECT_FLOAT_EQ(app.pattern_snapshot(app.project.current, true, 1).bpm, 165.0f);
    song.bpm = 999.0f;
    EXPECT_FLOAT_EQ(app.pattern_snapshot(app.project.current, true, 1).bpm, 1000.0f);
    // NaN fails every comparison, so a plain clamp would let it through to the engine; it has to
    // come out as the lower limit, 1.
    song.bpm = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(app.pattern_snapshot(app.project.current, true, 1).bpm, 1.0f);
}

TEST(AppSnapshot, AnotherPatternIsBuiltFromACopyAndUnderPerformKitKeepsTheKit) {
    AppRig rig;
    App& app = rig.app();
    // The remainder keeps the number valid when the current pattern is the last one.
    const std::uint64_t other = (app.project.current + 1) % PATTERN_COUNT;
    app.project.patterns.edit(other).tracks[0].steps[5].on = true;
    app.project.patterns.edit(other).tracks[0].values[20] = 7;
    app.project.tracks[0].values[20] = 99;
    // Building the snapshot of another pattern must not switch to it or store anything, so the
    // whole project is compared afterwards.
    const Project before = app.project;

    PlaySnapshot s = app.pattern_snapshot(other, false, 0);
    EXPECT_EQ(s.pattern, other);
    EXPECT_TRUE(s.tracks[0].steps[5].on);
    EXPECT_EQ(s.tracks[0].values[20], 7);
    EXPECT_EQ(app.project, before);

    // Only the source of the kit changes: the steps still come from the other pattern, but value
    // 20 is now the working 99 instead of the stored 7.
    app.perform_kit = true;
    s = app.pattern_snapshot(other, false, 0);
    EXPECT_TRUE(s.tracks[0].steps[5].on);
    EXPECT_EQ(s.tracks[0].values[20], 99);  // the kit being played
    EXPECT_EQ(app.project, before);
}

}  // namespace
}  // namespace quill
