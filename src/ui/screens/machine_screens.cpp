// MACHINE, the chooser of the active track's source and filter machines, and
// QUANTIZE, the live-recording quantize amounts.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/machine.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/title_bar.hpp"

namespace quill {
namespace {

// The order must match the numbers source_row returns, or the mark lands on the wrong name.
constexpr std::array<std::string_view, 8> SRC_CHOICES{"ONESHOT", "WERP", "STRETCH", "REPITCH",
                                                      "SLICE",   "GRID", "MIDI",    "TRESKA"};
// The row is the MACH value itself, 0 to 5.
constexpr std::array<std::string_view, 6> FLTR_CHOICES{"MULTI-MODE", "LOWPASS 4", "EQ", "COMB-", "COMB+", "LEGACY"};
constexpr std::size_t MACHINE_ROWS = 6;       // rows below the tabs

// Ties machines to rows by name, so the enum's own numbering doesn't matter here.
std::size_t source_row(Machine m) noexcept {
    switch (m) {
    case Machine::Oneshot: return 0;
    case Machine::Werp: return 1;
    case Machine::Stretch: return 2;
    case Machine::Repitch: return 3;
    case Machine::Slice: return 4;
    case Machine::Grid: return 5;
    case Machine::Midi: return 6;
    case Machine::Treska: return 7;
    }
    // Reached only by a value outside the cases, which marks the first row.
    return 0;
}

std::size_t filter_row(const Track& track) noexcept {
    // A track with too few values counts as row 0; the test must come before the read.
    if (track.values.size() <= pid::MACH) return 0;
    // Keeps the row inside FLTR_CHOICES: a value of 9 marks LEGACY.
    return static_cast<std::size_t>(std::clamp<int>(track.values[pid::MACH], 0, 5));
}

void draw_tab(OledBuffer& buf, int x, std::string_view label, bool chosen) {
    if (chosen) {
        Oled::fill_round_rect(buf, x, 11, 32, 8, 1);
    } else {
        Oled::rect(buf, x, 11, 32, 8, 1);
    }
    Oled::text_centered(buf, x + 16, 12, FONT_SMALL, label, 30, chosen ? 0 : 1);
}

void draw_quant_column(OledBuffer& buf, int xc, std::uint8_t v, std::string_view label) {
    Oled::text_centered(buf, xc, 44, FONT_TALL, ShortText("{}", v), 30, 1);
    Oled::text_centered(buf, xc, 57, FONT_SMALL, label, 30, 1);
    Oled::rect(buf, xc - 13, 36, 26, 5, 1);
    // Scales 0..127 to a bar of 0 to 22 columns, the 63 rounding to the nearest: 64 gives 11 and
    // 127 gives 22. Values up to 2 would come out as width 0, so they are skipped, and those above
    // 127 are capped to stay in the frame.
    if (v > 2) Oled::fill_rect(buf, xc - 11, 38, (22 * std::min<int>(v, 127) + 63) / 127, 1, 1);
}

}  // namespace

void draw_machine_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const std::size_t t = app.active_track();
    draw_title_bar(buf, ShortText("MACHINE  T{}", t + 1));
    // Any tab value other than 1 shows the source machines.
    const bool filters = app.machine_tab == 1;
    draw_tab(buf, 24, "SRC", !filters);
    draw_tab(buf, 72, "FLTR", filters);

    // With no such track the pointer stays null, and the first row is marked as in force.
    const Track* track = t < app.project.tracks.size() ? &app.project.tracks[t] : nullptr;
    const std::span<const std::string_view> choices =
        filters ? std::span<const std::string_view>(FLTR_CHOICES) : std::span<const std::string_view>(SRC_CHOICES);
    const std::size_t in_force = !track ? 0 : filters ? filter_row(*track) : source_row(track->machine);
    // A window of six rows that keeps the cursor on its fourth line once it
    // passes row 3.
    const std::uint64_t cursor = app.machine_cursor;
    // The eight sources can scroll by two rows, and the six filters never scroll. Cursor 4 starts
    // the source window at row 1; cursor 7 starts it at 2 and sits on the sixth line.
    const std::uint64_t last_first = choices.size() > MACHINE_ROWS ? choices.size() - MACHINE_ROWS : 0;
    const std::uint64_t first = std::min<std::uint64_t>(last_first, cursor > 3 ? cursor - 3 : 0);
    for (std::uint64_t i = first; i < std::min<std::uint64_t>(first + MACHINE_ROWS, choices.size()); ++i) {
        const int y = 22 + 7 * static_cast<int>(i - first);
        const bool on_cursor = i == cursor;
        const std::uint8_t ink = on_cursor ? 0 : 1;
        if (on_cursor) Oled::fill_rect(buf, 0, y - 1, 128, 7, 1);
        // The square marks the machine in use and stays there while the cursor moves elsewhere.
        if (i == in_force) Oled::fill_rect(buf, 4, y + 1, 3, 3, ink);
        Oled::text(buf, 10, y, FONT_SMALL, choices[static_cast<std::size_t>(i)], ink);
    }
}

void draw_quantize_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const std::size_t t = app.active_track();
    draw_title_bar(buf, "QUANTIZE");
    Oled::text_centered(buf, 64, 14, FONT_SMALL, ShortText("TRACK {}", t + 1), 124, 1);
    Oled::text_centered(buf, 64, 23, FONT_SMALL, "TRIG KEYS: TRACK", 124, 1);
    const Quant& q = app.project.quant;
    // A track index past the end shows the last entry; trk must hold at least one, or size() - 1
    // would wrap.
    draw_quant_column(buf, 16, q.trk[std::min(t, q.trk.size() - 1)], "TRK");
    draw_quant_column(buf, 112, q.ptn, "PTN");
}

}  // namespace quill
