// What one control of the MIDI control map reaches on a track: a parameter, a knob
// of the SRC or FLTR page (whose parameter depends on the machine), the level or
// the mute.
#pragma once

#include <cstdint>

namespace quill {

enum class MidiTargetKind : std::uint8_t {
    Param = 0,     // value: the parameter id
    SrcKnob = 1,   // value: knob 0-7 (A-H) of the first SRC sub-page
    FltrKnob = 2,  // value: knob 0-7 of the first FLTR sub-page
    Level = 3,     // value unused (0)
    Mute = 4,      // value unused (0)
};

struct MidiTarget {
    MidiTargetKind kind = MidiTargetKind::Param;
    std::uint8_t value = 0;

    static constexpr MidiTarget param(int id) noexcept {
        return {MidiTargetKind::Param, static_cast<std::uint8_t>(id)};
    }
    static constexpr MidiTarget src_knob(int knob) noexcept {
        return {MidiTargetKind::SrcKnob, static_cast<std::uint8_t>(knob)};
    }
    static constexpr MidiTarget fltr_knob(int knob) noexcept {
        return {MidiTargetKind::FltrKnob, static_cast<std::uint8_t>(knob)};
    }
    static constexpr MidiTarget level() noexcept { return {MidiTargetKind::Level, 0}; }
    static constexpr MidiTarget mute() noexcept { return {MidiTargetKind::Mute, 0}; }

    friend constexpr bool operator==(MidiTarget, MidiTarget) = default;
};

// An NRPN number: the values sent with CC 99 (MSB) and CC 98 (LSB).
struct Nrpn {
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;

    friend constexpr bool operator==(Nrpn, Nrpn) = default;
};

}  // namespace quill
