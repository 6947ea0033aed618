/*
 * Draws the question dialogs over the main window and carries out their answers. dialog_step runs
 * once a frame: it takes the pending question from App, has the DialogSurface draw it, turns
 * clicks and keys into a DialogAnswer with read_answer, and passes that to answer_key_conflict or
 * answer_confirmation. The pending questions live in App as optionals and flags, so clearing them
 * is what closes a dialog. A confirmed answer may have to wait behind a file operation, so it
 * carries its own copy of the question. ToolkitDialogs is the surface that draws with the toolkit,
 * using the body functions here.
 */
#include "ui/shell/dialogs.hpp"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "ui/keymap_model/keymap_text.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill::shell {

namespace {

using toolkit::Color;
using toolkit::TextStyle;

constexpr Color ORANGE = Color::rgb(240, 170, 45);
constexpr float BODY_WRAP = 460.0f;
constexpr float MIN_CONTENT_WIDTH = 380.0f;

TextStyle style(float size, Color colour, float wrap = 0.0f) {
    TextStyle s;
    s.size = size;
    s.color = colour;
    s.wrap_width = wrap;
    return s;
}

// These shared styles do not wrap, because the conflict dialog sets several short pieces side by
// side on one line. The confirmation makes its own wrapped copies of BODY for its longer
// sentences.
const TextStyle HEADING = style(22, Color::rgb(255, 255, 255));
const TextStyle BODY = style(17, Color::rgb(225, 225, 225));
const TextStyle KEY_TEXT = style(17, ORANGE);
const TextStyle FOOTER = style(14, Color::rgb(160, 160, 160));

// Draws the confirming button and Cancel side by side. `result` is written on a click and
// otherwise left as it was, so an empty optional after the call means that neither was clicked.
void first_and_cancel(toolkit::Ui& ui, std::string_view first, std::optional<bool>& result) {
    toolkit::ButtonStyle ok;
    ok.text_size = 17;
    ok.min_size = {130, 36};
    ok.idle = {ORANGE, ORANGE, Color::rgb(20, 20, 22)};
    ok.hovered = {Color::rgb(250, 190, 75), Color::rgb(255, 255, 255), Color::rgb(20, 20, 22)};
    ok.pressed = {Color::rgb(215, 150, 35), Color::rgb(255, 255, 255), Color::rgb(20, 20, 22)};
    if (ui.button(first, ok)) result = true;
    ui.same_line(8);
    toolkit::ButtonStyle cancel;
    cancel.text_size = 17;
    cancel.min_size = {130, 36};
    cancel.idle.text = Color::rgb(225, 225, 225);
    if (ui.button("Cancel", cancel)) result = false;
}

// Auto-repeat is left out, so a key held down since before the dialog opened does not answer it. A
// key counts by its logical name or, when one is known, by its physical name.
bool key_pressed(std::span<const KeyEvent> keys, std::string_view name) noexcept {
    return std::any_of(keys.begin(), keys.end(), [&](const KeyEvent& k) {
        return k.pressed && !k.repeat && (k.key == name || (k.physical && *k.physical == name));
    });
}

// Stages below 3 share one example, so 1 gives "Tutorials 1 and 2" while 3 gives "Tutorial 3".
std::string example_name(std::uint8_t e) { return e < 3 ? "Tutorials 1 and 2" : fmt::format("Tutorial {}", e); }

// The question's first line for what replaces the project.
std::string replacement_line(const App::Replacement& with) {
    // The two built-in projects return inside the switch. File leaves it for the line below, which
    // shows the file's name without its folders.
    switch (with.with) {
    case App::ReplaceWith::Empty: return "This loads an empty project.";
    case App::ReplaceWith::DemoSong: return "This loads the demo song.";
    case App::ReplaceWith::File: break;
    }
    return fmt::format("This opens {}.", with.file.filename().string());
}

// The key map back to the defaults and saved; false when it could not be
// written (the message says so, the defaults stay in memory).
bool reset_keymap(App& app) {
    app.keymap = Keymap::defaults();
    if (const Status saved = app.keymap.save(); !saved) {
        app.set_status_message("Could not save keymap: " + saved.error());
        return false;
    }
    return true;
}

// The stage comes in by value: the caller reads it out of load_dialog, which the first line here
// empties, and it is still needed below for the project and the message.
void load_example(App& app, std::uint8_t e) {
    app.load_dialog.reset();
    app.send_command(cmd::StopPlayback{});
    // The builder is given the stage before the named tutorial, so the example of Tutorial 3 is
    // built with 2. Stage 0 stays 0, since 0 - 1 would wrap to 255 in the cast.
    app.set_project(build_series_project(e > 0 ? static_cast<std::uint8_t>(e - 1) : 0));
    // Without a path the example is not tied to the file of the project it replaced, and the dirty
    // flag marks it as not yet saved.
    app.project_path.reset();
    app.dirty = true;
    app.set_status_message(fmt::format("The example of {} is loaded", example_name(e)));
}

// Puts the project, key map and view state back in one go. The question is cleared first, so the
// dialog does not come up again in the next frame.
void factory_reset(App& app) {
    app.factory_reset_dialog = false;
    app.send_command(cmd::StopPlayback{});
    app.set_project(build_demo_song(DEFAULT_DEMO_SONG));
    app.select_song(0);
    // The master settings are written after the demo song is installed and its first song
    // selected, so the values from Project::demo() are the ones that remain.
    app.project.master = Project::demo().master;
    app.project_path.reset();
    // The outcome is kept for the end: when the key map could not be saved, reset_keymap has
    // already put the error in the status message, and the success text would overwrite it. The
    // rest of the reset goes on either way.
    const bool saved = reset_keymap(app);
    TOOLTIPS_ON = true;
    app.mouse_focus = true;
    app.clipboard = Clipboard{};
    app.track = 0;
    app.page = Page::Trig;
    app.screen = Screen::Main;
    app.grid_recording = false;
    app.mute_mode = false;
    app.live_recording = false;
    app.keyboard_mode = false;
    app.kb_octave = 0;
    app.map_mode = false;
    app.map_target.reset();
    if (app.window) app.window->restore_default_size();
    app.dirty = true;
    if (saved) app.set_status_message("Factory reset: everything is back to the defaults");
}

}  // namespace

