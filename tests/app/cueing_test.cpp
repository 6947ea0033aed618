// Pattern selection, cues, and the frame following the engine along songs
// and chains.
#include <gtest/gtest.h>

#include <limits>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Plays the engine's part by hand: a test writes playing and playing_tag into the shared state,
// runs a frame, and checks which commands the App pushed and which pattern it now edits. The tag
// ties the two sides together: each cue that is sent gets a new one, and the frame switches once
// the engine reports it as playing. Most tests run a frame and drain its commands first, so that
// later exact comparisons see only the cue.
RigOptions empty_project() {
    RigOptions o;
    o.cli.empty = true;
    return o;
}

// The engine starts whatever it was last cued.
void engine_starts_cue(AppRig& rig) { store(rig.shared().playing_tag, rig.app().last_queue_tag); }

// Pattern numbers count from 0 in banks of 16: 17 = 1 * 16 + 1, so bank B, slot 02. With the
// engine stopped no command is needed, and the step page returns to 0 because the new pattern is
// shown from its start.
TEST(AppCueing, SelectingWhileStoppedSwitchesAtOnce) {
    AppRig rig(empty_project());
    rig.app().step_page = 3;
    rig.app().select_pattern(17);
    EXPECT_EQ(rig.app().project.current, 17u);
    EXPECT_EQ(rig.app().step_page, 0u);
    EXPECT_EQ(rig.status(), "PATTERN B02");
    EXPECT_TRUE(rig.kinds().empty());
}

TEST(AppCueing, SelectingWhilePlayingCuesAndTheFrameFollowsTheEngine) {
    AppRig rig(empty_project());
    rig.frame();
    rig.take_commands();
    store(rig.shared().playing, std::uint8_t{1});

    rig.app().select_pattern(rig.app().project.current);  // the current one, nothing cued
    EXPECT_TRUE(rig.kinds().empty());
    EXPECT_FALSE(rig.app().status_message.has_value() && rig.status().starts_with("PATTERN"));

    rig.app().select_pattern(5);
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"QueuePattern(pattern 5, tag 1)"}));
    EXPECT_TRUE(rig.app().queued.pending);
    EXPECT_EQ(rig.status(), "PATTERN A06 CUED: it starts after this pattern");

    // The engine still holds the cue for pattern 5, so choosing the current pattern has to send a
    // cue of its own with a new tag. Nothing is pending afterwards, as there is no switch left to
    // wait for.
    rig.app().select_pattern(rig.app().project.current);  // the current one again, replacing the cue
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"QueuePattern(pattern 0, tag 2)"}));
    EXPECT_FALSE(rig.app().queued.pending);

    rig.app().select_pattern(5);
    // A frame alone does not switch: the engine has not reported tag 3 yet, so the current pattern
    // stays 0.
    rig.frame();
    EXPECT_EQ(rig.app().project.current, 0u);
    engine_starts_cue(rig);
    rig.frame();
    EXPECT_EQ(rig.app().project.current, 5u);
    EXPECT_FALSE(rig.app().queued.pending);
}

TEST(AppCueing, CueThatDoesNotReachTheEngineIsNotPending) {
    AppRig rig(empty_project());
    rig.frame();
    rig.take_commands();
    store(rig.shared().playing, std::uint8_t{1});
    // Fills the command ring until it refuses, so the cue below cannot be pushed. The tag must
    // then stay at 0, or the App would wait for a cue the engine never got.
    while (rig.app().send_command(cmd::ArmFill{})) {
    }
    rig.app().select_pattern(5);
    EXPECT_FALSE(rig.app().queued.pending);
    EXPECT_EQ(rig.app().last_queue_tag, 0u);
}

TEST(AppCueing, SerialSkipsZero) {
    AppRig rig(empty_project());
    // One more would wrap to 0, the value held before any cue was sent, so the next tag is 1.
    rig.app().last_queue_tag = std::numeric_limits<std::uint32_t>::max();
    rig.app().queue_pattern(3, false, 0);
    EXPECT_EQ(rig.app().last_queue_tag, 1u);
}

