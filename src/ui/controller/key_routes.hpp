// The routes of the key dispatcher, one function per behaviour, shared by the
// files of the controller. Each takes the App and whether FUNC was held when
// the dispatch began (tested once per press).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "fx/fx_ids.hpp"
#include "ui/app/app.hpp"

namespace quill::routes {

// ---- small helpers

// The active track as an index into the 16 tracks.
inline std::size_t active_track(const App& app) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(app.track, TRACK_COUNT - 1));
}

// The machine of the active track (Oneshot when the track list is short).
inline Machine active_machine(const App& app) {
    const std::size_t t = active_track(app);
    return t < app.project.tracks.size() ? app.project.tracks[t].machine : Machine::Oneshot;
}

template <class... Args>
void say(App& app, fmt::format_string<Args...> text, Args&&... args) {
    app.set_status_message_owned(fmt::format(text, std::forward<Args>(args)...));
}

// The length the PAGE key and the page turn work on: the active track's own
// length in PER TRACK mode, else the pattern length; 1..128.
inline std::uint64_t page_length(const App& app) { return app.project.track_length(active_track(app)); }

// The MIXER screen's pages: 6 while the mixer value DUAL is on, else 5.
inline std::uint64_t mixer_page_count(const Project& p) {
    return p.fx.size() > fxid::DUAL && p.fx[fxid::DUAL] != 0 ? 6 : 5;
}

// ---- mode keys (mode_keys.cpp)
void trk_key(App& app, bool func);
void ptn_key(App& app, bool func);
void keyboard_key(App& app, bool func);
void sampling_key(App& app, bool func);
void preset_kit_button(App& app, bool func);
void kit_reloaded(App& app);
void tempo_key(App& app, bool func);

// ---- transport keys (transport_keys.cpp)
void rec_key(App& app);
void play_key(App& app);
void stop_key(App& app);

// ---- page keys and PAGE (page_keys.cpp)
void page_key(App& app, std::uint8_t n, bool func);
void page_button(App& app, bool func);
void step_subpage(App& app, bool down);
void step_length_power(App& app, bool up);
void step_page_by(App& app, int d);
void page_loop_off(App& app);

// ---- YES, NO and the arrows (arrow_keys.cpp)
void default_yes(App& app, bool func);
void default_no(App& app, bool func);
void default_up_down(App& app, PanelKind kind, bool func);
void default_left_right(App& app, PanelKind kind, bool func);
void assign_trig(App& app, std::uint8_t key);
void assign_cancel(App& app);
void send_fx_page(App& app, PanelKind kind);
void mixer_page(App& app, PanelKind kind);
void chain_yes(App& app);
void chain_no(App& app);
void chain_left_right(App& app, PanelKind kind, bool func);

// ---- SONG and SONG EDIT (song_keys.cpp)
void song_key(App& app, bool func);
void song_left(App& app);
void song_up_down(App& app, PanelKind kind);
void song_edit_key(App& app, PanelKind kind, bool func);
void row_clipboard(App& app, PanelKind kind);

}  // namespace quill::routes
