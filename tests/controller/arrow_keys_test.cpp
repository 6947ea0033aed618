// YES, NO and the arrows outside the menus: the default routes and the keys
// of the ASSIGN, CHAIN and TRIM screens.
#include <gtest/gtest.h>

#include "model/labels.hpp"
#include "params/param_defs.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

// Each test sets screens, modes and project fields directly on a new bench, taps simulated panel
// keys, then checks the App's state and the status line. Tempo checks go one step further and read
// what the next frame sends to the engine. State carries over between the blocks of a test, so a
// block sets the screen again where an earlier key has left it, and reordering blocks changes what
// they prove.
TEST(ArrowKeys, LeftAndRightHeldOnTheMainScreenNudgeTheTempo) {
    KeyBench b;
    b.rig.press(PanelKind::Left);
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 120.0f * 0.9f);
    b.rig.press(PanelKind::Right);
    // LEFT is still down here. The later press wins, giving 132, where two nudges cancelling out
    // would give 120.
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 120.0f * 1.1f);
    b.rig.release(PanelKind::Left);  // RIGHT still held: the nudge stays
    EXPECT_EQ(b.app().tempo_nudge, 1);
    b.rig.release(PanelKind::Right);
    EXPECT_EQ(b.app().tempo_nudge, 0);
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 120.0f);

    // On other screens the arrows leave the tempo alone.
    b.app().screen = Screen::Quantize;
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(b.app().tempo_nudge, 0);
    // The helper returns 0 when the frame sent no RefreshPattern, so this means that nothing went
    // out, not that the tempo is zero.
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 0.0f);
}

TEST(ArrowKeys, NoLeavesTheSettingScreensForTheMainScreen) {
    KeyBench b;
    App& app = b.app();
    for (const Screen screen : {Screen::Quantize, Screen::Sequencer, Screen::SendFx, Screen::Mixer, Screen::KbSetup,
                                Screen::Length, Screen::Tempo, Screen::Assign}) {
        app.screen = screen;
        // Set again on every round, because the NO of the round before has already cleared these
        // modes.
        app.pattern_select = app.bank_select = app.song_select = app.mute_mode = true;
        app.project.tracks[0].values[pid::SAMP] = 5;
        // The fields are active, track, parameter and old value. Slot 5 is the unconfirmed choice
        // and 2 the value before it, so NO has to write 2 back.
        app.pending_confirm = PendingConfirm{true, 0, pid::SAMP, 2};
        b.rig.tap(PanelKind::No);
        if (screen == Screen::Assign) {  // ASSIGN's NO goes back to the RECORDER
            EXPECT_EQ(app.screen, Screen::Sampling);
            continue;
        }
        // The screen number goes into the failure message, since one loop covers all the screens.
        EXPECT_EQ(app.screen, Screen::Main) << int(screen);
        EXPECT_FALSE(app.pattern_select || app.bank_select || app.song_select || app.mute_mode) << int(screen);
        EXPECT_EQ(app.project.tracks[0].values[pid::SAMP], 2);
        EXPECT_EQ(b.rig.status(), key_msg::SAMPLE_NOT_SELECTED);
    }

    // The TEMPO screen of a song row goes back to SONG EDIT.
    app.screen = Screen::Tempo;
    // Row 0 is a real row, so the route has to ask whether row_tempo holds a value, not whether it
    // is nonzero.
    app.row_tempo = 0;
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Song);
    EXPECT_FALSE(app.row_tempo.has_value());
}

