// Panel keys and knob turns as they enter the controller, from the mouse, the
// PC key map and command-line scripts alike. Keys and knobs the panel does not
// have (a key-map file may bind trig key 20 or knob 12) go no further. While
// a file operation is in flight they wait, in order (input_order.cpp).
#include "ui/app/app.hpp"

namespace quill {

void App::key_down(PanelKind kind, std::uint8_t index) {
    if (!panel_key_exists(kind, index)) return;
    if (file_dialog_shown() && !acting_input_time) return;  // the dialog is modal
    if (std::function<void(App&)> later = [kind, index](App& app) { app.key_down(kind, index); };
        wait_in_order(later))
        return;
    const PanelKey key = panel_key(kind, index);
    std::uint8_t& count = held_keys[key];
    const std::uint8_t before = count;
    if (count < 255) ++count;
    if (before != 0) return;  // a second source on a held key
    press_times[key] = now();
    if (on_panel_input) on_panel_input(PanelInput{PanelInput::Kind::Press, key});
    dispatch_key(kind, key.index);
}

void App::release_key(PanelKind kind, std::uint8_t index) {
    if (!panel_key_exists(kind, index)) return;
    if (std::function<void(App&)> later = [kind, index](App& app) { app.release_key(kind, index); };
        wait_in_order(later))
        return;
    const auto it = held_keys.find(panel_key(kind, index));
    if (it == held_keys.end() || it->second == 0) return;
    if (--it->second == 0) key_up(kind, index);
}

void App::key_up(PanelKind kind, std::uint8_t index) {
    if (!panel_key_exists(kind, index)) return;
    const PanelKey key = panel_key(kind, index);
    if (on_panel_input) on_panel_input(PanelInput{PanelInput::Kind::Release, key});
    key_up_routes(kind, key.index);
}

void App::turn_knob(std::uint8_t knob, std::int32_t detents) {
    if (knob >= KNOB_COUNT) return;
    if (file_dialog_shown() && !acting_input_time) return;  // the dialog is modal
    if (std::function<void(App&)> later = [knob, detents](App& app) { app.turn_knob(knob, detents); };
        wait_in_order(later))
        return;
    if (on_panel_input) on_panel_input(PanelInput{PanelInput::Kind::Turn, {}, knob, detents});
    knob_routes(knob, detents);
}

}  // namespace quill
