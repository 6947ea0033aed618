// Track parameter texts, note lengths and micro timing.
#include "params/value_text.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "params/lfo_dests.hpp"
#include "params/param_defs.hpp"
#include "params/trig_condition.hpp"
#include "params/value_tables.hpp"
#include "util/num.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace {

// The entry of table t at v limited to the table's index range.
template <std::size_t N>
std::string clamped_name(const std::array<std::string_view, N>& t, int v) {
    // Limiting comes before the cast, so a negative value shows the first name and a large one the
    // last.
    return std::string(t[static_cast<std::size_t>(clamp_int(v, 0, static_cast<int>(N) - 1))]);
}

std::string note_text(int v) {
    // The remainder picks the name and the quotient the octave: 61 gives 1 and 5, so C#5.
    return fmt::format("{}{}", NOTE_NAMES[static_cast<std::size_t>(euclid_mod(v, 12))], floor_div(v, 12));
}

std::string sample_text(int v, std::span<const std::string> names) {
    if (v <= 0) return "OFF";
    const auto slot = static_cast<std::size_t>(v);
    // Slots count from 1, so a slot equal to the size is still the last name. With zero and below
    // already gone, slot - 1 cannot wrap.
    if (slot > names.size()) return "---";
    return utf8_prefix(names[slot - 1], 8);
}

std::string pan_text(int v) {
    if (v == 0) return "C";
    // The letter carries the side, so the sign is dropped: -20 reads L20.
    return v < 0 ? fmt::format("L{}", -v) : fmt::format("R{}", v);
}

// 0..11 are the multipliers 1..2048, 12..23 the same behind a dot (.1 .. .2K).
std::string lfo_mult_text(int v) {
    const int c = clamp_int(v, 0, 23);
    // Both halves share the exponents 0..11; 23 becomes 11, so x is 2048 and the text .2K.
    const int e = v >= 12 ? c - 12 : c;
    const int x = 1 << e;
    // Only 1024 and 2048 get here as thousands, so the division leaves no remainder.
    const std::string num = x >= 1024 ? fmt::format("{}K", x / 1024) : fmt::format("{}", x);
    return v > 11 ? fmt::format(".{}", num) : num;
}

std::string lfo_dest_value_text(int v) {
    // Unlike clamped_name, a value past the end is not shown as the last entry, which would pass
    // for a real destination.
    if (v >= static_cast<int>(LFO_DEST_COUNT)) return "?";
    return LFO_DESTS[static_cast<std::size_t>(v < 0 ? 0 : v)].name;
}

std::string condition_text(int v) {
    const TrigCondition c = decode_trig_condition(v);
    std::string body;
    switch (c.kind) {
        case TrigCondKind::None: return "---";
        case TrigCondKind::Pre: body = "PRE"; break;
        case TrigCondKind::Nei: body = "NEI"; break;
        case TrigCondKind::First: body = "1ST"; break;
        case TrigCondKind::Last: body = "LST"; break;
        case TrigCondKind::Ratio: body = fmt::format("{}:{}", c.a, c.b); break;
    }
    // None has returned by now, so the mark goes only before a real condition: 9 reads 1:2 and 10
    // reads !1:2.
    return c.negated ? "!" + body : body;
}

std::string choice_text(const ParamDef& def, int v) {
    // A negative value becomes 0 before the cast; an empty choices span makes every value read as
    // a question mark.
    const auto i = static_cast<std::size_t>(v < 0 ? 0 : v);
    return i < def.choices.size() ? std::string(def.choices[i]) : std::string("?");
}

}  // namespace

