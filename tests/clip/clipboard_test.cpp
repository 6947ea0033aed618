// Copy, clear and paste with REC, PLAY and STOP, and the undo by repeating.
#include <gtest/gtest.h>

#include "params/param_defs.hpp"
#include "params/page_map.hpp"
#include "support/app_rig.hpp"

namespace quill::clip_tests {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Plays key combinations on a test rig of the app and checks the status line, the project and the
// clipboard after them. Most tests build a ClipBench, an empty project with two trigs and grid
// recording on, and hold trig, page or FUNC keys to choose the scope before they tap REC, PLAY or
// STOP. The mode flags of the app are set directly, as they too decide what a combination means.
// The undo depends on what happened since the last clear or paste, so the order of the steps
// within a test matters. One test calls Clipboard without the rig, to look into its undo record.
RigOptions empty() {
    RigOptions o;
    o.cli.empty = true;
    return o;
}

// Sets a lock, a preset and optionally micro timing together, so that a test can tell which parts
// of a trig an action keeps and which it removes.
Trig note(std::int16_t n, std::int8_t micro = 0) {
    Trig t;
    t.on = true;
    t.micro = micro;
    t.set_lock(0, n);
    t.preset = 2;
    return t;
}

struct ClipBench {
    ClipBench() : rig(empty()) {
        rig.frame();
        rig.take_commands();
        app().grid_recording = true;
        // Two trigs with one step between them, told apart by lock value and micro timing: a paste
        // has to keep both their order and their distance.
        steps()[3] = note(60, 4);
        steps()[5] = note(64);
    }
    App& app() { return rig.app(); }
    // Refers to the live steps of the project. A test that needs the state before an action has to
    // copy the vector first.
    std::vector<Trig>& steps(std::size_t track = 0) { return app().project.tracks[track].steps; }
    // Presses `key` while the trig keys (and other keys) are held.
    void combo(PanelKind key, std::vector<std::uint8_t> trigs, std::vector<PanelKind> others = {}) {
        // The held keys go down before the action key and come up after it, because the scope is
        // read from what is held while `key` is pressed.
        for (PanelKind k : others) rig.press(k);
        for (std::uint8_t t : trigs) rig.press(PanelKind::Trig, t);
        rig.press(key);
        rig.release(key);
        for (std::uint8_t t : trigs) rig.release(PanelKind::Trig, t);
        for (PanelKind k : others) rig.release(k);
    }
    AppRig rig;
};

TEST(Clipboard, TrigsCopyAndPasteAtTheHeldStep) {
    // The target is step_page * 16 + key, counted from 0: page 7 with key 14 is step 126. `filled`
    // lists the steps that the two copied trigs reach.
    struct Case { const char* name; std::uint64_t step_page; std::uint8_t key; std::vector<std::uint64_t> filled; };
    const Case cases[] = {
        {"step 10", 0, 9, {9, 11}},
        {"step 127", 7, 14, {126}},
        {"step 128", 7, 15, {127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case starts with an empty clipboard, which the first STOP needs to
        // be refused.
        ClipBench b;
        b.combo(PanelKind::Stop, {2});
        EXPECT_EQ(b.rig.status(), "Nothing to paste: copy first");
        b.combo(PanelKind::Rec, {3, 5});
        EXPECT_EQ(b.rig.status(), "TRIGS COPIED");
        b.combo(PanelKind::Rec, {3});
        EXPECT_EQ(b.rig.status(), "TRIG COPIED");
        // Copying step 3 alone replaced the clip, so both trigs are copied again before the paste.
        b.combo(PanelKind::Rec, {3, 5});
        // Taken after the earlier key presses, so whatever they did to the steps is part of the
        // expected state.
        const std::vector<Trig> before = b.steps();
        b.app().step_page = c.step_page;
        b.combo(PanelKind::Stop, {c.key});
        EXPECT_EQ(b.rig.status(), "TRIG PASTED (repeat to undo)");
        std::vector<Trig> expected = before;
        // The first target gets step 3, the second step 5. From step 9 these are 9 and 11; from
        // 126 the second would be 128, past the last step, and is dropped. Comparing whole vectors
        // also shows that the step between them stays as it was.
        for (std::size_t i = 0; i < c.filled.size(); ++i) expected[c.filled[i]] = before[i == 0 ? 3 : 5];
        EXPECT_EQ(b.steps(), expected);
    }
}

TEST(Clipboard, RepeatingUndoesOnceAndAnEditBetweenPastesAgain) {
    ClipBench b;
    b.combo(PanelKind::Rec, {3, 5});
    // The press on the empty step puts a trig there before STOP pastes over it;
    // the undo gives back the project as the paste found it.
    b.rig.press(PanelKind::Trig, 9);
    // The snapshot must fall between the press of the trig key and STOP, which is why `combo` does
    // not serve here.
    const Project original = b.app().project;
    b.rig.press(PanelKind::Stop);
    b.rig.release(PanelKind::Stop);
    b.rig.release(PanelKind::Trig, 9);
    const Project pasted = b.app().project;
    b.combo(PanelKind::Stop, {9});
    EXPECT_EQ(b.rig.status(), "UNDO: TRIG PASTED");
    EXPECT_TRUE(b.app().project == original);
    // One undo uses up the record, so the third press pastes anew and ends at the same project as
    // the first.
    b.combo(PanelKind::Stop, {9});
    EXPECT_EQ(b.rig.status(), "TRIG PASTED (repeat to undo)");
    EXPECT_TRUE(b.app().project == pasted);

    // An edit between two pastes: the second pastes again.
    b.app().project.tracks[0].values[pid::TUNE] += 1;
    // The changed TUNE value means the project is no longer what the paste left, so the repeat
    // pastes instead of undoing.
    b.combo(PanelKind::Stop, {9});
    EXPECT_EQ(b.rig.status(), "TRIG PASTED (repeat to undo)");
    // A refusal in between drops the undo: the next press pastes again.
    b.app().grid_recording = false;
    b.rig.press(PanelKind::PageKey, 2);
    b.rig.tap(PanelKind::Stop);
    b.rig.release(PanelKind::PageKey, 2);
    EXPECT_EQ(b.rig.status(), "The clipboard holds TRIGS, not a PAGE");
    b.app().grid_recording = true;
    const Project again = b.app().project;
    b.combo(PanelKind::Stop, {9});
    // The same trigs land on themselves, so the project looks alike either way; the status tells a
    // paste from an undo.
    EXPECT_EQ(b.rig.status(), "TRIG PASTED (repeat to undo)");
    EXPECT_TRUE(b.app().project == again);
}

TEST(Clipboard, RefusalsNameTheClipAndTheScope) {
    ClipBench b;
    App& app = b.app();
    app.grid_recording = false;
    b.rig.press(PanelKind::PageKey, 1);  // SRC
    b.rig.tap(PanelKind::Rec);
    b.rig.release(PanelKind::PageKey, 1);
    EXPECT_EQ(b.rig.status(), "SRC PAGE COPIED");
    const Project before = app.project;

    b.rig.press(PanelKind::PageKey, 2);  // FLTR
    b.rig.tap(PanelKind::Stop);
    b.rig.release(PanelKind::PageKey, 2);
    // A copied page goes back only to its own page, and the message names the keys that would
    // paste it.
    EXPECT_EQ(b.rig.status(), "The clipboard holds the SRC page: hold SRC + STOP");
    EXPECT_TRUE(app.project == before);

    // With grid recording on, FUNC stands for the track; with it off, as at the end of
    // ClearsByScope, for the pattern.
    app.grid_recording = true;
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Rec);  // the TRACK
    EXPECT_EQ(b.rig.status(), "TRACK COPIED");
    b.rig.release(PanelKind::Func);
    b.rig.press(PanelKind::PageKey, 3);
    b.rig.tap(PanelKind::Stop);
    b.rig.release(PanelKind::PageKey, 3);
    EXPECT_EQ(b.rig.status(), "The clipboard holds a TRACK, not a PAGE");
    // The snapshot is older than both refusals and the track copy, so none of them changed the
    // project.
    EXPECT_TRUE(app.project == before);
}

TEST(Clipboard, ClearsByScope) {
    ClipBench b;
    App& app = b.app();
    b.combo(PanelKind::Play, {3, 5});
    EXPECT_EQ(b.rig.status(), "TRIGS LOCKS CLEARED (repeat to undo)");
    // Clearing held trigs takes away their locks and preset but leaves the trig on and its micro
    // timing in place.
    EXPECT_TRUE(b.steps()[3].on);
    EXPECT_TRUE(b.steps()[3].locks.empty());
    EXPECT_FALSE(b.steps()[3].preset);
    EXPECT_EQ(b.steps()[3].micro, 4);
    EXPECT_TRUE(app.dirty);

    // A page back to its defaults.
    Track& t = app.project.tracks[0];
    const std::vector<std::uint8_t> amp = page_param_ids(Page::Amp, t.machine);
    // Moves the values off their defaults first; otherwise a clear that did nothing could pass.
    for (std::uint8_t id : amp) t.values[id] = PARAM_DEFS[id].max;
    app.grid_recording = false;
    b.rig.press(PanelKind::PageKey, 3);
    b.rig.tap(PanelKind::Play);
    b.rig.release(PanelKind::PageKey, 3);
    EXPECT_EQ(b.rig.status(), "AMP PAGE CLEARED (repeat to undo)");
    // The cast prints the id as a number, since a std::uint8_t would be streamed as a character.
    for (std::uint8_t id : amp) EXPECT_EQ(t.values[id], PARAM_DEFS[id].def) << int(id);

    // The PATTERN: every track's trigs, sounds stay.
    app.project.tracks[4].steps[0] = note(50);
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Play);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(b.rig.status(), "PATTERN CLEARED (repeat to undo)");
    for (const Track& each : app.project.tracks)
        for (const Trig& trig : each.steps) EXPECT_TRUE(trig.is_empty());
}

TEST(Clipboard, PatternSlotsAndTrackPages) {
    ClipBench b;
    App& app = b.app();
    app.grid_recording = false;
    // In this mode a trig key names a pattern slot: key 4 is A05, index 4 of `patterns`.
    app.pattern_select = true;
    b.rig.press(PanelKind::Trig, 0);
    b.rig.tap(PanelKind::Rec);  // A01, the working pattern
    EXPECT_EQ(b.rig.status(), "PATTERN A01 COPIED");
    EXPECT_TRUE(app.bank_key_used);  // the key's release selects no pattern
    b.rig.release(PanelKind::Trig, 0);
    b.combo(PanelKind::Stop, {4});
    EXPECT_EQ(b.rig.status(), "PATTERN A05 PASTED (repeat to undo)");
    EXPECT_EQ(app.project.patterns[4].tracks[0].steps[3], note(60, 4));
    // PLAY after STOP on the same slot is a different action, so it clears instead of undoing the
    // paste. The second PLAY is the repeat that undoes.
    b.combo(PanelKind::Play, {4});
    EXPECT_EQ(b.rig.status(), "PATTERN A05 CLEARED (repeat to undo)");
    EXPECT_TRUE(app.project.patterns[4].tracks[0].steps[3].is_empty());
    b.combo(PanelKind::Play, {4});
    EXPECT_EQ(b.rig.status(), "UNDO: PATTERN A05 CLEARED");
    EXPECT_EQ(app.project.patterns[4].tracks[0].steps[3], note(60, 4));
    app.pattern_select = false;

    // PAGE held: the 16 steps of the visible page.
    b.rig.press(PanelKind::Page);
    b.rig.tap(PanelKind::Rec);
    EXPECT_EQ(b.rig.status(), "TRACK PAGE COPIED");
    EXPECT_TRUE(app.page_key_used);
    // The page changes while PAGE is still held. Steps 3 and 5 of the copied page land on 2 * 16 +
    // 3 = 35 and 2 * 16 + 5 = 37.
    app.step_page = 2;
    b.rig.tap(PanelKind::Stop);
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.rig.status(), "TRACK PAGE PASTED (repeat to undo)");
    EXPECT_EQ(b.steps()[35], note(60, 4));
    EXPECT_EQ(b.steps()[37], note(64));
}

