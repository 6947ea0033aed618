// RECORDER: the two input meters with their peak hold, the seven recorder
// settings, the REC NOW! prompt with its YES key cap and the ARM switch.
// TRIM: the last take's waveform with the kept range inverted.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/engine_shared.hpp"
#include "engine/record_buffer.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "sample/column_peak_memo.hpp"
#include "sample/recorder_setup.hpp"
#include "sample/view_geometry.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

// The input level as the meters take it: NaN counts as 0.
float clean_level(float v) noexcept { return std::isnan(v) ? 0.0f : v; }

// 0..60 pixels of bar for a level.
int meter_pixels(float v) noexcept {
    // Must come first: std::max and std::min as called below would both hand a NaN on. Otherwise
    // 0.5 gives 30 pixels, and anything above 1 gives 60.
    if (std::isnan(v)) return 0;
    return nearest(std::min(std::max(static_cast<double>(v), 0.0), 1.0) * 60.0);
}

// One reading of the engine's input state, taken once and then used for a whole pass. With open
// false the other fields keep their defaults of silence and not recording.
struct InputReading {
    std::array<float, 2> level{};
    bool recording = false;
    bool open = false;
};

InputReading read_input(const App& app) {
    InputReading r;
    if (!app.audio || !app.audio->shared) return r;
    const EngineShared& s = *app.audio->shared;
    r.open = true;
    // NaN is removed here because a comparison with NaN is false, which would upset the peak hold
    // in hold_input_peaks.
    r.level = {clean_level(load(s.input_level_l)), clean_level(load(s.input_level_r))};
    r.recording = load(s.recording) != 0;
    return r;
}

// The arrows pointing at the YES cap and the cap's dotted frame.
constexpr std::array<ScreenSpan, 6> REC_ARROWS{{
    {69, 30, 69, 34}, {70, 31, 70, 33}, {71, 32, 71, 32},  // pointing right
    {92, 30, 92, 34}, {91, 31, 91, 33}, {90, 32, 90, 32},  // pointing left
}};

// Draws dark on the lit plate that draw_recorder_screen has laid down. The bar is two rows high,
// and the held peak is a line four rows high that reaches one row past it on both sides.
void draw_meter(OledBuffer& buf, int row, int n, int held, bool ticks) {
    for (int x = 66; x < 66 + n; ++x) {
        Oled::set_pixel(buf, x, row, 0);
        Oled::set_pixel(buf, x, row + 1, 0);
    }
    // The bar ends at column 65 + n, so requiring n + 2 leaves at least one lit column between bar
    // and peak line. Any closer and the two would merge.
    if (ticks && held >= n + 2 && 65 + held <= 127) Oled::vline(buf, 65 + held, row - 1, 4, 0);
}

void draw_arm_switch(OledBuffer& buf, bool armed) {
    const int x0 = armed ? 114 : 106;
    const std::uint8_t knob = armed ? 0 : 1;
    if (armed) {
        Oled::fill_round_rect(buf, 104, 45, 18, 10, 1);
    } else {
        Oled::rect(buf, 104, 45, 18, 10, 1);
    }
    // A 6 x 6 knob without its corner pixels: short top and bottom rows and a full-width middle.
    // It covers columns 114 to 119 when armed and 106 to 111 when not.
    const std::array<ScreenSpan, 3> spans{{{x0 + 1, 47, x0 + 4, 47}, {x0 + 1, 52, x0 + 4, 52}, {x0, 48, x0 + 5, 51}}};
    draw_spans(buf, spans, 0, 0, knob);
}

// Swapping between an outlined and a filled key cap is what makes the prompt blink. The caller
// decides which one is due.
void draw_rec_now(OledBuffer& buf, bool cap_outlined) {
    Oled::text_centered(buf, 81, 19, FONT_SMALL, "REC NOW!", 32, 1);
    for (int x = 65; x <= 95; x += 2) Oled::set_pixel(buf, x, 16, 1);
    for (int y = 17; y <= 31; y += 2) {
        Oled::set_pixel(buf, 64, y, 1);
        Oled::set_pixel(buf, 97, y, 1);
    }
    // Only the ends of the bottom edge are dotted, because the YES cap spans columns 73 to 88 and
    // crosses row 32.
    for (const int x : {65, 67, 93, 95}) Oled::set_pixel(buf, x, 32, 1);
    draw_spans(buf, REC_ARROWS, 0, 0, 1);
    if (cap_outlined) {
        Oled::rect(buf, 73, 26, 16, 13, 1);
        Oled::text_centered(buf, 81, 30, FONT_SMALL, "YES", 14, 1);
    } else {
        Oled::fill_round_rect(buf, 73, 26, 16, 13, 1);
        Oled::text_centered(buf, 81, 30, FONT_SMALL, "YES", 14, 0);
    }
}

}  // namespace

