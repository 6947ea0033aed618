// Decoding of the trig-condition value (parameter COND).
#pragma once

#include <cstdint>

namespace quill {

enum class TrigCondKind : std::uint8_t { None, Pre, Nei, First, Last, Ratio };

struct TrigCondition {
    TrigCondKind kind = TrigCondKind::None;
    bool negated = false;
    std::uint8_t a = 0;  // Ratio: the pass, 1..b
    std::uint8_t b = 0;  // Ratio: the cycle length, 2..8

    friend constexpr bool operator==(const TrigCondition&, const TrigCondition&) = default;
};

inline constexpr int TRIG_CONDITION_MAX = 78;

// Values <= 0 are no condition; values above 78 decode as 78. Odd values are the
// plain conditions, each followed by its negated form.
constexpr TrigCondition decode_trig_condition(int v) noexcept {
    if (v <= 0) return {};
    const int m = v < TRIG_CONDITION_MAX ? v : TRIG_CONDITION_MAX;
    TrigCondition c;
    c.negated = (m % 2) == 0;
    if (m <= 8) {
        constexpr TrigCondKind kinds[4] = {TrigCondKind::Pre, TrigCondKind::Nei, TrigCondKind::First,
                                           TrigCondKind::Last};
        c.kind = kinds[(m - 1) / 2];
        return c;
    }
    // Pairs a:b with b = 2..8 and a = 1..b, in that order.
    int i = (m - 9) / 2;
    c.kind = TrigCondKind::Ratio;
    for (int b = 2; b <= 8; ++b) {
        if (i < b) {
            c.a = static_cast<std::uint8_t>(i + 1);
            c.b = static_cast<std::uint8_t>(b);
            return c;
        }
        i -= b;
    }
    return c;  // not reached: m <= 78 gives i <= 34
}

}  // namespace quill
