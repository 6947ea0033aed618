/*
 * Frames a payload as a SysEx message and reads it back. Parsing runs the type check, which runs
 * the header check, so fixed offsets are read only after the length is known to suffice.
 */
#include "audio/midi/midi_sysex_dump.hpp"

#include <algorithm>
#include <array>

#include "engine/packed_midi.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

constexpr std::array<std::uint8_t, 5> HEADER{MIDI_SYSEX, 0x7D, 0x51, 0x4C, 0x32};
// Header, type, two index bytes and the final F7.
constexpr std::size_t FRAME_BYTES = 9;

}  // namespace

std::vector<std::uint8_t> build_sysex_dump(std::uint8_t type, std::uint32_t index,
                                           std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> message(HEADER.begin(), HEADER.end());
    // Three payload bytes reserve 9 + 6 = 15, the exact final size.
    message.reserve(FRAME_BYTES + 2 * payload.size());
    message.push_back(type);
    // Index 300 goes out as 2 and 44; the masks keep both below 0x80, as SysEx data must be.
    message.push_back(static_cast<std::uint8_t>((index >> 7) & 0x7F));
    message.push_back(static_cast<std::uint8_t>(index & 0x7F));
    for (const std::uint8_t b : payload) {
        message.push_back(b >> 4);
        message.push_back(b & 0x0F);
    }
    message.push_back(MIDI_SYSEX_END);
    return message;
}

bool has_sysex_dump_header(std::span<const std::uint8_t> message) {
    // The size test comes first, so std::equal cannot read past a shorter message.
    return message.size() >= HEADER.size() && std::equal(HEADER.begin(), HEADER.end(), message.begin());
}

std::optional<std::uint8_t> sysex_dump_type(std::span<const std::uint8_t> message) {
    if (message.size() < FRAME_BYTES) return std::nullopt;
    if (!has_sysex_dump_header(message)) return std::nullopt;
    if (message.back() != MIDI_SYSEX_END) return std::nullopt;
    return message[5];
}

std::optional<SysexDump> parse_sysex_dump(std::span<const std::uint8_t> message) {
    if (!sysex_dump_type(message)) return std::nullopt;
    SysexDump dump;
    dump.type = message[5];
    dump.index = std::uint32_t{message[6]} * 128 + message[7];
    // A 15-byte message leaves 6 nibbles; the 9-byte minimum keeps this subtraction from wrapping.
    const auto nibbles = message.subspan(8, message.size() - FRAME_BYTES);
    dump.text.reserve(nibbles.size() / 2);
    for (std::size_t i = 0; i + 1 < nibbles.size(); i += 2)
        dump.text.push_back(static_cast<char>((nibbles[i] << 4) | (nibbles[i + 1] & 0x0F)));
    // Checked once joined, since one character may span several bytes.
    if (!valid_utf8(dump.text)) return std::nullopt;
    return dump;
}

}  // namespace quill
