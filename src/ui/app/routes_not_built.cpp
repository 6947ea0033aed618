// Handlers that the App core and the key dispatcher call but that belong to
// later parts of the user interface: the knob routes, what the keys hand on
// to (trig keys, menus, recording, patterns, chains, songs), live recording,
// scripted runs, the command-line set-up of the panel and the samples
// browser's listing. Each does nothing yet. Whoever builds one
// removes it from this file and defines it in its own library (the library
// then depends on quill_app, and quill_app on it).
#include "ui/app/app.hpp"

namespace quill {

// A knob turn: acceleration, the dirty flag and the route of the screen.
void App::knob_routes(std::uint8_t, std::int32_t) {}

// ---- keys the dispatcher hands on

// A trig key's press, by screen, held keys and modes.
void App::trig_key(std::uint8_t) {}
// REC, PLAY or STOP as copy, clear or paste; true when a combination took it.
bool App::clipboard_key(PanelKind) { return false; }
// YES, NO and the arrows on the MACHINE list.
void App::machine_list_key(PanelKind) {}
// The keys of the lock-generator menu, the slice menu, the slice grid and the
// slice editor.
void App::lock_menu_key(PanelKind) {}
void App::slice_menu_key(PanelKind) {}
void App::slice_grid_key(PanelKind) {}
void App::slice_edit_key(PanelKind, bool) {}
// YES, NO and the arrows on SETUP.
void App::setup_key(PanelKind, bool) {}
// NO with TRK held: the values before a CONTROL ALL turn come back; true when
// there were any.
bool App::control_all_revert() { return false; }
// The keys of the samples browser (trig keys while it chooses a bank).
// YES, NO, the arrows and SETTINGS on the naming screen.

// ---- recording and the sampler

void App::toggle_step_recording() {}
void App::move_step_cursor(std::int64_t) {}
void App::step_record_rest() {}
void App::nudge_micro_timing(bool, bool) {}
void App::start_sampler(bool) {}
void App::set_arm(bool) {}
void App::record_now() {}
void App::preview_take() {}
void App::discard_recording() {}

// ---- screens, patterns, chains and songs

void App::toggle_metronome() {}
void App::open_machine_list() {}
void App::set_track_length(std::uint64_t) {}
void App::save_pattern_temp() {}
void App::reload_pattern() {}
void App::toggle_page_setup_mode() {}
void App::open_chain(bool) {}
void App::commit_chain(std::vector<std::uint64_t>) {}
void App::open_song_edit() {}
void App::open_row_tempo() {}
void App::song_insert_row() {}

// A note received in LIVE RECORDING becomes a trig of the playing pattern.
void App::live_record_trig(std::uint64_t, bool, std::uint8_t) {}


}  // namespace quill