TEST(AppCueing, SongRowsAdvanceAndStopAtTheEnd) {
    AppRig rig(empty_project());
    App& app = rig.app();
    Song& song = app.project.songs[0];
    song.rows = {Row{}, Row{}};
    song.rows[0].pattern = 2;
    song.rows[1].pattern = 7;
    song.end_loop = false;
    app.select_song(0);  // stopped: row 0 at once
    EXPECT_EQ(app.project.current, 2u);
    EXPECT_EQ(rig.status(), "SONG 1: SONG mode. PLAY plays the song; PTN + trig key ends SONG mode");
    rig.frame();
    rig.take_commands();

    store(rig.shared().playing, std::uint8_t{1});
    rig.frame();  // nothing cued while playing: the next row is
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"QueuePattern(pattern 7, tag 1)"}));
    // Following the cue moves song_row together with the pattern; the extra frame after it gives
    // the App a chance to cue a row that does not exist.
    engine_starts_cue(rig);
    rig.frame();
    EXPECT_EQ(app.project.current, 7u);
    EXPECT_EQ(app.song_row, 1u);
    rig.frame();
    // The last row of a song that does not loop: nothing more.
    for (const auto& c : rig.commands()) EXPECT_EQ(c.rfind("QueuePattern", 0), std::string::npos) << c;

    // The engine stops at the end: back to row 0.
    store(rig.shared().playing, std::uint8_t{0});
    store(rig.shared().end_stops, 1u);
    rig.frame();
    EXPECT_EQ(app.song_row, 0u);
    EXPECT_EQ(app.project.current, 2u);
}

TEST(AppCueing, QueueNextSongRowCancelsAfterTheLastRow) {
    AppRig rig(empty_project());
    App& app = rig.app();
    app.project.songs[0].rows = {Row{}};
    app.project.songs[0].end_loop = false;
    app.select_song(0);
    rig.frame();
    rig.take_commands();
    store(rig.shared().playing, std::uint8_t{1});
    // Places a cue so that there is something to cancel; its command is drained to leave only the
    // cancel in the list.
    app.queue_pattern(4, true, 0);
    rig.take_commands();
    app.queue_next_song_row();
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"CancelQueuedPattern"}));
    EXPECT_FALSE(app.queued.pending);
}

TEST(AppCueing, ProgramChangeGoesOutWhenThePatternChanges) {
    RigOptions o = empty_project();
    o.settings.prg_send = true;
    o.settings.prg_out_ch = 3;
    o.settings.midi_out = "Rig MIDI Out";
    AppRig rig(o);
    // Switching to the pattern already current sends nothing: the list below holds a single
    // message. Its status byte is 0xC0 plus the channel counted from 0, so channel 3 gives 0xC2.
    rig.app().switch_pattern(rig.app().project.current);
    rig.app().switch_pattern(130);  // beyond the last: H16
    EXPECT_EQ(rig.app().project.current, 127u);
    EXPECT_EQ(rig.midi_double().sent(), (std::vector<std::vector<std::uint8_t>>{{0xC2, 130 & 0x7F}}));
}

TEST(AppCueing, PerformKitKeepsTheSoundsAcrossPatterns) {
    AppRig rig(empty_project());
    App& app = rig.app();
    app.project.tracks[0].values[20] = 11;  // A01's kit
    app.project.tracks[0].steps[0].on = true;
    // Switching stores the working tracks into the pattern being left before loading the next one,
    // so 11 stays with pattern 0 and 22 goes to pattern 1.
    app.switch_pattern(1);
    app.project.tracks[0].values[20] = 22;  // A02's kit
    app.switch_pattern(0);
    app.perform_kit = true;
    app.project.tracks[0].values[20] = 33;  // played, never stored
    app.switch_pattern(1);
    EXPECT_EQ(app.project.tracks[0].values[20], 33);
    EXPECT_FALSE(app.project.tracks[0].steps[0].on);  // A02's steps
    // Leaving pattern 1 stores its steps but not the performed kit: its stored value is still 22,
    // not 33.
    app.switch_pattern(0);
    EXPECT_EQ(app.project.patterns[1].tracks[0].values[20], 22);
    EXPECT_TRUE(app.project.tracks[0].steps[0].on);
}

}  // namespace
}  // namespace quill
