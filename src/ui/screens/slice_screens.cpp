// The sample machines' slice screens: ALLOCATE SLICE, the SLICE menu and the
// CREATE SLICE GRID pop-up (both over the main screen), and the slice editor.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "sample/column_peak_memo.hpp"
#include "sample/view_geometry.hpp"
#include "ui/app/app.hpp"
#include "ui/menu/screen_parts.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "util/num.hpp"

namespace quill {

// Draws the choices for making slice locks or a slice grid, and the editor for one slice of the
// active track. The menu and the grid pop-up first paint the main screen and then clear a box over
// it. The editor picks a slice, works out the window of frames in view, lights the slice's columns
// and draws both channels over them in reverse, with the markers last. The peak memo in
// slice_peaks is the one thing kept from frame to frame.
void draw_allocate_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const std::uint64_t cursor = app.preset_kit_cursor;
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, "ALLOCATE SLICE", 124, 0);
    // A cursor above 1 highlights neither line, since each line tests for its own number.
    if (cursor == 0) Oled::fill_rect(buf, 4, 15, 120, 7, 1);
    Oled::text(buf, 8, 16, FONT_SMALL, "CREATE LINEAR LOCKS", cursor == 0 ? 0 : 1);
    if (cursor == 1) Oled::fill_rect(buf, 4, 24, 120, 7, 1);
    Oled::text(buf, 8, 25, FONT_SMALL, "CREATE RANDOM LOCKS", cursor == 1 ? 0 : 1);
    Oled::text_centered(buf, 64, 52, FONT_SMALL, "YES:CREATE  NO:EXIT", 124, 1);
}

void draw_slice_menu_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    draw_main_screen(app, clock, buf);
    // The main screen is already in the buffer, so the box must be cleared before its frame and
    // text are drawn or the old pixels would show between the letters.
    Oled::fill_rect(buf, 22, 11, 86, 42, 0);
    Oled::rect(buf, 22, 11, 86, 42, 1);
    constexpr std::array<const char*, 4> labels{"EDIT SLICE POINTS", "CREATE SLICE GRID", "CREATE LINEAR LOCKS",
                                                "CREATE RANDOM LOCKS"};
    for (int i = 0; i < 4; ++i) {
        const int y = 14 + 9 * i;
        // The comparison is made in 64 bits, so a cursor past 3 selects no line rather than
        // wrapping onto one.
        const bool selected = app.preset_kit_cursor == static_cast<std::uint64_t>(i);
        if (selected) Oled::fill_rect(buf, 25, y, 80, 8, 1);
        Oled::text_centered(buf, 65, y + 1, FONT_SMALL, labels[static_cast<std::size_t>(i)], 78, selected ? 0 : 1);
    }
}

void draw_slice_grid_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    draw_main_screen(app, clock, buf);
    Oled::fill_rect(buf, 4, 10, 120, 48, 0);
    Oled::rect(buf, 4, 10, 120, 48, 1);
    Oled::fill_round_rect(buf, 4, 10, 120, 9, 1);
    Oled::text_centered(buf, 64, 12, FONT_SMALL, "CREATE SLICE GRID", 116, 0);
    // The question takes the place of the settings: its text uses the same area, so the function
    // returns before drawing them.
    if (app.slice_grid_confirm) {
        Oled::text_centered(buf, 64, 27, FONT_SMALL, "THE OLD SLICES WILL", 116, 1);
        Oled::text_centered(buf, 64, 34, FONT_SMALL, "BE REPLACED", 116, 1);
        Oled::text_centered(buf, 64, 48, FONT_SMALL, "YES:OK  NO:CANCEL", 116, 1);
        return;
    }
    Oled::text_centered(buf, 26, 24, FONT_TALL, ShortText("{}", app.slice_grid_count), 30, 1);
    Oled::text_centered(buf, 26, 36, FONT_SMALL, "SLICES", 36, 1);
    Oled::text_centered(buf, 100, 24, FONT_TALL, app.slice_grid_transient ? "ON" : "OFF", 30, 1);
    Oled::text_centered(buf, 100, 36, FONT_SMALL, "TRANSIENT", 40, 1);
    Oled::text_centered(buf, 64, 48, FONT_SMALL, "YES:CREATE  NO:EXIT", 114, 1);
}

