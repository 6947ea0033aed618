/*
 * Formats bracketed names, draws song cells and places a marker in a zoomed sample view.
 * zoom_marker relies on zoom_column to turn a position into a column and draws nothing when that
 * returns -1.
 */
#include "ui/menu/screen_parts.hpp"

#include <cmath>
#include <cstdint>

#include "oled/clip.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "util/num.hpp"

namespace quill {

std::string setup_name_text(TextList names, std::size_t n) {
    std::string out = "(";
    if (n < names.size()) out += fit_prefix(FONT_SMALL, names[n], 44);
    out += ')';
    return out;
}

void song_cell(OledBuffer& buf, const SongCellRow& row, int column, int x, int width, std::string_view text) {
    const bool inverted = row.selected && column == row.song_column;
    if (inverted) Oled::fill_rect(buf, x - 1, row.y - 1, width + 2, 7, 1);
    Oled::text(buf, x, row.y, FONT_SMALL, fit_prefix(FONT_SMALL, text, width), inverted ? 0 : 1);
}

int zoom_column(const ZoomView& view, double position) noexcept {
    const double columns = view.columns;
    const double L = view.length;
    const double span = fmin_nan(fmax_nan(L / std::exp2(view.zoom), columns), L);
    const double half = fmax_nan(span, 1.0) / 2;
    // Keeps the view inside the sample: length 1000, zoom 2 and 100 columns give a span of 250, so
    // a centre of 0 becomes 125 and the view starts at frame 0. The floor of 1 on the span above
    // keeps hi - lo from being zero for an empty sample.
    const double c = clamp_nan(view.centre, half, fmax_nan(L - half, half));
    const double lo = c - half, hi = c + half;
    const double k = std::floor((position - lo) / (hi - lo) * columns);
    // NaN fails both tests too.
    if (!(k >= 0.0 && k <= columns)) return -1;
    return static_cast<int>(k);
}

void zoom_marker(OledBuffer& buf, const ZoomView& view, double position, int direction) {
    const int k = zoom_column(view, position);
    if (k < 0) return;
    const std::int64_t x = std::int64_t{view.x0} + k;
    const std::int64_t t = view.top;
    const std::int64_t d = direction;
    // The dotted line: only rows on the screen can change, so start at the first
    // of its rows at or below row 0.
    std::int64_t j = t < 0 ? (-t + 1) / 2 * 2 : 0;
    for (; j < view.height && t + j < OLED_HEIGHT; j += 2) oled_detail::toggle(buf, x, t + j);
    const std::int64_t flag[9][2] = {{d, 0},     {d, 1},     {2 * d, 1}, {d, 2}, {2 * d, 2},
                                     {3 * d, 2}, {d, 3},     {2 * d, 3}, {d, 4}};
    for (const auto& [dx, dy] : flag) oled_detail::toggle(buf, x + dx, t + dy);
}

}  // namespace quill