TEST(ArrowKeys, YesConfirmsAPendingChangeBeforeItOpensTheSourceMenus) {
    KeyBench b;
    App& app = b.app();
    app.page = Page::Src;
    app.project.tracks[0].machine = Machine::Grid;
    app.project.tracks[0].values[pid::LFO1_DEST] = 9;
    // The SRC page of a GRID machine gives YES a menu to open, so both meanings compete. The first
    // YES only accepts the 9 and stays on the main screen; the second one opens ALLOCATE.
    app.pending_confirm = PendingConfirm{true, 0, pid::LFO1_DEST, 4};
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), key_msg::DEST_CONFIRMED);
    EXPECT_EQ(app.project.tracks[0].values[pid::LFO1_DEST], 9);
    EXPECT_EQ(app.screen, Screen::Main);
    // A nonzero cursor makes the reset on opening the menu visible.
    app.preset_kit_cursor = 4;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::Allocate);
    EXPECT_EQ(app.preset_kit_cursor, 0u);

    app.screen = Screen::Main;
    app.project.tracks[0].machine = Machine::Slice;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::SliceMenu);

    app.screen = Screen::Main;
    // The track is still a SLICE machine on the SRC page, so the confirmation again has to come
    // before the menu.
    app.pending_confirm = PendingConfirm{true, 0, pid::SAMP, 1};
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), key_msg::SAMPLE_SELECTED);
}

TEST(ArrowKeys, UpAndDownChangeTheKeyboardOctaveWithinItsRange) {
    RigOptions o = empty_project();
    o.settings.ud_kb_oct = false;
    KeyBench b(o);
    App& app = b.app();
    app.keyboard_mode = true;
    app.screen = Screen::Quantize;  // the setting is not asked here
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.kb_octave, 1);
    EXPECT_EQ(b.rig.status(), "KB OCTAVE +1");
    app.screen = Screen::Main;  // here it is: the sub-page steps
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.kb_octave, 1);
    EXPECT_EQ(app.subpage, 1u);

    app.settings_menu.settings.ud_kb_oct = true;
    // From +1, three steps reach +4 and the other two must have no effect.
    for (int i = 0; i < 5; ++i) b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.kb_octave, 4);
    EXPECT_EQ(b.rig.status(), "KB OCTAVE +4");
    // Nine steps lead from +4 to -5; the remaining three would reach -8 without the lower limit.
    for (int i = 0; i < 12; ++i) b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.kb_octave, -5);
    EXPECT_EQ(b.rig.status(), "KB OCTAVE -5");
}

TEST(ArrowKeys, LeftAndRightChooseTheBankInPatternSelect) {
    KeyBench b;
    App& app = b.app();
    app.pattern_select = app.bank_select = true;
    b.rig.tap(PanelKind::Left);
    // The bank wraps round: LEFT from bank 0 (A) gives 7 (H), and RIGHT from there gives A again.
    // The second arrow still chooses a bank although bank_select was cleared by the first.
    EXPECT_EQ(app.pattern_bank, 7u);
    EXPECT_FALSE(app.bank_select);
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::BANK_PICKED, 'H'));
    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(b.rig.status(), "BANK A: press a trig key (1-16)");
    EXPECT_EQ(app.tempo_nudge, 0);
}

TEST(ArrowKeys, TrimNamesTheTakeOrRefusesToDiscardIt) {
    KeyBench b;
    App& app = b.app();
    app.screen = Screen::Trim;
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.rig.status(), key_msg::TRIM_NO);
    EXPECT_EQ(app.screen, Screen::Trim);

    // The target is set before YES and must still be there afterwards: opening the naming screen
    // fills in the name REC001 but leaves what is being named alone.
    app.name_target = name_target::Search{};
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(app.name_buffer.chars, (std::vector<char32_t>{U'R', U'E', U'C', U'0', U'0', U'1'}));
    EXPECT_EQ(app.name_buffer.cursor, 0u);
    EXPECT_TRUE(std::holds_alternative<name_target::Search>(app.name_target));
}