namespace {

// The LINKED icon: two arrows that touch a joining bar when linked, and stand
// apart without it otherwise.
void draw_linked_icon(OledBuffer& buf, bool linked) {
    // Linked, the left arrow moves 2 pixels right and its flat side reaches x 14, the right arrow
    // stays with its flat side at 17, and the bar fills 15 and 16. Unlinked, the flat sides stand
    // at 12 and 19 with a gap between them.
    const int a = linked ? 2 : 0;
    const int b = linked ? 0 : 2;
    constexpr std::array<ScreenPoint, 9> left{{
        {12, 10}, {11, 11}, {12, 11}, {10, 12}, {11, 12}, {12, 12}, {11, 13}, {12, 13}, {12, 14},
    }};
    constexpr std::array<ScreenPoint, 9> right{{
        {17, 10}, {17, 11}, {18, 11}, {17, 12}, {18, 12}, {19, 12}, {17, 13}, {18, 13}, {17, 14},
    }};
    draw_points(buf, left, a, 0, 1);
    draw_points(buf, right, b, 0, 1);
    if (linked) {
        Oled::set_pixel(buf, 15, 12, 1);
        Oled::set_pixel(buf, 16, 12, 1);
    }
}

// The column of a frame position in the view, saturated to 32 bits.
std::int32_t view_column(double position, double left, double span) {
    // Rounding down matters at the left edge: a position half a column before the view gives -1,
    // where truncation would give column 0 and draw it as visible. The span must not be 0.
    return sat_cast<std::int32_t>(std::floor((position - left) / span * SliceView::COLUMNS));
}

// One channel's waveform in its band: lit outside the slice, dark inside it.
void draw_slice_waveform(OledBuffer& buf, std::span<const float> peaks, int y, int cs, int ce) {
    constexpr int H = 18;
    const float half = H / 2.0f;
    // The half pixel puts the middle between two rows. With y = 19 it is 27.5, so silence lights
    // rows 27 and 28 and a full peak fills rows 19 to 36, the whole band.
    const float mid = static_cast<float>(y) + half - 0.5f;
    for (int k = 0; k < SliceView::COLUMNS && k < static_cast<int>(peaks.size()); ++k) {
        // Peaks above 1 are cut to the band, and the minimum of half a pixel keeps a line visible
        // through silence.
        const float a = fmax_nan(fmin_nan(peaks[static_cast<std::size_t>(k)], 1.0f) * half, 0.5f);
        const int top = std::max(y, static_cast<int>(sat_cast<std::int32_t>(std::round(mid - a))));
        const int bottom = std::min(y + H - 1, static_cast<int>(sat_cast<std::int32_t>(std::round(mid + a))));
        const int length = std::max(1, bottom - top + 1);
        // Column 0 of the view is drawn at x 1. Inside the slice the background is already lit, so
        // the bar has to be dark to be seen.
        Oled::vline(buf, k + 1, top, length, (k < cs || k > ce) ? 1 : 0);
    }
}

// The column peaks of the view, as TrimView::column_peaks gives them. Reading
// them from a long sample touches a quarter of a million frames scattered over
// it, so the columns of the last view drawn are kept: a still view reads
// nothing and a scrolled one only the columns that came into view.
std::array<std::span<const float>, 2> slice_peaks(const SharedSample& sample, const SliceView& view) {
    // Each channel has its own memo, so drawing the right one does not replace the columns kept
    // for the left. Being thread_local, the memos need no lock. The result holds spans and not
    // owned data, so use it before the next call on the same thread.
    thread_local std::array<ColumnPeakMemo, 2> memo;
    const std::uint64_t n = sample->left.size();
    const ViewGeometry g = view_geometry(n, SliceView::COLUMNS, view.zoom);
    const double centre = limit_centre(view.centre, n, g);
    std::array<std::span<const float>, 2> peaks;
    for (int ch = 0; ch < 2; ++ch) {
        peaks[static_cast<std::size_t>(ch)] = memo[static_cast<std::size_t>(ch)].peaks(
            sample, ch, {}, centre, g, SliceView::COLUMNS, view.amp_zoom, true);
    }
    return peaks;
}

}  // namespace