// ok_label serves both as the button's text and in the footer, so the Enter hint names the same
// action as the button.
void confirm_dialog_body(toolkit::Ui& ui, std::string_view first_line, std::string_view second_line,
                         std::string_view ok_label, std::optional<bool>& result) {
    ui.min_width(MIN_CONTENT_WIDTH);
    ui.label("Are you sure?", HEADING);
    ui.space(12);
    ui.label(first_line, style(BODY.size, BODY.color, BODY_WRAP));
    ui.space(4);
    ui.label(second_line, style(BODY.size, BODY.color, BODY_WRAP));
    ui.space(18);
    first_and_cancel(ui, ok_label, result);
    ui.space(10);
    ui.label(fmt::format("Enter = {}     Esc = Cancel", ok_label), FOOTER);
}

// The two sentences are put together from separate labels joined with same_line, because the key's
// name has its own colour. A label that follows without same_line starts a new line.
void key_conflict_dialog_body(toolkit::Ui& ui, std::string_view key_text, const Action& current,
                              const Action& wanted, std::optional<bool>& result) {
    ui.min_width(MIN_CONTENT_WIDTH);
    ui.label("This key is already in use", HEADING);
    ui.space(12);
    ui.label(key_text, KEY_TEXT);
    ui.same_line(5);
    ui.label("now", BODY);
    ui.same_line(5);
    ui.label(action_words(current, true) + ".", BODY);
    ui.space(4);
    ui.label("Use", BODY);
    ui.same_line(5);
    ui.label(key_text, KEY_TEXT);
    ui.same_line(5);
    ui.label("to", BODY);
    ui.same_line(5);
    ui.label(action_words(wanted, false), BODY);
    ui.same_line(5);
    ui.label("instead?", BODY);
    ui.space(18);
    first_and_cancel(ui, "Replace", result);
    ui.space(10);
    ui.label("Enter = Replace     Esc = Cancel", FOOTER);
}

