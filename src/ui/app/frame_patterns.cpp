// The frame's work around patterns: following the engine's cues, handing the
// edited pattern over, freeing what the engine gave back, and the two holds
// the frame times (TRACK SWAP, NO on the SAMPLES screen).
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "fx/fx_ids.hpp"
#include "ui/app/app.hpp"

namespace quill {

namespace {

constexpr auto SWAP_HOLD = std::chrono::milliseconds(1200);
constexpr auto SWAP_DONE = std::chrono::hours(1);  // held on: no second swap
constexpr auto NO_HOLD = std::chrono::milliseconds(600);
constexpr std::uint64_t TRACK_SWAP_PAGE = 3;

// Exchanges bits a and b of a mask stored as an fx value.
std::int16_t swap_bits(std::int16_t value, std::uint8_t a, std::uint8_t b) {
    auto bits = static_cast<std::uint16_t>(value);
    const bool bit_a = (bits >> a) & 1u;
    const bool bit_b = (bits >> b) & 1u;
    if (bit_a != bit_b) bits ^= static_cast<std::uint16_t>((1u << a) | (1u << b));
    return static_cast<std::int16_t>(bits);
}

}  // namespace

void App::advance_patterns() {
    if (!audio || !audio->shared) return;
    const EngineShared& shared = *audio->shared;

    if (queued.pending && load(shared.playing_tag) == last_queue_tag) {
        queued.pending = false;
        if (queued.pattern != project.current) step_page = 0;
        switch_pattern(queued.pattern);
        if (queued.from_sequence) {
            if (song_mode) song_row = queued.position;
            else if (!chain.empty()) chain_pos = queued.position;
            queued.from_sequence = false;
        }
        dirty = true;
    }

    const std::uint32_t stops = load(shared.end_stops);
    if (stops != end_stops_seen) {
        end_stops_seen = stops;
        if (song_mode) jump_to_row(0);
        // The song stopped at its end. The engine publishes `playing` only at
        // its next block, so it may still read as playing: a cue now would
        // start at once on the stopped engine and move the song past row 1.
        return;
    }

    if (load(shared.playing) == 0 || queued.pending) return;
    if (song_mode) {
        const Song& song = project.songs[project.song];
        if (song.rows.empty()) return;
        std::uint64_t r = std::min<std::uint64_t>(song_row, song.rows.size() - 1);
        if (!row_loop && ++r == song.rows.size()) {
            if (!song.end_loop) return;
            r = 0;
        }
        queue_pattern(song.rows[r].pattern, true, r);
    } else if (chain_pos && chain.size() >= 2) {
        const std::uint64_t next = (*chain_pos + 1) % chain.size();
        queue_pattern(chain[next], true, next);
    }
}

void App::time_track_swap() {
    if (screen != Screen::Setup || setup_page != TRACK_SWAP_PAGE) return;
    std::vector<std::uint8_t> held;
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k)
        if (is_key_down(PanelKind::Trig, k)) held.push_back(k);
    if (held.size() != 2) {
        swap_hold.since.reset();
        return;
    }
    const SteadyTime t = now();
    if (swap_hold.since && swap_hold.a == held[0] && swap_hold.b == held[1]) {
        if (t - *swap_hold.since < SWAP_HOLD) return;
        swap_tracks(held[0], held[1]);
        swap_hold.since = t + SWAP_DONE;
        return;
    }
    swap_hold = SwapHold{held[0], held[1], t};
}

void App::swap_tracks(std::uint8_t a, std::uint8_t b) {
    Project& p = project;
    std::swap(p.tracks[a], p.tracks[b]);
    std::swap(p.euc[a], p.euc[b]);
    std::swap(p.setup.tlen[a], p.setup.tlen[b]);
    std::swap(p.setup.tspeed[a], p.setup.tspeed[b]);
    std::swap(p.quant.trk[a], p.quant.trk[b]);
    for (const std::size_t mask : {fxid::CTRL_ALL, fxid::COMP_TRK})
        if (mask < p.fx.size()) p.fx[mask] = swap_bits(p.fx[mask], a, b);
    dirty = true;
    set_status_message_owned(fmt::format("TRACKS {} AND {} SWAPPED", a + 1, b + 1));
}

void App::time_samples_no_hold() {
    if (screen != Screen::Samples || !no_hold_since) return;
    if (!is_key_down(PanelKind::No)) {
        no_hold_since.reset();
        return;
    }
    if (now() - *no_hold_since < NO_HOLD) return;
    no_hold_since.reset();
    samples_browser.reset_to_menu();
}

void SamplesBrowser::reset_to_menu() noexcept {
    popup_open = false;
    bank_select = false;
    replace_slot.reset();
    view = SamplesView::Menu;
}

void App::hand_over_pattern() {
    if (!audio || !dirty) return;
    const std::uint64_t p = project.current;
    const Song* song = project.selected_song();
    const bool from_song = song_mode && song && song_row < song->rows.size() && song->rows[song_row].pattern == p;
    auto snapshot = std::make_unique<PlaySnapshot>(pattern_snapshot(p, from_song, song_row));
    if (!send_command(cmd::RefreshPattern{std::move(snapshot)})) return;  // full: next frame
    dirty = false;
    if (queued.pending && queued.pattern == p && queued.from_sequence) queue_next_song_row();
}

void App::free_retired() {
    if (audio) audio->free_retired();
}

}  // namespace quill