// Updates the peaks that draw_recorder_screen shows. It is separate from the drawing because the
// draw functions take the app as const, so the held peaks change only when this is called.
void hold_input_peaks(App& app) {
    if (app.screen != Screen::Sampling) return;
    const InputReading in = read_input(app);
    // Without an engine the old peaks are left alone. They aren't shown then either, as the meter
    // draws its peak line only when the input is open.
    if (!in.open) return;
    const SteadyTime now = app.now();
    for (std::size_t i = 0; i < 2; ++i) {
        // Binds by reference, so the assignments below write straight into the app's stored peaks.
        auto& [held, taken] = app.input_peak_hold[i];
        // An equal or louder level renews both value and time. After more than a second without
        // one, the current level takes over even if lower: a peak of 0.8 over an input of 0.3
        // stays for a second and then drops to 0.3.
        if (in.level[i] >= held || now - taken > std::chrono::seconds(1)) {
            held = in.level[i];
            taken = now;
        }
    }
}

// Reads the input once and uses it for the meters and the prompt alike, so that both show the same
// moment. The held peaks come from the app, where hold_input_peaks left them.
void draw_recorder_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    const InputReading in = read_input(app);
    const RecorderSetup& r = app.recorder;

    Oled::text(buf, 0, 0, FONT_MEDIUM, "RECORDER", 1);
    Oled::fill_round_rect(buf, 64, 0, 64, 10, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        const int n = meter_pixels(in.level[i]);
        const int held = meter_pixels(app.input_peak_hold[i].first);
        draw_meter(buf, i == 0 ? 2 : 6, n, held, in.open);
    }

    const auto value = [&buf](int x, int y, std::string_view text) {
        Oled::text_centered(buf, x, y, FONT_SMALL, text, 30, 1);
    };
    value(16, 20, record_source_label(r.source));
    static constexpr std::array<std::array<std::string_view, 2>, 4> CHANNELS{
        {{"STEREO", "L R"}, {"MONO", "L"}, {"MONO", "R"}, {"MONO", "L+R"}}};
    // Channel settings above 3 are shown as the last entry, which keeps the index inside the
    // table.
    const auto& chan = CHANNELS[std::min<std::uint64_t>(r.channels, 3)];
    value(48, 17, chan[0]);
    value(48, 23, chan[1]);
    value(112, 20, ShortText("{}", r.threshold));
    value(16, 44, r.monitor == 0 ? "PRE" : "POST");
    value(16, 50, "MIX");
    // The text depends on the tempo in force as well as on the setup, so it is worked out afresh
    // on every draw.
    const auto [length, seconds] =
        record_length_text(r, app.project.tempo_in_force(), static_cast<double>(RECORD_SECONDS_MAX));
    value(48, 44, length);
    value(48, 50, seconds);
    value(81, 47, r.start_mode == 0 ? "PLAY" : "THRES");

    value(16, 32, "SRC");
    value(48, 32, "CHAN");
    value(112, 32, "THRES");
    value(16, 59, "MON");
    value(48, 59, "R.LEN");
    value(81, 59, "R.STRT");
    value(112, 59, "ARM");
    Oled::set_pixel(buf, 96, 61, 1);
    Oled::set_pixel(buf, 98, 61, 1);

    draw_arm_switch(buf, r.armed);
    // The cap changes every 250 ms while recording: 300 ms falls in the odd phase and gives the
    // outline, 600 ms in an even one and gives the filled cap. When not recording it stays filled.
    draw_rec_now(buf, in.open && in.recording && (clock.blink_ms / 250) % 2 == 1);
}

// ---------------------------------------------------------------- TRIM