// sample_names is read for the Sample kind only. The other kinds need just the id's row and the
// value.
std::string param_value_text(int id, std::int16_t value, std::span<const std::string> sample_names) {
    const ParamDef* def = param_def(id);
    const int v = value;
    // An id without a row still gets a text, the plain number, so callers need not check ids
    // first.
    if (def == nullptr) return fmt::format("{}", v);
    switch (def->fmt) {
        case ParamFmt::Number: return fmt::format("{}", v);
        case ParamFmt::Signed: return fmt::format("{:+d}", v);
        case ParamFmt::Note: return note_text(v);
        case ParamFmt::NoteLength: return note_len_text(value);
        case ParamFmt::Percent: return fmt::format("{}%", v);
        case ParamFmt::PlayMode: return clamped_name(PLAY_MODE_NAMES, v);
        case ParamFmt::Sample: return sample_text(v, sample_names);
        case ParamFmt::Model: return clamped_name(SYNTH_MODEL_NAMES, v);
        case ParamFmt::Hold: return v > 126 ? std::string("NOTE") : fmt::format("{}", v);
        case ParamFmt::Pan: return pan_text(v);
        case ParamFmt::PrePost: return v == 0 ? "PRE" : "POST";
        case ParamFmt::LfoMult: return lfo_mult_text(v);
        case ParamFmt::LfoDest: return lfo_dest_value_text(v);
        case ParamFmt::LfoWave: return clamped_name(LFO_WAVE_NAMES, v);
        case ParamFmt::LfoMode: return clamped_name(LFO_MODE_NAMES, v);
        case ParamFmt::Depth: return fmt::format("{:.2f}", static_cast<double>(v));
        case ParamFmt::OnOff: return v == 0 ? "OFF" : "ON";
        case ParamFmt::EnvMode: return v == 0 ? "AHD" : "ADSR";
        case ParamFmt::FilterMachine: return clamped_name(FILTER_MACHINE_NAMES, v);
        case ParamFmt::FilterType: return v == 0 ? "LP" : "HP";
        case ParamFmt::FillMode: {
            static constexpr std::array<std::string_view, 3> kFill{"---", "ON", "OFF"};
            return clamped_name(kFill, v);
        }
        case ParamFmt::Condition: return condition_text(v);
        case ParamFmt::RetrigRate:
            return fmt::format("1/{}", RETRIG_RATES[static_cast<std::size_t>(clamp_int(v, 0, 16))]);
        case ParamFmt::SliceNote: return v <= 0 ? std::string("NOTE") : fmt::format("{}", v);
        case ParamFmt::Segment: return clamped_name(SEGMENT_NAMES, v);
        case ParamFmt::Choice: return choice_text(*def, v);
        // Compares with the row's min instead of a fixed -1, so PB reads OFF at -65 but -1 as a
        // number.
        case ParamFmt::MidiValue: return v <= def->min ? std::string("OFF") : fmt::format("{}", v);
        case ParamFmt::Channel: return v <= 0 ? std::string("OFF") : fmt::format("{}", v);
    }
    // Each case returns, so this is reached only by a kind without a case, which then shows as a
    // number.
    return fmt::format("{}", v);
}

std::string note_len_text(std::int16_t v) {
    const int n = clamp_int(static_cast<int>(v), 0, 21);
    // These indices hold 1, 2, 4, 8 and 16 sixteenths, hence the note fractions. INF must be
    // caught here, before the number formatting below.
    switch (n) {
        case 6: return "1/16";
        case 8: return "1/8";
        case 10: return "1/4";
        case 12: return "1/2";
        case 14: return "1";
        case 21: return "INF";
        default: break;
    }
    // The shortest text that reads back as the same float: 0.1875, 3, 128.
    char buf[32];
    // to_chars writes no terminating zero, so the length comes from the returned end pointer.
    // Index 1 reads 0.1875st.
    const auto res = std::to_chars(buf, buf + sizeof buf, NOTE_LENGTHS[static_cast<std::size_t>(n)]);
    return fmt::format("{}st", std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// Shows the offset as a reduced fraction of 384, with its sign. The value is widened to int first,
// so -128 can be negated.
std::string micro_text(std::int8_t micro) {
    const int v = micro;
    if (v == 0) return "0";
    int num = std::abs(v);  // 1..128
    int den = 384;          // 3 * 2^7
    // 384 holds seven factors of two, so at most seven halvings keep den whole: 128 / 384 becomes
    // 1 / 3.
    for (int i = 0; i < 7 && num % 2 == 0; ++i) {
        num /= 2;
        den /= 2;
    }
    // One division is enough, since 384 holds a single factor of three: 24 is 3 / 48 after the
    // loop and reads +1/16, and 9 reads +3/128.
    if (num % 3 == 0) {
        num /= 3;
        den /= 3;
    }
    return fmt::format("{}{}/{}", v > 0 ? '+' : '-', num, den);
}

}  // namespace quill
