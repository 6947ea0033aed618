// The YES/NO dialogs through the App's frame: which one shows, how Enter,
// Escape, a click outside and the buttons answer it, and what each answer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>

#include "model/folders.hpp"
#include "series/series_project.hpp"
#include "support/app_rig.hpp"
#include "ui/shell/dialogs.hpp"

namespace quill::shell {
namespace {

using test_support::AppRig;

// Dialogs that answer from a queue (none: left open) and keep what they showed.
class ScriptedSurface final : public DialogSurface {
public:
    // Logs one entry per call, even when the dialog stays open, so the log tells which dialog was
    // drawn and on how many frames.
    ModalAnswer confirmation(const Confirmation& texts) override {
        shown.push_back(texts.first_line);
        return next();
    }
    ModalAnswer key_conflict(const KeyConflict& conflict) override {
        // The prefix keeps conflicts apart from confirmations, which share the same log.
        shown.push_back("conflict " + conflict.combo.text());
        return next();
    }
    // Used up one per drawn dialog in the order pushed, so an answer has to be queued before the
    // frame that should receive it.
    std::deque<ModalAnswer> answers;
    std::vector<std::string> shown;

private:
    ModalAnswer next() {
        // An empty answer carries neither a close request nor a button, so the frame's key events
        // can still decide the dialog.
        if (answers.empty()) return {};
        ModalAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The frame's dialog step on the scripted surface; the other views draw nothing.
class DialogView final : public FrameView {
public:
    explicit DialogView(ScriptedSurface& surface) : surface_(surface) {}
    void panels(App&) override {}
    void window_geometry(App&) override {}
    void dialogs(App& app, const FrameInput& input) override { dialog_step(app, surface_, input.events); }

private:
    // Held by reference so that a test can go on queueing answers and reading the log while the
    // App owns the view.
    ScriptedSurface& surface_;
};

class Dialogs : public ::testing::Test {
protected:
    // The body runs after both members are built, so the surface already exists when the view
    // takes its reference.
    Dialogs() { rig.app().view = std::make_shared<DialogView>(surface); }
    App& app() { return rig.app(); }
    // Raises three requests at once, to show that one answer clears them all and not just the one
    // on display.
    void all_three() {
        app().load_dialog = 3;
        app().reset_keys_dialog = true;
        app().factory_reset_dialog = true;
    }
    bool none_pending() { return !app().load_dialog && !app().reset_keys_dialog && !app().factory_reset_dialog; }

    AppRig rig;
    ScriptedSurface surface;
};

TEST_F(Dialogs, EscapeOrAClickOutsideChangesNothingAndClearsEveryConfirmation) {
    all_three();
    rig.frame();  // no answer yet: it stays open
    // Three requests are pending but only one dialog is drawn per frame, and the load dialog goes
    // first.
    ASSERT_EQ(surface.shown.size(), 1u);
    EXPECT_EQ(surface.shown[0], "This loads the example project of Tutorial 3.");
    EXPECT_FALSE(none_pending());

    // An empty clicked means that no button was pressed, while false would mean the Cancel button.
    surface.answers.push_back({.should_close = true, .clicked = {}});  // Escape or a click outside
    rig.frame();
    EXPECT_TRUE(none_pending());
    EXPECT_EQ(rig.status(), "Nothing changed");

    all_three();
    // The answer queue is empty again, so the surface reports nothing and the key event alone has
    // to cancel.
    rig.pc_down("Escape");
    rig.frame();
    EXPECT_TRUE(none_pending());
    EXPECT_EQ(rig.status(), "Nothing changed");
    EXPECT_TRUE(rig.inputs().empty());  // no key reached the panel while it was open

    app().reset_keys_dialog = true;
    surface.answers.push_back({.clicked = false});  // "Cancel"
    rig.frame();
    EXPECT_TRUE(none_pending());
}

TEST_F(Dialogs, EnterConfirmsWithoutTheButton) {
    // Emptied first, so that a match with the defaults below can only come from the reset.
    app().keymap.entries.clear();
    app().reset_keys_dialog = true;
    rig.pc_down("Enter");
    rig.frame();
    EXPECT_EQ(app().keymap, Keymap::defaults());
    EXPECT_EQ(rig.status(), "Key map reset to defaults");
    EXPECT_TRUE(std::filesystem::exists(keymap_path(settings_dir())));
    EXPECT_FALSE(app().reset_keys_dialog);
}

TEST_F(Dialogs, AKeyMapThatCannotBeSavedIsReported) {
    // A directory with something in it stands where the file should go, so it can neither be
    // opened as a file nor replaced by one.
    std::filesystem::create_directories(keymap_path(settings_dir()) / "in the way");
    app().reset_keys_dialog = true;
    surface.answers.push_back({.clicked = true});
    rig.frame();
    // The defaults apply in memory even though the save failed; the failure shows only in the
    // status.
    EXPECT_EQ(app().keymap, Keymap::defaults());
    EXPECT_TRUE(rig.status().starts_with("Could not save keymap: ")) << rig.status();
}

TEST_F(Dialogs, ExamplesOneAndTwoLoadTheStartOfTheSeries) {
    for (const std::uint8_t e : {1, 2}) {
        app().load_dialog = e;
        // Set on each pass to show that loading an example detaches the project from the user's
        // file.
        app().project_path = "/somewhere/mine.quillbeat.json";
        // Drops the commands of the setup or the previous pass, so that the front one checked
        // below is the first this frame sends.
        rig.take_commands();
        surface.answers.push_back({.clicked = true});
        rig.frame();
        EXPECT_EQ(rig.status(), "The example of Tutorials 1 and 2 is loaded");
        EXPECT_EQ(rig.kinds().front(), CommandKind::StopPlayback);
        EXPECT_FALSE(app().project_path);
        Project expected = build_series_project(0);
        // The tracks are compared in normalised form, since a freshly built project may differ
        // from it.
        expected.normalize();
        EXPECT_EQ(app().project.tracks, expected.tracks);
    }
    EXPECT_EQ(surface.shown[0], "This loads the example project of Tutorials 1 and 2.");
    // Example 0 (a command line may ask for it) loads the first stage too.
    app().load_dialog = 0;
    surface.answers.push_back({.clicked = true});
    rig.frame();
    EXPECT_EQ(rig.status(), "The example of Tutorials 1 and 2 is loaded");
}

TEST_F(Dialogs, FactoryResetPutsEverythingBack) {
    App& a = app();
    // State is moved away from the defaults first, so that a field the reset misses shows up
    // below: track 7, for instance, has to come back as 0.
    a.keymap.entries.clear();
    a.project_path = "/somewhere/mine.quillbeat.json";
    a.project.master = 12;
    // Not a member of the App, so its value is not tied to this test's rig.
    TOOLTIPS_ON = false;
    a.mouse_focus = false;
    a.clipboard.clip = clip::Track{};
    a.track = 7;
    a.page = Page::Mod;
    a.screen = Screen::Tempo;
    a.grid_recording = a.mute_mode = a.live_recording = a.keyboard_mode = true;
    a.kb_octave = 3;
    a.map_mode = true;
    a.factory_reset_dialog = true;
    rig.take_commands();
    surface.answers.push_back({.clicked = true});
    rig.frame();

    // The engine stops, then gets the new pattern in the same frame.
    const std::vector<CommandKind> kinds = rig.kinds();
    const auto stop = std::find(kinds.begin(), kinds.end(), CommandKind::StopPlayback);
    ASSERT_NE(stop, kinds.end());
    // The search starts at the stop and not at the beginning, so a pattern sent only before the
    // stop would fail here.
    EXPECT_NE(std::find(stop, kinds.end(), CommandKind::RefreshPattern), kinds.end());
    EXPECT_TRUE(a.song_mode);  // the demo song, song 1 selected
    EXPECT_EQ(a.project.master, Project::demo().master);
    EXPECT_FALSE(a.project_path);
    EXPECT_EQ(a.keymap, Keymap::defaults());
    EXPECT_TRUE(TOOLTIPS_ON);
    EXPECT_TRUE(a.mouse_focus);
    EXPECT_FALSE(a.clipboard.clip);
    EXPECT_EQ(a.track, 0u);
    EXPECT_EQ(a.page, Page::Trig);
    EXPECT_EQ(a.screen, Screen::Main);
    EXPECT_FALSE(a.grid_recording || a.mute_mode || a.live_recording || a.keyboard_mode);
    EXPECT_EQ(a.kb_octave, 0);
    EXPECT_FALSE(a.map_mode);
    EXPECT_FALSE(a.map_target);
    EXPECT_EQ(rig.window().default_sizes, 1);
    EXPECT_EQ(rig.status(), "Factory reset: everything is back to the defaults");
}

TEST_F(Dialogs, TheEnterThatRaisedAConflictDoesNotAnswerIt) {
    // The first action is the control being learned: it is the one that map_target gets back after
    // a cancel.
    const KeyConflict conflict{KeyCombo::key("Enter"), Action::turn(0, true), Action::press({PanelKind::Yes, 0})};
    app().key_conflict = conflict;
    // With the guard on, the frame's Enter is ignored. The dialog step then clears the guard, so
    // it covers one frame and the next frame's keys count.
    app().key_conflict_guard = true;
    app().reset_keys_dialog = true;  // waits while the conflict is open
    rig.pc_down("Enter");
    rig.frame();
    EXPECT_TRUE(app().key_conflict);
    EXPECT_FALSE(app().key_conflict_guard);
    // Comparing the whole log also proves that the waiting reset dialog was not drawn behind the
    // conflict.
    EXPECT_EQ(surface.shown, (std::vector<std::string>{"conflict Enter"}));

    rig.pc_down("Escape");  // the next frame's Escape cancels it
    rig.frame();
    EXPECT_FALSE(app().key_conflict);
    EXPECT_EQ(app().map_target, Action::turn(0, true));  // learning goes on for the same control
    EXPECT_EQ(rig.status(), "Enter not changed. Press another key");
    // Cancelling the conflict leaves the confirmation pending, unlike cancelling a confirmation,
    // which clears them all.
    EXPECT_TRUE(app().reset_keys_dialog);

    app().key_conflict = conflict;
    app().map_target.reset();  // as raising a conflict leaves it
    // The guard is still off from the first frame, so this Enter counts at once.
    rig.pc_down("Enter");
    rig.frame();
    EXPECT_FALSE(app().key_conflict);  // confirmed: the key is bound by key learning
}

TEST(DialogAnswers, ButtonsCloseRequestsAndKeys) {
    const KeyEvent enter{"Enter", "Enter", true, false, {}};
    // Differs from the plain Enter only in the fourth field, which marks a key repeat.
    const KeyEvent enter_repeat{"Enter", "Enter", true, true, {}};
    const KeyEvent escape{"Escape", "Escape", true, false, {}};
    const std::vector<KeyEvent> none;
    EXPECT_EQ(read_answer({.clicked = true}, none, false), DialogAnswer::Confirmed);
    // A close request beats an Enter in the same frame, so the tie ends with nothing confirmed.
    EXPECT_EQ(read_answer({.should_close = true, .clicked = {}}, std::vector{enter}, false), DialogAnswer::Cancelled);
    EXPECT_EQ(read_answer({}, std::vector{enter}, false), DialogAnswer::Confirmed);
    EXPECT_EQ(read_answer({}, std::vector{enter_repeat}, false), DialogAnswer::Open);  // a key still held
    EXPECT_EQ(read_answer({}, std::vector{escape}, false), DialogAnswer::Cancelled);
    // The last argument is the guard: it holds back Escape and the close request alike.
    EXPECT_EQ(read_answer({.should_close = true, .clicked = {}}, std::vector{escape}, true), DialogAnswer::Open);
    // A button still answers under the guard.
    EXPECT_EQ(read_answer({.clicked = false}, none, true), DialogAnswer::Cancelled);
}

}  // namespace
}  // namespace quill::shell