namespace {

// The block peaks of the take (made with it, or here once for a take that came
// without them) and, per channel, the column peaks of the last view drawn.
struct TrimPeaks {
    std::shared_ptr<const TakePeaks> blocks;
    // Each channel has its own memo, since a stereo view draws both channels in every frame.
    std::array<ColumnPeakMemo, 2> columns;
};

// The same values as SamplerView::column_peaks.
std::span<const float> memo_peaks(const SamplerView& view, int channel) {
    // Kept between calls, so redrawing an unchanged take needn't rebuild its block peaks. Being
    // per thread, it needs no lock.
    thread_local TrimPeaks memo;
    // Peaks are used only if they belong to this very take. The view's own come first, then those
    // remembered from an earlier call, and only when neither fits are they computed. The null
    // tests must stay ahead of the calls to of().
    if (view.peaks && view.peaks->of(view.take)) {
        memo.blocks = view.peaks;
    } else if (!memo.blocks || !memo.blocks->of(view.take)) {
        memo.blocks = take_peaks(view.take);
    }
    const std::vector<float>& blocks = channel == 0 ? memo.blocks->left : memo.blocks->right;
    // Built from the same inputs as the geometry in draw_trim_screen, which places the range
    // markers. If the two differed, the markers would drift from the waveform.
    const ViewGeometry g = view_geometry(view.frames(), SamplerView::COLUMNS, view.zoom);
    return memo.columns[static_cast<std::size_t>(channel)].peaks(view.take, channel, blocks,
                                                                 limit_centre(view.centre, view.frames(), g), g,
                                                                 SamplerView::COLUMNS, view.amp_zoom, false);
}

// The column of a frame in the view: saturated, NaN 0, any negative -1.
std::int32_t marker_column(double frame, double left, double width) noexcept {
    // For a view starting at frame 0 and 1000 frames wide, frame 500 gives 62.5 and so column 62.
    const std::int32_t c = sat_cast<std::int32_t>(std::floor((frame - left) / width * 125.0));
    return c < 0 ? -1 : c;
}

void draw_trim_hints(OledBuffer& buf) {
    Oled::fill_round_rect(buf, 0, 0, 97, 9, 1);
    Oled::text(buf, 3, 2, FONT_SMALL, "Y:SAVE", 0);
    Oled::text(buf, 30, 2, FONT_SMALL, "FN+N:DEL", 0);
    // The drawn text's return value places the symbol after it, so the symbol follows if the
    // text's width changes.
    const int e = Oled::text(buf, 66, 2, FONT_SMALL, "FN+Y:", 0);
    // The trim symbol: two brackets around a column.
    const std::array<ScreenPoint, 16> symbol{{
        {4, 2}, {6, 2},
        {2, 3}, {3, 3}, {4, 3}, {7, 3},
        {2, 4}, {3, 4}, {4, 4}, {7, 4},
        {2, 5}, {3, 5}, {4, 5}, {7, 5},
        {4, 6}, {6, 6},
    }};
    draw_points(buf, symbol, e, 0, 0);
}

// The lowest bit of the mode picks one of two pictures, and any mode from 2 up adds the line
// beneath. Mode 3 is thus the second picture, underlined.
void draw_preview_icon(OledBuffer& buf, std::uint64_t mode) {
    if ((mode & 1) == 0) {
        Oled::vline(buf, 104, 1, 7, 1);
        Oled::fill_rect(buf, 105, 4, 9, 1, 1);
        Oled::vline(buf, 112, 2, 5, 1);
        Oled::vline(buf, 113, 3, 3, 1);
        Oled::vline(buf, 115, 1, 7, 1);
        Oled::vline(buf, 116, 1, 7, 1);
    } else {
        Oled::fill_rect(buf, 106, 2, 10, 1, 1);
        Oled::fill_rect(buf, 106, 6, 10, 1, 1);
        Oled::vline(buf, 105, 3, 3, 1);
        Oled::vline(buf, 116, 3, 3, 1);
        Oled::vline(buf, 114, 1, 3, 1);
        Oled::set_pixel(buf, 115, 2, 1);
    }
    if (mode >= 2) Oled::fill_rect(buf, 104, 8, 13, 1, 1);
}

// Draws one channel into the band of h rows that starts at y0. Columns from s to e come out dark
// and rely on the lit box that draw_trim_screen fills first; the others are lit.
void draw_channel(OledBuffer& buf, std::span<const float> peaks, int y0, int h, int s, int e) {
    // The centre of the band in pixel rows. For y0 13 and h 42 it is 33.5, between the two middle
    // rows, so the wave is symmetric for an even height too.
    const double mid = y0 + h / 2.0 - 0.5;
    const std::size_t n = std::min<std::size_t>(peaks.size(), SamplerView::COLUMNS);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<int>(i) + 2;
        if (x > 127) break;
        // The least half height of 0.5 keeps silence visible as a thin line. With h 42 and a peak
        // of 0.5, a is 10.5 and the line runs from row 23 to 44.
        const double a = std::max(static_cast<double>(fmin_nan(peaks[i], 1.0f)) * h / 2.0, 0.5);
        // Together with the limit on bottom, this holds the wave within its band, so the two
        // stereo channels can't overlap.
        const int top = std::max(nearest(mid - a), y0);
        const int bottom = std::min(nearest(mid + a), y0 + h - 1);
        const int ii = static_cast<int>(i);
        const std::uint8_t c = ii < s || ii > e ? 1 : 0;
        Oled::vline(buf, x, top, std::max(bottom - top + 1, 1), c);
    }
}

