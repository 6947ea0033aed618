// One key of the painted panel: mouse presses and releases on it become
// presses and releases of its panel key; in MAP KEYS mode a click chooses it for
// learning; it paints itself with its LED, label and caption, the map tip and
// the key tooltip.
// Thread: UI
#pragma once

#include <string_view>

#include "ui/app/app.hpp"
#include "ui/panel/leds.hpp"
#include "ui/panel/panel_layout.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::panel {

struct KeyWidget {
    Rect rect;                 // points, already scaled
    PanelKey key;
    KeyLabel label;
    std::string_view caption;  // empty: none
    LedState led;
    float s = 1.0f;
};

void key_widget(App& app, toolkit::Ui& ui, const KeyWidget& w);

// The widget's id: "ctl" and the key's identifier text.
toolkit::Id key_widget_id(PanelKey key);

// The mouse on a key in one frame: while the button is down on it the key is
// pressed once (App::key_down); the first frame it no longer is, the press is
// let go (App::release_key, which calls App::key_up only at a count of 0).
void key_mouse(App& app, PanelKey key, bool button_down_on_key);

// ---- the look of a lit LED

// The LED's brightness: its intensity times 0.45, 0.7 or 1.0 for the `led`
// setting 0, 1, or 2 and above.
float led_brightness(float intensity, std::uint8_t led_setting) noexcept;
// How far a lit label moves toward the LED's colour: clamp(0.55 b + 0.45, 0, 1).
float lit_blend(float brightness) noexcept;
// base + (led - base) x per channel, rounded, opaque.
Color blend_toward(Color base, Color led, float x) noexcept;
// An opaque colour at alpha a (0..1), premultiplied.
Color with_alpha(Color c, float alpha) noexcept;

}  // namespace quill::panel
