// The knob grid of the main screen: eight cells (A-D on top, E-H below), each
// a picture of the parameter's value chosen by its display kind and the
// parameter's name under it, on a lit plate when the value is a held trig's
// lock.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/param_ids.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/main_screen.hpp"
#include "ui/screens/pixel_art.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

// The columns lie 27 apart, so the 25-pixel label plates leave two free columns between
// neighbours.
constexpr std::array<int, 4> CELL_X{31, 58, 85, 112};

struct Cell {
    int x;      // centre column
    int y;      // value top row
    int label;  // label row
};

// Knobs 0 to 3 take the top row and 4 to 7 the bottom one: knob 5 gets column 58, value row 41 and
// label row 59.
constexpr Cell cell(std::size_t i) noexcept {
    return i < 4 ? Cell{CELL_X[i % 4], 13, 32} : Cell{CELL_X[i % 4], 41, 59};
}

// The names of the project's sample slots (empty for an empty slot), made
// once a frame and only when a knob shows a sample slot.
class SampleNames {
public:
    // Keeps a reference, so the project must outlive this object.
    explicit SampleNames(const Project& project) : project_(project) {}

    // The first call builds the list and later ones return it as it is. The span points into
    // names_, so it holds only while this object lives.
    std::span<const std::string> get() {
        if (!built_) {
            names_.reserve(project_.samples.size());
            // An empty slot still adds an entry, so that an index into the names stays the slot's
            // index.
            for (const auto& ref : project_.samples) names_.push_back(ref ? ref->name : std::string());
            built_ = true;
        }
        return names_;
    }

private:
    const Project& project_;
    std::vector<std::string> names_;
    bool built_ = false;
};

// What a cell shows for the value.
enum class Widget { Text, Fader, Dial, NoteBox, SampleTag, Switch, EnvIcon, NegatedCondition };

// A held page turns numbers, samples, switches and envelope modes into plain text; notes and
// conditions are drawn the same either way.
Widget widget_for(int id, ParamFmt fmt, std::int16_t v, bool held, std::string_view text) noexcept {
    switch (fmt) {
        case ParamFmt::Number:
            if (held) return Widget::Text;
            if (id == pid::VEL || id == pid::LEV || id == pid::VOL) return Widget::Fader;
            if (id == pid::BARS || id == pid::SLICE_LEN || id == pid::GRID) return Widget::Text;
            return Widget::Dial;
        case ParamFmt::Note: return Widget::NoteBox;
        // Value 0 goes to text because draw_sample_tag subtracts 1 to get its slot.
        case ParamFmt::Sample: return v >= 1 && !held ? Widget::SampleTag : Widget::Text;
        case ParamFmt::OnOff: return held ? Widget::Text : Widget::Switch;
        case ParamFmt::EnvMode: return held ? Widget::Text : Widget::EnvIcon;
        // A text blanked by the blink has no '!' and falls to Text, so draw_negated_condition
        // never gets an empty string.
        case ParamFmt::Condition: return text.starts_with('!') ? Widget::NegatedCondition : Widget::Text;
        default: return Widget::Text;
    }
}