void draw_trim_labels(OledBuffer& buf) {
    Oled::text_centered(buf, 48, 59, FONT_SMALL, "ZOOM", 30, 1);
    Oled::text_centered(buf, 81, 59, FONT_SMALL, "POS", 30, 1);
    int w = 0;
    // Measures the word from its glyphs, so that each label can be centred together with the arrow
    // beside it, one pointing right and the other left.
    for (const char32_t c : {U'T', U'R', U'I', U'M'}) w += glyph_for(c).width();
    const int hw = (w + 7) / 2;
    Oled::vline(buf, 16 - hw, 59, 5, 1);
    Oled::vline(buf, 17 - hw, 60, 3, 1);
    Oled::set_pixel(buf, 18 - hw, 61, 1);
    Oled::text(buf, 20 - hw, 59, FONT_SMALL, "TRIM", 1);
    // The right arrow is placed from where the text ended, whereas the left one is placed from the
    // measured width.
    const int e = Oled::text(buf, 112 - hw, 59, FONT_SMALL, "TRIM", 1);
    Oled::set_pixel(buf, e + 1, 61, 1);
    Oled::vline(buf, e + 2, 60, 3, 1);
    Oled::vline(buf, e + 3, 59, 5, 1);
}

}  // namespace

// Places the kept range first, fills it with light, then draws the waveform over it. Without a
// sampler view nothing is drawn.
void draw_trim_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    if (!app.sampler_view) return;
    const SamplerView& v = *app.sampler_view;
    draw_trim_hints(buf);
    draw_preview_icon(buf, v.preview_mode);
    Oled::rect(buf, 1, 12, 127, 44, 1);

    const std::uint64_t len = v.frames();
    const ViewGeometry g = view_geometry(len, SamplerView::COLUMNS, v.zoom);
    // The centre is limited before the half width is taken off, just as in memo_peaks, so that
    // left is the frame at the edge of the view actually shown.
    const double left = limit_centre(v.centre, len, g) - g.half;
    const double width = 2.0 * g.half;
    // Column 125 is one past the last, so a start to the right of the view stays recognisable. A
    // start to the left arrives as -1.
    const std::int32_t s = std::min(marker_column(static_cast<double>(v.start), left, width), 125);
    // The end is exclusive, so the marker stands on the frame before it. Raising it to at least 1
    // keeps the unsigned subtraction from wrapping when end is 0.
    const std::int32_t e =
        std::min(marker_column(static_cast<double>(std::max<std::uint64_t>(v.end, 1) - 1), left, width), 124);
    // Skips the box when the kept range lies wholly to the left of the view (e is -1) or wholly to
    // the right (s is 125).
    if (e >= 0 && s < 125) {
        const int from = std::max(s, 0);
        // Reaches one row above and below the frame, on rows 11 and 56, so the kept range stands
        // out from the frame's lines. With s at -1 and e at 40 it covers columns 2 to 42.
        Oled::fill_round_rect(buf, from + 2, 11, e - from + 1, 46, 1);
    }

    // The two stereo bands of 21 rows, 13 to 33 and 34 to 54, together fill the same 42 rows that
    // a mono take has to itself.
    if (v.stereo) {
        draw_channel(buf, memo_peaks(v, 0), 13, 21, s, e);
        draw_channel(buf, memo_peaks(v, 1), 34, 21, s, e);
    } else {
        draw_channel(buf, memo_peaks(v, 0), 13, 42, s, e);
    }
    draw_trim_labels(buf);
}

}  // namespace quill
