/*
 * Paints and handles the strip above the device panel in one immediate-mode pass per frame. A
 * widget helper claims its rectangle, paints itself in the colours its response asks for and
 * returns that response, from which toolbar picks an action or a tooltip. Actions pass through
 * press and may run later than the click, so they must not hold references to the frame's locals.
 * The audio status has no action: it shows the rate with a level bar, or the text from
 * no_audio_text.
 */
#include "ui/shell/toolbar.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "ui/panel/panel_pieces.hpp"
#include "ui/panel/toolkit_canvas.hpp"
#include "ui/shell/dialogs.hpp"
#include "util/num.hpp"

namespace quill::shell {

namespace {

using toolkit::Color;
using toolkit::Rect;
using toolkit::Response;
using toolkit::Ui;
using toolkit::Vec2;

constexpr Color AMBER = Color::rgb(240, 170, 45);

// The toolbar's buttons look as the toolkit's own buttons do.
using Look = toolkit::ButtonColors;
constexpr toolkit::ButtonStyle BUTTONS{};
constexpr Look MAP_KEYS_ON{Color::rgb(80, 210, 230), Color::rgb(80, 80, 80), Color::rgb(10, 10, 12)};

// Held wins over hovered, because a button being pressed usually has the pointer on it too. The
// reference outlives the call since it points into the BUTTONS constant.
const Look& look_of(const Response& r) noexcept {
    return r.held ? BUTTONS.pressed : r.hovered ? BUTTONS.hovered : BUTTONS.idle;
}

// A click acts in order with the panel's input (App::act_in_order): after a
// file operation in flight. A file dialog shown beside the window is modal:
// the toolbar takes no click then.
void press(App& app, std::function<void(App&)> act) {
    // A click made while a file dialog is shown is dropped, not kept for later.
    if (!app.file_dialog_shown()) app.act_in_order(std::move(act));
}

// The frame's toolbar geometry.
struct Bar {
    Rect rect;
    float u = 1.0f;
    float text = 14.0f;
    Rect cell(int row, int column) const noexcept { return toolbar_cell(rect.width(), row, column).translate(rect.min); }
};

void centred_text(toolkit::Painter& p, Vec2 c, std::string_view text, float size, float max_width, Color colour) {
    panel::paint_label(p, c, LabelAlign::Center, LabelAlign::Center, text, size, max_width, colour);
}

// The id is separate from the text, so a button whose label changes, as Map keys does, stays the
// same widget. A forced look replaces the response's colours: such a button shows no hover or
// press.
Response tool_button(Ui& ui, const Bar& bar, const Rect& cell, std::string_view id, std::string_view text,
                     const Look* forced = nullptr) {
    const Response r = ui.interact(cell, toolkit::make_id("toolbar", id));
    const Look& look = forced ? *forced : look_of(r);
    toolkit::Painter& p = ui.painter();
    const std::uint8_t radius = toolkit::corner_radius(4.0f * bar.u);
    p.rect_filled(cell, radius, look.fill);
    p.rect_stroke(cell, radius, 1.0f, look.outline);
    centred_text(p, cell.center(), text, bar.text, cell.width() - 8.0f * bar.u, look.text);
    return r;
}

// Shows the value it is given and never flips it; that is left to the caller's action. The
// clickable area is as wide as box, gap and label together, centred in the cell: at u = 1 a label
// 60 wide makes 14 + 6 + 60 = 80, so it begins 40 left of the centre.
Response toolbar_check_box(Ui& ui, const Bar& bar, const Rect& cell, std::string_view id, bool value,
                           std::string_view label) {
    toolkit::Painter& p = ui.painter();
    const float u = bar.u;
    const float box = 14.0f * u;
    const Vec2 text = p.text_size(label, bar.text);
    const float width = box + 6.0f * u + text.x;
    const float left = cell.center().x - width * 0.5f;
    const Rect area{{left, cell.min.y}, {left + width, cell.max.y}};
    const Response r = ui.interact(area, toolkit::make_id(id));
    const Look& look = look_of(r);
    const Rect square = Rect::from_min_size({left, cell.center().y - box * 0.5f}, {box, box});
    const std::uint8_t radius = toolkit::corner_radius(3.0f * u);
    p.rect_filled(square, radius, look.fill);
    p.rect_stroke(square, radius, 1.0f, look.outline);
    if (value) {
        const Vec2 o = square.min;
        const Vec2 tick[] = {{o.x + 3.2f * u, o.y + 7.2f * u}, {o.x + 6.0f * u, o.y + 10.0f * u},
                             {o.x + 10.8f * u, o.y + 4.2f * u}};
        p.polyline(tick, 2.0f * u, AMBER);
    }
    p.text({square.max.x + 6.0f * u, cell.center().y - text.y * 0.5f}, label, bar.text, look.text);
    return r;
}

void audio_status(App& app, Ui& ui, const Bar& bar, const Rect& cell) {
    toolkit::Painter& p = ui.painter();
    // Past this branch app.audio is set and its stream is not stalled, so the lines below may
    // dereference it.
    if (!app.audio || app.stream_watches.output.stalled()) {
        const std::optional<NoAudioText> no_audio = no_audio_text(app);
        if (!no_audio) return;
        centred_text(p, cell.center(), no_audio->shown, bar.text, cell.width(), NO_AUDIO_RED);
        // A text cut to the cell shows whole while the pointer is on it, and
        // so does the reason an output stopped: it is why there is no sound,
        // not a tip (so also with tooltips off).
        panel::ToolkitLabelPainter labels(p);
        // The cell is hit-tested just when there is more to read than it shows. The plain
        // comparison comes first, so the text is fitted only when whole and shown are equal.
        if ((no_audio->whole != no_audio->shown ||
             fit_label_text(labels, no_audio->shown, bar.text, cell.width()).text != no_audio->shown) &&
            ui.interact(cell, toolkit::make_id("audio_status")).hovered)
            ui.tooltip(no_audio->whole, toolkit::TextStyle{});
        return;
    }
    const float u = bar.u;
    const std::string text = rate_text(app.sample_rate);
    const Vec2 size = p.text_size(text, bar.text);
    const float width = size.x + 6.0f * u + 60.0f * u;
    const float left = cell.center().x - width * 0.5f;
    p.text({left, cell.center().y - size.y * 0.5f}, text, bar.text, STATUS_TEXT);
    const Rect level = Rect::from_min_size({left + size.x + 6.0f * u, cell.center().y - 5.0f * u}, {60.0f * u, 10.0f * u});
    const std::uint8_t radius = toolkit::corner_radius(2.0f * u);
    p.rect_filled(level, radius, LEVEL_BACK);
    // Without shared state the level counts as 0 and the background shows alone. The clamp keeps
    // the fill inside the bar: 0.5 fills 30 of its 60 units.
    const float v = clamp_nan(app.audio->shared ? load(app.audio->shared->output_level) : 0.0f, 0.0f, 1.0f);
    if (v > 0.0f)
        p.rect_filled(Rect::from_min_size(level.min, {level.width() * v, level.height()}), radius, level_colour(v));
    const Response r = ui.interact(Rect{{left, cell.min.y}, {left + width, cell.max.y}}, toolkit::make_id("audio_status"));
    panel::with_tooltip(ui, r,
                        fmt::format("Audio device: {} \u00b7 {} Hz", app.audio->device_name, app.audio->sample_rate));
}

void examples_menu(App& app, Ui& ui, const Bar& bar, const Rect& cell, const Response& button) {
    const toolkit::Id id = toolkit::make_id("load_example_menu");
    if (button.clicked) ui.open_popup(id);
    // A request for one opening without a click; cleared as it is taken, or the menu would be
    // opened again in the next frame.
    if (app.episode_menu) {
        app.episode_menu = false;
        ui.open_popup(id);
    }
    float widest = 0.0f;
    for (const TutorialExample& e : TUTORIAL_EXAMPLES)
        widest = std::max(widest, ui.painter().text_size(e.title, bar.text).x);
    const float width = widest + 24.0f * bar.u;
    toolkit::AreaStyle style;
    style.framed = true;
    // Under the button, moved left as far as the window's edge asks.
    const float right_edge = ui.input().screen_size.x - (width + 2.0f * style.margin) - 2.0f;
    // Zero wins when the menu is wider than the window. In a window 1000 wide, a menu of 224
    // (style margins left out) gives a right_edge of 774, so it starts there and not at the
    // button's 858.
    const float left = std::max(0.0f, std::min(cell.min.x, right_edge));
    ui.popup(id, {left, cell.max.y}, style, [&] {
        std::optional<std::uint8_t> chosen;
        tutorial_example_list(ui, bar.text, width, 26.0f * bar.u, chosen);
        if (!chosen) return;
        // The choice is copied into the action, which may run after this frame's locals are gone.
        // It sets load_dialog and loads nothing itself.
        press(app, [example = *chosen](App& a) {
            a.load_dialog = example;
            a.map_target.reset();
        });
        ui.close_popup();
    });
}

}  // namespace

// Cells repeat every 142 units across and 32 down: their size plus a gap of 6. The last column
// ends at 6 + 142 * 6 + 136 = 994 and the last row at 6 + 32 + 26 = 64, which leaves a margin of 6
// in 1000 x 70. Row and column are not checked.
toolkit::Rect toolbar_cell(float width, int row, int column) noexcept {
    const float u = toolbar_unit(width);
    const Vec2 min{(6.0f + 142.0f * static_cast<float>(column)) * u, (6.0f + 32.0f * static_cast<float>(row)) * u};
    return Rect::from_min_size(min, {136.0f * u, 26.0f * u});
}

// The floor of 10 takes over below a width of about 714 (14 * 0.714 = 10). From there the cells go
// on shrinking while the text does not.
float toolbar_text_size(float width) noexcept { return fmax_nan(14.0f * toolbar_unit(width), 10.0f); }

// An open output is judged first, so audio_error is not consulted while there is one. With neither
// an output nor an error the result is empty, and audio_status leaves its cell blank.
std::optional<NoAudioText> no_audio_text(const App& app) {
    if (app.audio) {
        // An output whose server stopped running it is kept, silent, until
        // the cycles come again: no rate, no level meanwhile.
        if (!app.stream_watches.output.stalled()) return std::nullopt;
        NoAudioText out;
        out.shown = "No audio: waiting for " + app.outage.stalled_output_waits_for().value_or("the audio system");
        out.whole = fmt::format("{} ({})", out.shown, STREAM_CYCLES_STOPPED);
        return out;
    }
    if (!app.audio_error) return std::nullopt;
    NoAudioText out;
    out.shown = "No audio: " + *app.audio_error;
    out.whole = out.shown;
    // The reason and a failed retry go into whole alone, so they reach the user through the
    // tooltip. The retry's error is looked at just for an output marked as lost.
    if (app.outage.lost(SoundOutage::Part::Output)) {
        out.whole += fmt::format(" ({})", app.outage.reason(SoundOutage::Part::Output));
        if (const auto& error = app.outage.output_try_error()) out.whole += fmt::format("; tried again: {}", *error);
    }
    return out;
}

std::string rate_text(std::uint32_t rate) { return fmt::format("{} kHz", static_cast<double>(rate) / 1000.0); }

toolkit::Color level_colour(float level) noexcept {
    return level > 0.95f ? LEVEL_RED : LEVEL_GREEN;
}

void toolbar(App& app, Ui& ui, const Rect& rect) {
    Bar bar{rect, toolbar_unit(rect.width()), toolbar_text_size(rect.width())};
    app.toolbar_height = rect.height();
    toolkit::Painter& p = ui.painter();
    // Check box labels are not cut to their cells; the clip keeps them from painting outside the
    // strip.
    toolkit::ClipScope clip(p, rect);
    p.rect_filled(rect, 0, TOOLBAR_FILL);

    using panel::with_tooltip;
    if (const Response r = tool_button(ui, bar, bar.cell(0, 0), "new", "New (demo)"); r.clicked) press(app, toolbar_new_demo);
    else with_tooltip(ui, r, "The demo song, in SONG mode");
    if (const Response r = tool_button(ui, bar, bar.cell(0, 1), "empty", "Empty"); r.clicked) press(app, toolbar_empty);
    else with_tooltip(ui, r, "Empty project, 16 Oneshot tracks");
    if (tool_button(ui, bar, bar.cell(0, 2), "open", "Open\u2026").clicked) press(app, toolbar_open);
    if (tool_button(ui, bar, bar.cell(0, 3), "save", "Save").clicked) press(app, [](App& a) { a.save_project(false); });
    if (tool_button(ui, bar, bar.cell(0, 4), "save_as", "Save as\u2026").clicked) press(app, [](App& a) { a.save_project(true); });
    if (const Response r = tool_button(ui, bar, bar.cell(0, 5), "help", "Help"); r.clicked) press(app, toolbar_help);
    else with_tooltip(ui, r, "Open the help in your web browser: tutorial and instructions");
    const Response examples = tool_button(ui, bar, bar.cell(0, 6), "examples", "Load example\u2026");
    with_tooltip(ui, examples, "Load the example project of a beginner tutorial");
    examples_menu(app, ui, bar, bar.cell(0, 6), examples);

    if (tool_button(ui, bar, bar.cell(1, 0), "load_sample", "Load sample\u2026").clicked) press(app, toolbar_load_samples);
    const bool mapping = app.map_mode;
    // Painted before press runs, so the frame of the click still shows the old label and colours.
    if (const Response r = tool_button(ui, bar, bar.cell(1, 1), "map_keys", mapping ? "Map keys: ON" : "Map keys",
                                       mapping ? &MAP_KEYS_ON : nullptr);
        r.clicked)
        press(app, toolbar_map_keys);
    else
        with_tooltip(ui, r,
                     "Click a control, then press a key. Knobs ask for two keys (- and +). Esc = cancel, Del = clear.");
    // This and the factory reset merely set a dialog flag; the click itself resets nothing.
    if (tool_button(ui, bar, bar.cell(1, 2), "reset_keys", "Reset keys").clicked) press(app, toolbar_reset_keys);
    if (const Response r = tool_button(ui, bar, bar.cell(1, 3), "factory_reset", "Factory reset"); r.clicked)
        press(app, toolbar_factory_reset);
    else
        with_tooltip(ui, r,
                     "Everything back to the defaults: demo project, key map, volume, tooltips, mouse focus, window size");
    audio_status(app, ui, bar, bar.cell(1, 4));
    if (const Response r = toolbar_check_box(ui, bar, bar.cell(1, 5), "tooltips_box", TOOLTIPS_ON, "Tooltips");
        r.clicked)
        press(app, toolbar_toggle_tooltips);
    else
        with_tooltip(ui, r, "On: a short text shows when the mouse stays on a button");
    if (const Response r = toolbar_check_box(ui, bar, bar.cell(1, 6), "mouse_focus_box", app.mouse_focus, "Focus");
        r.clicked)
        press(app, toolbar_toggle_focus);
    else
        with_tooltip(ui, r, "Mouse focus. On: the window takes the PC keyboard when the mouse moves over it");
}

}  // namespace quill::shell