TEST(ArrowKeys, AssignPutsTheSavedSampleOnATrack) {
    KeyBench b;
    App& app = b.app();
    app.project.set_sample(3, SampleRef{"KICK", "/takes/kick.wav"});
    // Starting from another machine shows that assigning a sample also turns the track into a
    // ONESHOT.
    app.project.tracks[5].machine = Machine::Treska;
    app.screen = Screen::Assign;
    app.saved_sample_slot = 3;
    app.clear_on_release[5] = true;
    // Key indexes count from 0 and messages from 1, so index 5 is reported as track 6.
    b.rig.tap(PanelKind::Trig, 5);
    EXPECT_EQ(app.project.tracks[5].machine, Machine::Oneshot);
    EXPECT_EQ(app.project.tracks[5].values[pid::SAMP], 3);
    EXPECT_EQ(b.rig.status(), "KICK is on track 6");
    EXPECT_EQ(app.screen, Screen::Sampling);
    // The slot is used up by the assignment, which is what puts the next block in the "no slot"
    // case.
    EXPECT_FALSE(app.saved_sample_slot.has_value());
    EXPECT_TRUE(app.dirty);

    app.screen = Screen::Assign;  // no slot: back to the RECORDER, nothing set
    b.rig.tap(PanelKind::Trig, 1);
    EXPECT_EQ(app.screen, Screen::Sampling);
    EXPECT_EQ(app.project.tracks[1].values[pid::SAMP], 0);
}

TEST(ChainScreen, ArrowsChooseTheBankAndFuncLeftRemovesTheLast) {
    KeyBench b;
    App& app = b.app();
    app.screen = Screen::Chain;
    app.chain_entry = {1, 2, 3};
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(app.chain_bank, 7u);
    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(app.chain_bank, 0u);
    // FUNC has to be down before LEFT is pressed. LEFT then removes the last entry, 3, instead of
    // moving the bank.
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Left);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(app.chain_entry, (std::vector<std::uint64_t>{1, 2}));

    b.rig.tap(PanelKind::No);
    EXPECT_TRUE(app.chain_entry.empty());
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_EQ(b.rig.status(), key_msg::CHAIN_CANCELLED);
    app.screen = Screen::Chain;
    // The same NO now returns to SONG, because this flag records that the chain was being entered
    // for a song.
    app.chain_to_song = true;
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Song);
}

TEST(ChainScreen, YesForASongReplacesItsRowsWithThePatterns) {
    KeyBench b;
    App& app = b.app();
    Project& p = app.project;
    p.song = 2;
    // Label, count and tempo all differ from what a new row should have, so anything left over
    // from an old row shows up in the loop below.
    Row old_row;
    old_row.label = 3;
    old_row.count = 4;
    old_row.bpm = 90.0f;
    // Five rows are more than the chain will bring, so the list has to shrink and not just be
    // overwritten from the top.
    p.songs[2].rows.assign(5, old_row);
    p.patterns.edit(1).length = 32;
    p.patterns.edit(1).tracks[2].muted = true;
    app.screen = Screen::Chain;
    app.chain_to_song = true;
    // This is the last of the five rows and would point past the end once three remain, so YES has
    // to move the cursor back to 0.
    app.song_cursor = 4;

    app.chain_entry = {};
    // An empty chain must not wipe the song: YES reports it and the five rows stay.
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), key_msg::CHAIN_EMPTY);
    EXPECT_EQ(p.songs[2].rows.size(), 5u);

    app.screen = Screen::Chain;
    // Entry 200 is beyond the last pattern and is expected to be stored as 127, not dropped, so
    // the chain still gives three rows.
    app.chain_entry = {0, 1, 200};
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::Song);
    EXPECT_TRUE(app.chain_entry.empty());
    EXPECT_EQ(b.rig.status(), "SONG 3: 3 rows from the chain");
    const std::vector<Row>& rows = p.songs[2].rows;
    // ASSERT ends the test on a wrong size; the indexed reads below would otherwise run past the
    // list.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].pattern, 127);
    for (const Row& row : rows) {
        EXPECT_EQ(row.label, 0);
        EXPECT_EQ(row.count, 1);
        EXPECT_FALSE(row.bpm.has_value() || row.swing.has_value());
    }
    EXPECT_EQ(rows[0].len, 16);
    // Length and mutes come from each row's own pattern: row 1 takes the 32 steps set above, while
    // row 0 has the 16 of the untouched pattern 0.
    EXPECT_EQ(rows[1].len, 32);
    // Mutes are a bit mask with one bit per track, so track index 2 alone gives 4.
    EXPECT_EQ(rows[1].mutes, 1u << 2);
    EXPECT_EQ(app.song_cursor, 0u);
}

}  // namespace
}  // namespace quill::key_tests
