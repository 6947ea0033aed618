// Small drawing routines that several screens share: the SETUP screen's
// bracketed names, a SONG EDIT cell and the slice editor's zoom marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oled/oled_buffer.hpp"
#include "ui/menu/text_list.hpp"

namespace quill {

// "(" + the n-th name fitted to 44 pixels + ")"; an n past the list gives "()".
std::string setup_name_text(TextList names, std::size_t n);

// One row of SONG EDIT: where its text line starts, whether it is the selected
// row, and the selected column (the App's song_column).
struct SongCellRow {
    int y = 0;
    bool selected = false;
    int song_column = 0;
};

// One cell of a SONG EDIT row: the text fitted to width at (x, row.y), lit, or
// dark on a lit block one pixel wider on each side when the row is selected and
// column is the selected column.
void song_cell(OledBuffer& buf, const SongCellRow& row, int column, int x, int width, std::string_view text);

// The slice editor's zoomed view of a sample.
struct ZoomView {
    double length = 0;  // sample length L in frames
    double centre = 0;  // the view's centre c in frames
    double zoom = 0;    // zoom exponent z: the view spans L / 2^z frames (at least a frame a column)
    int columns = 0;    // the view's width in columns
    int x0 = 0;         // the view's left column
    int top = 0;        // its top row
    int height = 0;     // its height in rows
};

// Marks a sample position in the view: a dotted line down the position's column
// and a small flag at its top pointing right (direction +1), left (-1) or
// nowhere (0). Every pixel is toggled, not set. A position outside the view
// draws nothing.
void zoom_marker(OledBuffer& buf, const ZoomView& view, double position, int direction);

// The column (0..columns - 1, or columns at the right end) of a position in the
// view, or -1 when it lies outside.
int zoom_column(const ZoomView& view, double position) noexcept;

}  // namespace quill
