// One MIDI message of up to three bytes packed into 32 bits: byte 0 (least
// significant) holds the length 1..3, bytes 1..3 the message bytes, status
// first; unused bytes are 0. The engine's MIDI ring carries these.
#pragma once

#include <cstdint>

namespace quill {

struct PackedMidi {
    std::uint32_t bits = 0;

    static constexpr PackedMidi one(std::uint8_t status) noexcept {
        return PackedMidi{1u | (std::uint32_t{status} << 8)};
    }
    static constexpr PackedMidi two(std::uint8_t status, std::uint8_t d1) noexcept {
        return PackedMidi{2u | (std::uint32_t{status} << 8) | (std::uint32_t{d1} << 16)};
    }
    static constexpr PackedMidi three(std::uint8_t status, std::uint8_t d1,
                                      std::uint8_t d2) noexcept {
        return PackedMidi{3u | (std::uint32_t{status} << 8) | (std::uint32_t{d1} << 16) |
                          (std::uint32_t{d2} << 24)};
    }

    constexpr std::uint8_t length() const noexcept { return bits & 0xFF; }
    // Message byte i (0 = status).
    constexpr std::uint8_t byte(unsigned i) const noexcept {
        return static_cast<std::uint8_t>(bits >> (8 * (i + 1)));
    }

    friend constexpr bool operator==(PackedMidi, PackedMidi) = default;
};

inline constexpr std::uint8_t MIDI_SYSEX = 0xF0;  // starts a System Exclusive message
inline constexpr std::uint8_t MIDI_SYSEX_END = 0xF7;
inline constexpr std::uint8_t MIDI_CLOCK = 0xF8;
inline constexpr std::uint8_t MIDI_START = 0xFA;
inline constexpr std::uint8_t MIDI_CONTINUE = 0xFB;
inline constexpr std::uint8_t MIDI_STOP = 0xFC;

}  // namespace quill
