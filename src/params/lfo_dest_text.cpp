// Page label and short name of an LFO destination.
#include <string_view>

#include "params/lfo_dests.hpp"
#include "params/value_text.hpp"

namespace quill {
namespace {

std::string_view dest_page_label(std::size_t row, const LfoDest& d) {
    switch (d.kind) {
        case LfoDestKind::None: return "";
        case LfoDestKind::LfoField: return row <= 7 ? "LFO1" : "LFO2";
        case LfoDestKind::SrcKnob: return "SRC";
        case LfoDestKind::FltrKnob: return "FLTR";
        case LfoDestKind::Param: break;
    }
    const unsigned a = d.a;
    if (a >= 25 && a <= 31) return "FX";
    if ((a >= 20 && a <= 24) || a == 57 || a == 58) return "AMP";
    if (a == 4 || a == 5 || a == 6 || a == 9) return "SRC";
    return "FLTR";  // filter, filter envelope and the MIDI machine's values
}

// The row's name without the page prefixes "F.", "L1 " and "L2 ".
std::string_view strip_page_prefix(std::string_view name) {
    for (std::string_view prefix : {"F.", "L1 ", "L2 "})
        while (name.starts_with(prefix)) name.remove_prefix(prefix.size());
    return name;
}

}  // namespace

LfoDestText lfo_dest_text(std::int16_t dest) {
    if (dest >= static_cast<int>(LFO_DEST_COUNT)) return {"", "?"};
    if (dest <= 0) return {"", "NONE"};
    const auto row = static_cast<std::size_t>(dest);
    const LfoDest& d = LFO_DESTS[row];
    return {std::string(dest_page_label(row, d)), std::string(strip_page_prefix(d.name))};
}

}  // namespace quill