// The undo record of a clear or paste of a stored pattern holds the project
// before and after it without copies of the patterns it left alone; the undo
// gives back exactly what the project held, the patterns themselves.
TEST(Clipboard, TheUndoRecordSharesThePatternsItLeftAlone) {
    Project p = Project::create();
    // Each of these patterns gets its trig at a different step, so pasting 2 over 6 or clearing 9
    // makes a visible change.
    for (std::size_t n : {2u, 6u, 9u}) p.patterns.edit(n).tracks[1].steps[n].on = true;
    p.tracks[0].steps[0] = note(60);
    Clipboard board;
    board.set(clip::copy_pattern(p, 2));
    // The key text identifies the action: a second call with the same key undoes the first. As
    // each case ends undone, the next starts from the same project.
    const struct { const char* key; bool paste; std::uint64_t slot; } cases[] = {
        {"paste-6", true, 6},
        {"clear-9", false, 9},
        {"paste-current", true, p.current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Project original = p;
        ASSERT_EQ(board.clear_or_paste_slot(p, c.key, c.paste, c.slot).kind, ClipResult::Kind::Done);
        ASSERT_TRUE(board.undo && board.undo->before && board.undo->after);
        const bool stored = c.slot != p.current;
        for (std::size_t i = 0; i < PATTERN_COUNT; ++i) {
            EXPECT_TRUE(board.undo->before->patterns.shares(i, original.patterns)) << i;
            EXPECT_TRUE(board.undo->after->patterns.shares(i, p.patterns)) << i;
            // Only the target of a stored clear or paste stops being shared. For paste-6 that is
            // slot 6 alone; for paste-current no slot, since the stored patterns stay untouched.
            EXPECT_EQ(p.patterns.shares(i, original.patterns), !stored || i != c.slot) << i;
        }
        EXPECT_EQ(p.patterns[c.slot] == original.patterns[c.slot], !stored);
        ASSERT_EQ(board.clear_or_paste_slot(p, c.key, c.paste, c.slot).kind, ClipResult::Kind::Undone);
        EXPECT_TRUE(p == original);
        // Stronger than the equality above: the undo puts back the shared patterns themselves, not
        // equal copies.
        for (std::size_t i = 0; i < PATTERN_COUNT; ++i) EXPECT_TRUE(p.patterns.shares(i, original.patterns)) << i;
    }
}

TEST(Clipboard, WithoutACombinationTheTransportKeysDoTheirWork) {
    ClipBench b;
    App& app = b.app();
    app.grid_recording = false;
    b.rig.tap(PanelKind::Play);
    b.rig.tap(PanelKind::Stop);
    const std::vector<std::string> sent = b.rig.commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "StartOrPause"), sent.end());
    EXPECT_EQ(b.rig.status().find("COPIED"), std::string::npos);
    // PLAY and STOP without a held key leave the clipboard empty.
    EXPECT_FALSE(app.clipboard.clip);
}

}  // namespace
}  // namespace quill::clip_tests
