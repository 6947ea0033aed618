// The pictures that take the top row of the knob grid: the track's sample
// with its play range, slice or grid marks and loop point on SRC page 2 of a
// sample machine, and the amplitude envelope on the AMP page.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "sample/picture_peaks.hpp"
#include "slices/slicing.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/main_screen.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

// Tied to the peak list on purpose: draw_waveform reads one peak per view column, so the two
// counts must stay equal.
constexpr int VIEW_COLUMNS = PICTURE_COLUMNS;  // screen columns 19..126
constexpr int VIEW_LEFT = 19;


// The view column of a fraction of the sample: 0..107.
int column_of(double fraction) noexcept {
    // A fraction of 0.5 gives column 54. A fraction of 1.0 would give 108, one past the view, and
    // is held at 107.
    return std::min(sat_cast<int>(std::floor(clamp_nan(fraction, 0.0, 1.0) * VIEW_COLUMNS)), VIEW_COLUMNS - 1);
}

// What the view marks on the sample, as fractions of its length.
struct SampleMarks {
    // The defaults mark the whole sample, which is what a machine without a case of its own in
    // draw_sample_view shows.
    double start = 0.0;
    // Exclusive. It may lie beyond 1 or at or before start; the drawing code limits the first and
    // treats the second as no range.
    double end = 1.0;
    std::optional<double> loop;
};

// Scales the peaks so that the loudest column fills the height. Columns within s_col to e_col are
// drawn dark, so the caller must have filled that range with light beforehand.
void draw_waveform(OledBuffer& buf, const SharedSample& s, int s_col, int e_col, bool range) {
    const PicturePeaks& peaks = picture_peaks(s);
    float loudest = 0.0f;
    for (const float p : peaks) loudest = std::max(loudest, p);
    // A nearly silent sample keeps its real scale. This avoids dividing by zero and stops faint
    // noise from being blown up to full height.
    const float scale = loudest > 0.0001f ? 1.0f / loudest : 1.0f;
    for (int c = 0; c < VIEW_COLUMNS; ++c) {
        const std::uint8_t colour = !range || c < s_col || c > e_col ? 1 : 0;
        const float level = fmin_nan(peaks[static_cast<std::size_t>(c)] * scale, 1.0f);
        // The height on each side of centre row 21. A level of 0.5 gives 3 and a line from row 18
        // to 24, while silence still leaves one pixel, so the centre line stays unbroken.
        const std::int32_t h = nearest(static_cast<double>(level) * 6.5);
        Oled::vline(buf, VIEW_LEFT + c, 21 - h, 2 * h + 1, colour);
    }
}

// Turns each machine's own play settings into fractions of the sample, then draws in layers: the
// lit range, the waveform over it, and the marks on top. Each later layer picks its colour by
// whether its column lies in the range.
void draw_sample_view(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    const auto param = [&app](int id) { return app.effective_param(id).value; };
    const std::int16_t v = param(pid::SAMP);
    // SAMP counts from 1, with 0 meaning none. A number past the loaded buffers is treated like an
    // empty slot.
    const SharedSample sample = v >= 1 && static_cast<std::size_t>(v) <= app.sample_buffers.size()
                                    ? app.sample_buffers[static_cast<std::size_t>(v) - 1]
                                    : nullptr;
    const std::uint64_t frames = sample ? sample->left.size() : 0;

    Oled::rect(buf, 18, 13, 110, 17, 1);
    // Leaving here also ensures that len, the divisor of the fractions below, is at least 2.
    if (!sample || frames < 2) {
        Oled::text_centered(buf, 73, 19, FONT_SMALL, "NO SAMPLE", 108, 1);
        return;
    }
    const double len = static_cast<double>(frames);

    SampleMarks marks;
    switch (f.track.machine) {
        case Machine::Slice: {
            // The slice range comes in frames and so is divided by the length, unlike the grid's
            // result below, which is already a fraction.
            const SliceRange r = slice_range(f.track.slices, param(pid::SLICE), param(pid::SLICE_LEN), param(pid::NOTE), frames);
            marks = {static_cast<double>(r.start) / len, static_cast<double>(r.end) / len,
                     static_cast<double>(r.loop) / len};
            break;
        }
        case Machine::Grid: {
            const auto [start, end] = grid_slice_fraction(param(pid::SLICE), param(pid::SLICE_LEN), param(pid::GRID), param(pid::NOTE));
            marks = {start, end, std::nullopt};
            break;
        }
        case Machine::Oneshot:
        case Machine::Repitch:
        case Machine::Stretch: {
            const double start = param(pid::STRT) / 127.0;
            const std::optional<double> loop =
                f.track.machine == Machine::Oneshot ? std::optional<double>(param(pid::LOOP) / 127.0) : std::nullopt;
            // The end can pass 1 when start and length are both large, and is cut to the view at
            // e_col. STRT 32 with SLEN 64 gives 0.252 to 0.756, which is columns 27 to 81.
            marks = {start, start + param(pid::SLEN) / 127.0, loop};
            break;
        }
        default: break;  // Werp: the whole sample
    }

    const int s_col = column_of(marks.start);
    // The end is exclusive, so an end of exactly 0.5 gives 54 - 1 = 53 and leaves column 54 out.
    // The lower limit s_col keeps a very short range at least one column wide.
    const int e_col = clamp_int(sat_cast<int>(std::ceil(marks.end * VIEW_COLUMNS)) - 1, s_col, VIEW_COLUMNS - 1);
    // An empty or reversed range inverts nothing, and the waveform and marks are then drawn lit
    // throughout.
    const bool range = marks.start < marks.end;
    if (range) Oled::fill_rect(buf, VIEW_LEFT + s_col, 14, e_col - s_col + 1, 15, 1);
    // The same rule as in draw_waveform, so that marks contrast with their background on either
    // side of the range's edges.
    const auto colour = [&](int c) -> std::uint8_t { return !range || c < s_col || c > e_col ? 1 : 0; };

    draw_waveform(buf, sample, s_col, e_col, range);

    const auto mark = [&](double fraction) {
        const int c = column_of(fraction);
        for (const int y : {14, 15, 27, 28}) Oled::set_pixel(buf, VIEW_LEFT + c, y, colour(c));
    };
    if (f.track.machine == Machine::Slice) {
        // A slice that starts at frame 0 gets no mark, as it would merely sit on the view's first
        // column.
        for (const Slice& s : f.track.slices)
            if (s.start != 0) mark(static_cast<double>(s.start) / len);
    } else if (f.track.machine == Machine::Grid) {
        // Draws the inner borders only: a grid of 4 marks columns 27, 54 and 81. The minimum of 1
        // makes a grid of 0 or less draw none.
        const int g = std::max<int>(param(pid::GRID), 1);
        for (int k = 1; k < g; ++k) mark(static_cast<double>(k) / g);
    }
    if (marks.loop) {
        const int c = column_of(*marks.loop);
        for (int y = 14; y <= 28; y += 2) Oled::set_pixel(buf, VIEW_LEFT + c, y, colour(c));
    }
}

