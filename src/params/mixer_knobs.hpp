// The knobs of the MIXER screen's pages: each sets an fx value of the pattern,
// the level of a track, or nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quill {

struct FxKnob {
    enum class Kind : std::uint8_t { Fx, TrackLevel };
    Kind kind;
    std::uint8_t index;  // Fx: index into the pattern's fx values; TrackLevel: track 0..15

    friend constexpr bool operator==(const FxKnob&, const FxKnob&) = default;
};

using FxKnobMap = std::array<std::optional<FxKnob>, 8>;

// The knobs A-H of MIXER page `page` (0 compressor, 1-2 track levels, 3 effect
// returns, 4 and above the input). dual is true when fx 37 (DUAL) is on.
// The pattern volume (fx 35) and the routing sets (fx 53-55) lie on no page.
// Thread: any (lock-free)
constexpr FxKnobMap fx_page_knobs(std::size_t page, bool dual) noexcept {
    const auto fx = [](int i) { return std::optional<FxKnob>{FxKnob{FxKnob::Kind::Fx, static_cast<std::uint8_t>(i)}}; };
    const auto trk = [](int t) {
        return std::optional<FxKnob>{FxKnob{FxKnob::Kind::TrackLevel, static_cast<std::uint8_t>(t)}};
    };
    constexpr std::optional<FxKnob> none = std::nullopt;
    switch (page) {
        case 0: return {fx(27), fx(28), fx(29), fx(30), fx(31), fx(32), fx(33), fx(34)};
        case 1: return {trk(0), trk(1), trk(2), trk(3), trk(4), trk(5), trk(6), trk(7)};
        case 2: return {trk(8), trk(9), trk(10), trk(11), trk(12), trk(13), trk(14), trk(15)};
        case 3: return {fx(26), fx(8), fx(17), fx(36), none, none, none, none};
        case 4:
            if (!dual) return {fx(38), fx(39), fx(37), none, fx(40), fx(41), fx(42), none};
            return {fx(43), fx(44), fx(37), none, fx(45), fx(46), fx(47), none};
        default: return {fx(48), fx(49), fx(37), none, fx(50), fx(51), fx(52), none};
    }
}

}  // namespace quill