std::string_view trim_blanks(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void draw_text_widget(OledBuffer& buf, const Cell& c, std::string_view text) {
    if (text_width(FONT_SMALL, text) < 26) {
        Oled::text_centered(buf, c.x, c.y + 6, FONT_SMALL, text, 25, 1);
        return;
    }
    // A text too wide for one line breaks at its first blank, or after the first_chars prefix of 6
    // when it has none. "LONG NAME" would give LONG over NAME, and trimming drops the blank that
    // the cut leaves before NAME.
    const std::size_t blank = text.find(' ');
    const std::size_t cut = blank != std::string_view::npos ? blank : first_chars(text, 6).size();
    Oled::text_centered(buf, c.x, c.y + 3, FONT_SMALL, trim_blanks(text.substr(0, cut)), 25, 1);
    Oled::text_centered(buf, c.x, c.y + 10, FONT_SMALL, trim_blanks(text.substr(cut)), 25, 1);
}

void draw_fader(OledBuffer& buf, const Cell& c, float f) {
    Oled::rect(buf, c.x - 4, c.y, 9, 17, 1);
    // The bar has 13 rows at most, which leaves a dark row inside the frame at both ends. It grows
    // upward from row c.y + 14: f = 0.5 gives 6.5, rounded to 7, so rows c.y + 8 to c.y + 14.
    const std::int32_t n = nearest(static_cast<double>(f) * 13.0);
    if (n > 0) Oled::fill_rect(buf, c.x - 2, c.y + 15 - n, 5, n, 1);
}

void draw_dial(OledBuffer& buf, const Cell& c, float f) {
    Oled::circle(buf, c.x, c.y + 8, 7, 1);
    // The hand sweeps 270 degrees with 0.5 pointing straight up. Sine gives the column and minus
    // cosine the row, as rows count downward: f = 1 is 135 degrees and ends 4 columns right of the
    // centre and 4 rows below it.
    const double a = (static_cast<double>(f) * 270.0 - 135.0) * std::numbers::pi / 180.0;
    draw_line(buf, c.x, c.y + 8, c.x + nearest(5.0 * std::sin(a)), c.y + 8 - nearest(5.0 * std::cos(a)), 1);
}

// The note's text stands over its raw value in brackets.
void draw_note_box(OledBuffer& buf, const Cell& c, std::int16_t v, std::string_view text) {
    Oled::rect(buf, c.x - 11, c.y, 23, 17, 1);
    Oled::text_centered(buf, c.x, c.y + 3, FONT_SMALL, text, 21, 1);
    Oled::text_centered(buf, c.x, c.y + 10, FONT_SMALL, ShortText("({})", v), 21, 1);
}

void draw_sample_tag(OledBuffer& buf, const Cell& c, std::int16_t v) {
    // Banks hold 127 slots each: value 127 is A 127 and value 128 is B 1. The letter stops at H
    // for higher slots, while the number goes on wrapping.
    const int slot = v - 1;
    const char bank = static_cast<char>('A' + std::min(slot / 127, 7));
    Oled::rect(buf, c.x - 12, c.y + 2, 25, 13, 1);
    Oled::fill_rect(buf, c.x - 11, c.y + 3, 8, 11, 1);
    Oled::text_centered(buf, c.x - 7, c.y + 6, FONT_SMALL, std::string_view(&bank, 1), 7, 0);
    Oled::text_centered(buf, c.x + 4, c.y + 6, FONT_SMALL, ShortText("{}", slot % 127 + 1), 16, 1);
}

void draw_switch(OledBuffer& buf, const Cell& c, bool on) {
    if (on) {
        Oled::fill_round_rect(buf, c.x - 9, c.y + 3, 18, 10, 1);
        // The knob is cut dark out of the lit body when on, and drawn lit inside an empty frame
        // when off.
        draw_spans(buf, SWITCH_KNOB_ON, c.x, c.y, 0);
    } else {
        Oled::rect(buf, c.x - 9, c.y + 3, 18, 10, 1);
        draw_spans(buf, SWITCH_KNOB_OFF, c.x, c.y, 1);
    }
}

void draw_env_icon(OledBuffer& buf, const Cell& c, bool adsr) {
    Oled::rect(buf, c.x - 8, c.y, 17, 17, 1);
    if (adsr)
        draw_polyline(buf, ENV_ICON_ADSR, c.x, c.y, 1);
    else
        draw_polyline(buf, ENV_ICON_AHD, c.x, c.y, 1);
}

// A bar over the text stands in for the leading '!'. The text must not be empty, since substr(1)
// throws on an empty one and this file compiles it as an ordinary call.
void draw_negated_condition(OledBuffer& buf, const Cell& c, std::string_view text) {
    const std::string_view rest = text.substr(1);
    Oled::text_centered(buf, c.x, c.y + 6, FONT_SMALL, rest, 25, 1);
    // The bar takes the measured width of the text without its '!', so it spans just what is
    // negated.
    const std::int32_t w = text_width(FONT_SMALL, rest);
    Oled::fill_rect(buf, c.x - w / 2, c.y + 4, w, 1, 1);
}

// The knob's name: SLEW for a knob whose parameter follows a WAVE of 6 (the
// LFOs' SPH), else the table's name.
std::string_view knob_label(const Track& track, int id) noexcept {
    // The id is tested against 33 before the value is read, so an id of 0, whose index wraps,
    // never reaches the array. With id 38, values[37] equal to 6 gives SLEW.
    const std::size_t before = static_cast<std::size_t>(id) - 1;
    if (id >= 33 && id % 8 == 6 && before < track.values.size() && track.values[before] == 6) return "SLEW";
    // Relies on the caller having found a definition for this id; draw_knob_grid skips knobs
    // without one.
    return param_def(id)->name;
}

// A lock fills the plate first and then writes the name dark on it.
void draw_label(OledBuffer& buf, const Cell& c, std::string_view name, bool is_lock) {
    if (is_lock) Oled::fill_rect(buf, c.x - 12, c.label - 1, 25, 7, 1);
    Oled::text_centered(buf, c.x, c.label, FONT_SMALL, name, 25, is_lock ? 0 : 1);
}

}  // namespace