// The result is the stage and not the button's index: the second button gives 3, because the first
// one covers two tutorials.
void tutorial_example_list(toolkit::Ui& ui, float text_size, float min_width, float min_height,
                           std::optional<std::uint8_t>& result) {
    toolkit::ButtonStyle button;
    button.text_size = text_size;
    button.min_size = {min_width, min_height};
    for (const TutorialExample& e : TUTORIAL_EXAMPLES)
        if (ui.button(e.title, button)) result = e.stage;
}

// Several questions can be pending at once, and the first in this order is shown.
// answer_confirmation tests them in the same order; if the two differed, a confirmation would act
// on another question than the one on screen.
std::optional<Confirmation> pending_confirmation(const App& app) {
    if (app.load_dialog)
        return Confirmation{fmt::format("This loads the example project of {}.", example_name(*app.load_dialog)),
                            "The open project will be replaced. Unsaved changes will be lost.", "Load"};
    if (app.replace_dialog)
        return Confirmation{replacement_line(*app.replace_dialog),
                            "The open project will be replaced. Unsaved changes will be lost.", "Load"};
    if (app.factory_reset_dialog)
        return Confirmation{"Factory reset loads the demo project and sets the key map, volume, tooltips, mouse focus "
                            "and window size back to the defaults.",
                            "Unsaved changes and your own key map will be lost.", "Reset"};
    if (app.reset_keys_dialog)
        return Confirmation{"Reset keys sets all keys back to the defaults.", "Your own key map will be lost.", "Reset"};
    return std::nullopt;
}

// A click is looked at first, so it counts even while keys are ignored. The ignored frame drops
// close requests as well as keys, since Escape can arrive as either. If Enter and Escape come in
// one frame without a close request, Enter wins.
DialogAnswer read_answer(const ModalAnswer& modal, std::span<const KeyEvent> keys, bool keys_ignored) noexcept {
    if (modal.clicked) return *modal.clicked ? DialogAnswer::Confirmed : DialogAnswer::Cancelled;
    if (keys_ignored) return DialogAnswer::Open;
    if (modal.should_close) return DialogAnswer::Cancelled;
    if (key_pressed(keys, "Enter")) return DialogAnswer::Confirmed;
    if (key_pressed(keys, "Escape")) return DialogAnswer::Cancelled;
    return DialogAnswer::Open;
}

void answer_key_conflict(App& app, DialogAnswer answer) {
    if (answer == DialogAnswer::Open || !app.key_conflict) return;
    // The conflict is moved out before the optional is cleared, because both branches still need
    // its key and action.
    const KeyConflict conflict = std::move(*app.key_conflict);
    app.key_conflict.reset();
    if (answer == DialogAnswer::Confirmed) {
        app.assign_mapped_key(conflict.combo, conflict.new_action);
        return;
    }
    // Cancelling refuses this key but does not end the learning: the wanted action becomes the
    // target again, so the next key press is tried for it.
    app.map_target = conflict.new_action;
    app.set_status_message(conflict.combo.text() + " not changed. Press another key");
}

