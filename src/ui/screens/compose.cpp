// The frame of the device screen: the glass, the composer of the current
// screen, the painter.
#include "ui/screens/compose.hpp"

#include <algorithm>

#include "oled/blink.hpp"
#include "oled/painter.hpp"
#include "ui/app/app.hpp"

namespace quill {

// The result feeds every composer of one frame, so all parts of a picture blink on the same
// reading.
ScreenClock screen_clock(const App& app) {
    // A set blink_time wins and returns before any clock is read, so the blink then depends on the
    // App's state alone.
    if (app.blink_time) return {blink_ms_from_seconds(*app.blink_time)};
    // Without a clock in the App the reading comes from realtime_ms(); the cast gives both
    // branches one signed type.
    const std::int64_t wall = app.clock ? app.clock->wall_ms() : static_cast<std::int64_t>(realtime_ms());
    // A wall clock set before 1970 reads negative, and turned into an unsigned number it would
    // become a huge time; -5 gives 0 instead.
    return {static_cast<std::uint64_t>(std::max<std::int64_t>(wall, 0))};
}

OledBuffer compose_oled(const App& app, const ScreenClock& clock) {
    OledBuffer buf;
    switch (app.screen) {
        case Screen::Tempo: draw_tempo_screen(app, clock, buf); break;
        case Screen::Sampling: draw_recorder_screen(app, clock, buf); break;
        case Screen::Trim: draw_trim_screen(app, clock, buf); break;
        case Screen::Naming: draw_naming_screen(app, clock, buf); break;
        case Screen::Assign: draw_assign_screen(app, clock, buf); break;
        case Screen::SendFx: draw_send_fx_screen(app, clock, buf); break;
        case Screen::Mixer: draw_mixer_screen(app, clock, buf); break;
        case Screen::KbSetup: draw_kb_setup_screen(app, clock, buf); break;
        case Screen::PresetKit: draw_preset_kit_screen(app, clock, buf); break;
        case Screen::Library: draw_library_screen(app, clock, buf); break;
        case Screen::Tags: draw_tags_screen(app, clock, buf); break;
        case Screen::Machine: draw_machine_screen(app, clock, buf); break;
        case Screen::Quantize: draw_quantize_screen(app, clock, buf); break;
        case Screen::Sequencer: draw_sequencer_screen(app, clock, buf); break;
        case Screen::Chain: draw_chain_screen(app, clock, buf); break;
        case Screen::Song: draw_song_edit_screen(app, clock, buf); break;
        case Screen::Allocate: draw_allocate_screen(app, clock, buf); break;
        case Screen::SliceMenu: draw_slice_menu_screen(app, clock, buf); break;
        case Screen::SliceGrid: draw_slice_grid_screen(app, clock, buf); break;
        case Screen::SliceEdit: draw_slice_edit_screen(app, clock, buf); break;
        case Screen::Samples: draw_samples_screen(app, clock, buf); break;
        case Screen::Setup: draw_setup_screen(app, clock, buf); break;
        case Screen::Settings: draw_settings_screen(app, clock, buf); break;
        // The pop-up comes after the main screen because both write the same buffer and the later
        // pixels win. No other case draws it.
        default:  // Main, Length and any value past the last screen
            draw_main_screen(app, clock, buf);
            draw_sample_slot_popup(app, buf);
            break;
    }
    return buf;
}

// The glass goes first and the painter lays the pixels over it; the other order would cover the
// picture. The picture is composed anew on each call, while oled_cache stays in the App and is
// handed to the painter each time.
void App::render_oled(OledCanvas& canvas, const OledRect& rect, float scale) {
    draw_oled_glass(canvas, rect, scale);
    const OledBuffer buf = compose_oled(*this, screen_clock(*this));
    OledPainter::paint(buf, canvas, oled_cache, rect, OLED_LIT, OLED_DARK);
}

}  // namespace quill