void draw_knob_grid(const MainFrame& f, bool picture, OledBuffer& buf) {
    const App& app = f.app;
    const KnobMap knobs = app.page_knob_values();
    const PendingConfirm& pending = app.pending_confirm;
    // Shared by the eight cells, so several sample knobs build the names once.
    SampleNames sample_names(app.project);
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const Cell c = cell(i);
        // The picture covers the top four cells only. Their values are left out, but their names
        // are still drawn.
        const bool under_picture = i < 4 && picture;
        const ParamDef* def = knobs[i] ? param_def(*knobs[i]) : nullptr;
        // A knob with no parameter, or with an id the table lacks, gets a dotted box and no name.
        if (!def) {
            if (!under_picture) Oled::dotted_rect(buf, c.x - 7, c.y + 1, 15, 15);
            continue;
        }
        const int id = *knobs[i];
        const EffectiveParam ep = app.effective_param(id);
        // The names are asked for only by a sample parameter, which keeps other pages from
        // building the list.
        std::string text = param_value_text(id, ep.value, def->fmt == ParamFmt::Sample
                                                               ? sample_names.get()
                                                               : std::span<const std::string>());
        // While this track's parameter waits for confirmation, its text is blank in phase 1 and
        // shown otherwise, which makes it blink.
        if (pending.active && pending.track == app.active_track() && pending.param == static_cast<std::uint64_t>(id) &&
            f.phase == 1)
            text.clear();
        // No fraction counts as 0. The fader's 13 rows and the dial's 270 degrees both rely on the
        // range 0 to 1.
        const float frac = clamp_nan(app.knob_fraction(static_cast<std::uint8_t>(i)).value_or(0.0f), 0.0f, 1.0f);
        if (!under_picture) {
            switch (widget_for(id, def->fmt, ep.value, f.page_held, text)) {
                case Widget::Text: draw_text_widget(buf, c, text); break;
                case Widget::Fader: draw_fader(buf, c, frac); break;
                case Widget::Dial: draw_dial(buf, c, frac); break;
                case Widget::NoteBox: draw_note_box(buf, c, ep.value, text); break;
                case Widget::SampleTag: draw_sample_tag(buf, c, ep.value); break;
                case Widget::Switch: draw_switch(buf, c, ep.value != 0); break;
                case Widget::EnvIcon: draw_env_icon(buf, c, ep.value != 0); break;
                case Widget::NegatedCondition: draw_negated_condition(buf, c, text); break;
            }
        }
        draw_label(buf, c, knob_label(f.track, id), ep.is_lock);
    }
}

}  // namespace quill