// Cancelled clears all four questions, including those waiting behind the one shown. Confirmed
// carries out just the first one pending, in the order of pending_confirmation, and Open changes
// nothing.
void answer_confirmation(App& app, DialogAnswer answer) {
    if (answer == DialogAnswer::Cancelled) {
        app.load_dialog.reset();
        app.replace_dialog.reset();
        app.reset_keys_dialog = false;
        app.factory_reset_dialog = false;
        app.set_status_message("Nothing changed");
        return;
    }
    if (answer != DialogAnswer::Confirmed) return;
    if (app.load_dialog) {
        load_example(app, *app.load_dialog);
    } else if (app.replace_dialog) {
        install_replacement(app, *app.replace_dialog);
    } else if (app.factory_reset_dialog) {
        factory_reset(app);
    } else if (app.reset_keys_dialog) {
        app.reset_keys_dialog = false;
        // The success text is set only after a successful save, so that an error message from
        // reset_keymap stays visible.
        if (reset_keymap(app)) app.set_status_message("Key map reset to defaults");
    }
}

void dialog_step(App& app, DialogSurface& surface, std::span<const KeyEvent> keys) {
    // The guard is read and cleared before anything else, so it covers this frame alone, whether
    // or not a conflict is drawn. It keeps the key press that raised the conflict from also
    // answering it.
    const bool guard = app.key_conflict_guard;
    app.key_conflict_guard = false;
    if (app.key_conflict) {
        // One dialog at a time: a confirmation waits until the conflict is
        // answered, so that one Enter never answers both.
        answer_key_conflict(app, read_answer(surface.key_conflict(*app.key_conflict), keys, guard));
        return;
    }
    if (const auto texts = pending_confirmation(app)) {
        const DialogAnswer answer = read_answer(surface.confirmation(*texts), keys, false);
        if (answer == DialogAnswer::Open) return;
        // The answer closes the dialog now and acts in order with the input
        // that waits for a file operation.
        std::function<void(App&)> act = [answer, load = app.load_dialog, replace = app.replace_dialog,
                                         keys_reset = app.reset_keys_dialog,
                                         factory = app.factory_reset_dialog](App& a) {
            // By the time a waiting answer runs, the fields have been cleared below, so the
            // captured values are put back for answer_confirmation to find the question that was
            // on screen.
            a.load_dialog = load;
            a.replace_dialog = replace;
            a.reset_keys_dialog = keys_reset;
            a.factory_reset_dialog = factory;
            answer_confirmation(a, answer);
        };
        // False means that nothing has to be waited for, and the answer acts at once. True means
        // that it was queued and will run later.
        if (!app.wait_in_order(act)) return act(app);
        // The queued answer holds its own copies. Clearing the fields here keeps the dialog from
        // being drawn, and answered, a second time while that answer waits.
        app.load_dialog.reset();
        app.replace_dialog.reset();
        app.reset_keys_dialog = false;
        app.factory_reset_dialog = false;
    }
}

namespace {

toolkit::ModalStyle dialog_style() {
    toolkit::ModalStyle s;
    s.radius = 20;
    s.fill = Color::rgb(34, 34, 38);
    s.margin = 10;
    s.stroke = ORANGE;
    s.backdrop = Color::black_alpha(170);
    return s;
}

}  // namespace

// The body runs inside the modal call and writes the click straight into `answer` by reference;
// the close request comes from the modal's response afterwards. All confirmations share one id, as
// one at most is shown in a frame.
ModalAnswer ToolkitDialogs::confirmation(const Confirmation& texts) {
    ModalAnswer answer;
    const toolkit::ModalResponse r = ui_.modal(toolkit::make_id("confirm_reset_keys"), dialog_style(), [&] {
        confirm_dialog_body(ui_, texts.first_line, texts.second_line, texts.ok_label, answer.clicked);
    });
    answer.should_close = r.should_close;
    return answer;
}

// Works like confirmation() but under its own id, which keeps the two windows apart for the
// toolkit.
ModalAnswer ToolkitDialogs::key_conflict(const KeyConflict& conflict) {
    ModalAnswer answer;
    const toolkit::ModalResponse r = ui_.modal(toolkit::make_id("key_conflict"), dialog_style(), [&] {
        key_conflict_dialog_body(ui_, conflict.combo.text(), conflict.old_action, conflict.new_action, answer.clicked);
    });
    answer.should_close = r.should_close;
    return answer;
}

}  // namespace quill::shell
