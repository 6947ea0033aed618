// Send-effect and mixer value texts, sidechain sources.
#include <fmt/format.h>

#include "params/value_tables.hpp"
#include "params/value_text.hpp"

namespace quill {
namespace {

// Attack 0.03 .. 30: the short times with two decimals, the long ones without.
// A value outside the table (above or below) reads 0.00.
std::string attack_text(int v) {
    if (v < 0 || v >= static_cast<int>(COMP_ATTACK_TIMES.size())) return "0.00";
    const double t = COMP_ATTACK_TIMES[static_cast<std::size_t>(v)];
    // The switch at index 3 fits the table, whose entries are whole from there on: 2 reads 0.30
    // and 3 reads 1.
    return v >= 3 ? fmt::format("{:.0f}", t) : fmt::format("{:.2f}", t);
}

// Release 0.1 .. 2.0, then the two automatic modes A1 and A2.
std::string release_text(int v) {
    if (v == 6) return "A1";
    if (v == 7) return "A2";
    if (v < 0 || v >= 8) return "0.0";
    // The checks above leave 0..5, exactly the six table entries; 6 and 7 have to be caught first,
    // as the table has no times for them.
    return fmt::format("{:.1f}", static_cast<double>(COMP_RELEASE_TIMES[static_cast<std::size_t>(v)]));
}

// Outside the eight steps it reads 0.00, which no real ratio gives; 0 reads 1.50.
std::string ratio_text(int v) {
    if (v < 0 || v >= static_cast<int>(COMP_RATIOS.size())) return "0.00";
    return fmt::format("{:.2f}", static_cast<double>(COMP_RATIOS[static_cast<std::size_t>(v)]));
}

// Makeup gain 0..127 spans 0..24 dB.
std::string makeup_text(int v) {
    const int c = v < 0 ? 0 : (v > 127 ? 127 : v);
    // The division is done in float, as an integer one would give 0 below 127; 64 reads 12.1 and
    // 127 reads 24.0.
    const float db = static_cast<float>(c) / 127.0f * 24.0f;
    return fmt::format("{:.1f}", static_cast<double>(db));
}

}  // namespace

// The row supplies only the kind; values are not limited to a range here, each helper handles its
// own ends.
std::string send_value_text(const SendDef& row, std::int16_t value) {
    const int v = value;
    switch (row.fmt) {
        case SendFmt::Switch: return v == 0 ? "OFF" : "ON";
        case SendFmt::SignedValue: return fmt::format("{:+d}", v);
        case SendFmt::AttackTime: return attack_text(v);
        case SendFmt::ReleaseTime: return release_text(v);
        case SendFmt::MakeupGain: return makeup_text(v);
        case SendFmt::CompRatio: return ratio_text(v);
        case SendFmt::SidechainSource: return sidechain_source_text(value);
        case SendFmt::Plain:
        case SendFmt::Mask: break;
    }
    // Plain and Mask leave the switch to end here, so a mask shows as one decimal number.
    return fmt::format("{}", v);
}

std::string sidechain_source_text(std::int16_t value) {
    const int v = value;
    switch (v) {
        case 0: return "CMIX";
        case 1: return "NCMP";
        case 2: return "MAIN";
        case 19: return "IN LR";
        case 20: return "IN L";
        case 21: return "IN R";
        // Tracks sit between the fixed sources: 3..18 read TRK1..TRK16.
        default: return fmt::format("TRK{}", v - 2);
    }
}

// Replaces the two short names 0 and 1 with longer ones; the rest is shared, so 2 reads MAIN in
// both.
std::string comp_source_text(std::int16_t v) {
    if (v == 0) return "COMP MIX";
    if (v == 1) return "NOT COMP";
    return sidechain_source_text(v);
}

}  // namespace quill
