// SEQUENCER: the active track's Euclidean generator, its eight values and a
// preview of the trigs it makes, one cell per step in rows of sixteen.
#include <algorithm>
#include <array>

#include "model/pattern_setup.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"

namespace quill {

namespace {

// Draws the Euclidean generator of the active track in three bands: a title bar, two rows of four
// values with labels, and the trig preview. The length is settled first, from the track or the
// project, and it then drives the LEN value, the pattern request and the height of the preview
// rows.
constexpr std::array<const char*, 4> EUCLID_OPS{"OR", "XOR", "AND", "SUB"};

// The lower bound keeps the preview's row count from being zero, which would divide by zero; the
// upper one limits it to eight rows.
std::uint64_t step_count(std::uint64_t raw) noexcept { return std::clamp<std::uint64_t>(raw, 1, 128); }

}  // namespace

void draw_sequencer_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const std::size_t t = app.active_track();
    const Project& p = app.project;
    const Euclid& e = p.euc[t];
    const bool per_track = p.setup.per_track;
    const std::uint64_t n = step_count(per_track ? p.setup.tlen[t] : p.length);

    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, ShortText("SEQUENCER  T{}", t + 1), 124, 0);

    const std::array<ShortText, 8> values{
        ShortText("{}", e.pl1),
        ShortText("{}", e.pl2),
        per_track ? ShortText("{}", n) : ShortText("---"),
        ShortText("{}", e.on ? "ON" : "OFF"),
        ShortText("{}", int{e.ro1}),
        ShortText("{}", int{e.ro2}),
        ShortText("{}", int{e.tro}),
        ShortText("{}", EUCLID_OPS[std::min<std::size_t>(e.op, 3)]),
    };
    constexpr std::array<const char*, 8> labels{"PL1", "PL2", "LEN", "EUC", "RO1", "RO2", "TRO", "OP"};
    // Values and labels pair by position: k = 5 lands at x 48, y 31 and shows RO2.
    for (int k = 0; k < 8; ++k) {
        const int x = 16 + 32 * (k % 4);
        const int y = k < 4 ? 12 : 31;
        Oled::text_centered(buf, x, y, FONT_TALL, values[static_cast<std::size_t>(k)], 30, 1);
        Oled::text_centered(buf, x, y + 10, FONT_SMALL, labels[static_cast<std::size_t>(k)], 30, 1);
    }

    const std::vector<bool> hits = e.pattern(n);
    const int rows = static_cast<int>((n + 15) / 16);
    // Rows get lower as they multiply: 16 steps give one row 8 high, 64 give four rows 3 high, and
    // 128 give eight rows 2 high, the last at y 63.
    const int h = std::clamp(15 / rows, 2, 8);
    for (std::uint64_t s = 0; s < n && s < hits.size(); ++s) {
        const int x0 = 8 * static_cast<int>(s % 16);
        const int y0 = 49 + h * static_cast<int>(s / 16);
        if (y0 > 63) break;
        if (hits[s]) {
            // The cell is 8 wide but the block 6, and one line below stays dark, so neighbouring
            // trigs remain apart.
            Oled::fill_rect(buf, x0 + 1, y0, 6, h - 1, 1);
        } else {
            Oled::set_pixel(buf, x0 + 4, y0 + (h - 1) / 2, 1);
        }
    }
}

}  // namespace quill