// Builds the envelope as a chain of points from left to right, each x starting from the one
// before, and joins them. Both shapes share the first two points and the last one.
void draw_envelope(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    // Holding the values to 0..127 bounds px to 24 columns and sy to 14 rows, which keeps the
    // points inside the picture area.
    const auto clamped = [&app](int id) { return std::clamp<int>(app.effective_param(id).value, 0, 127); };
    const int a = clamped(20), d = clamped(22), s = clamped(57), r = clamped(58);
    // Read without the upper limit because 127 and above is a case of its own below. Negative
    // values are raised to 0 there.
    const int hold = app.effective_param(21).value;
    const bool adsr = app.effective_param(60).value == 1;
    const auto px = [](int z) { return z * 24 / 127; };
    const auto sy = [](int z) { return z * 14 / 127; };

    std::array<ScreenPoint, 6> pts{};
    std::size_t n = 0;
    pts[n++] = {19, 28};
    pts[n++] = {20 + px(a), 14};
    if (adsr) {
        pts[n++] = {pts[1].x + px(d) + 1, 28 - sy(s)};
        // Placed from the right edge, so the flat part takes whatever width is left. It starts at
        // column 97 at the earliest while the point before it reaches 69 at most, so the line
        // can't run backwards.
        pts[n++] = {121 - px(r), pts[2].y};
        pts[n++] = {122, 28};
    } else {
        const int hw = hold >= 127 ? 20 : px(std::max(hold, 0)) + 1;
        pts[n++] = {pts[1].x + hw, 14};
        pts[n++] = {pts[2].x + px(d) + 1, 28};
    }
    pts[n++] = {126, 28};
    draw_polyline(buf, std::span(pts.data(), n), 0, 0, 1);
    // Puts a 3 x 3 handle on each inner point. The first and last points, which only anchor the
    // baseline, get none.
    for (std::size_t i = 1; i + 1 < n; ++i) Oled::fill_rect(buf, pts[i].x - 1, pts[i].y - 1, 3, 3, 1);
}

}  // namespace

// The return value tells draw_knob_grid to leave out its top row's values. Holding the page key
// gives false, so the values come back for as long as it is held.
bool draw_page_picture(const MainFrame& f, OledBuffer& buf) {
    if (f.page_held) return false;
    const App& app = f.app;
    // Subpages count from 0, so 1 is the second page. The two machines named here get no sample
    // view.
    if (app.page == Page::Src && app.subpage == 1 && f.track.machine != Machine::Treska &&
        f.track.machine != Machine::Midi) {
        draw_sample_view(f, buf);
        return true;
    }
    if (app.page == Page::Amp) {
        draw_envelope(f, buf);
        return true;
    }
    return false;
}

}  // namespace quill