void draw_slice_edit_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const Track& track = app.project.tracks[app.active_track()];
    const SharedSample sample = app.active_track_sample();
    // Both tests protect the code below: the sample is dereferenced, and count - 1 would wrap
    // around for an empty slice list.
    if (!sample || track.slices.empty()) {
        Oled::text_centered(buf, 64, 28, FONT_SMALL, "NO SAMPLE", 120, 1);
        return;
    }
    const SliceView& view = app.slice_view;
    const std::size_t count = track.slices.size();
    // A cursor left past the end, for example after the list became shorter, shows the last slice.
    const std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(view.cursor, count - 1));
    const Slice& slice = track.slices[i];
    const std::uint64_t n = sample->left.size();
    const double rate = app.sample_rate == 0 ? 1.0 : static_cast<double>(app.sample_rate);

    // Top line: slice number, its length and the position moved last.
    const std::int32_t x1 = Oled::text(buf, 1, 1, FONT_SMALL, ShortText("< SLICE {:02}/{:02} >", i + 1, count), 1);
    // The frames are unsigned, so an end at or before the start has to count as 0; a plain
    // subtraction would wrap to a huge length.
    const std::uint32_t frames = slice.end > slice.start ? slice.end - slice.start : 0;
    const float seconds = static_cast<float>(static_cast<double>(frames) / rate);
    Oled::text(buf, x1 + 7, 1, FONT_SMALL, ShortText("{:.2f}\u02e2", seconds), 1);
    const ShortText position("{}", view.position);
    Oled::text(buf, 127 - text_width(FONT_SMALL, position), 1, FONT_SMALL, position, 1);

    draw_linked_icon(buf, view.linked);
    Oled::text_centered(buf, 48, 10, FONT_SMALL, "---", 30, 1);
    Oled::text_centered(buf, 81, 10, FONT_SMALL, "---", 30, 1);
    Oled::text_centered(buf, 112, 10, FONT_SMALL, "LOOP", 30, 1);

    // The view window and the slice's columns in it.
    const double nd = static_cast<double>(n);
    // The window is the sample length divided by 2 to the power of the zoom, but no fewer frames
    // than columns and no more than the sample has. With 96000 frames and zoom 3 it holds 12000,
    // so h is 6000. The outer minimum of 1 keeps the span above 0 for an empty sample, which
    // view_column divides by.
    const double h = 0.5 * fmax_nan(1.0, fmin_nan(nd, fmax_nan(nd / std::exp2(view.zoom), double{SliceView::COLUMNS})));
    // The centre stays far enough from both ends for the window to fit: in the same example a
    // centre of 2000 becomes 6000 and left becomes 0. The inner maximum keeps the upper limit from
    // falling below the lower one.
    const double c = clamp_nan(view.centre, h, fmax_nan(nd - h, h));
    const double left = c - h;
    const double span = 2 * h;
    // The end is exclusive, so the last frame is end - 1, with 0 handled apart because it would
    // wrap. An empty slice at 400 gives max(400, 399) = 400 and still covers one column.
    const std::uint32_t last = std::max(slice.start, slice.end == 0 ? 0u : slice.end - 1);
    const std::int32_t cs = view_column(slice.start, left, span);
    const std::int32_t ce = view_column(last, left, span);
    // The slice may begin or end outside the view, so only the overlapping columns are lit, and
    // nothing when it lies wholly to one side.
    if (cs < SliceView::COLUMNS && ce >= 0) {
        const int x0 = std::max(cs, 0);
        Oled::fill_rect(buf, x0 + 1, 18, std::min(ce, SliceView::COLUMNS - 1) - x0 + 1, 39, 1);
    }

    const auto peaks = slice_peaks(sample, view);
    // The waveforms come after the lit band because they cut dark bars into it. They take the
    // unclamped cs and ce, which serve only for comparisons there.
    draw_slice_waveform(buf, peaks[0], 19, cs, ce);
    draw_slice_waveform(buf, peaks[1], 38, cs, ce);

    const ZoomView zoom_view{nd, view.centre, static_cast<double>(view.zoom), SliceView::COLUMNS, 1, 18, 39};
    // The markers follow the waveforms so that the bars do not paint over them.
    zoom_marker(buf, zoom_view, slice.start, 1);
    zoom_marker(buf, zoom_view, slice.loop, 0);
    zoom_marker(buf, zoom_view, slice.end, -1);

    Oled::text_centered(buf, 16, 59, FONT_SMALL, "START", 30, 1);
    Oled::text_centered(buf, 48, 59, FONT_SMALL, "ZOOM", 30, 1);
    Oled::text_centered(buf, 81, 59, FONT_SMALL, "POS", 30, 1);
    Oled::text_centered(buf, 112, 59, FONT_SMALL, "END", 30, 1);
}

}  // namespace quill
