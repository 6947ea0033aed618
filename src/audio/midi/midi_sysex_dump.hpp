// The program's SysEx dump: one project, pattern or preset as one System
// Exclusive message.
//
//   F0 7D 51 4C 32 type index-hi index-lo nibbles... F7
//
// 7D is the identifier for non-commercial use, 51 4C 32 the letters "QL2".
// The index is 14 bits wide; every payload byte travels as two bytes, its
// high nibble first. The payload is the compact JSON text of the item.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill {

enum class SysexDumpType : std::uint8_t { Project = 1, Pattern = 2, Preset = 3 };

struct SysexDump {
    std::uint32_t index = 0;
    std::uint8_t type = 0;
    std::string text;

    bool operator==(const SysexDump&) const = default;
};

// The message for `payload`: 9 + 2 × payload bytes long. The type byte is
// written as given; the index is cut to its low 14 bits.
// Thread: any
std::vector<std::uint8_t> build_sysex_dump(std::uint8_t type, std::uint32_t index,
                                           std::span<const std::uint8_t> payload);

// The dump carried by a received message, or nothing when the message is too
// short, has another header, lacks the final F7 or its payload is not UTF-8.
// A last nibble without a partner is dropped.
// Thread: any
std::optional<SysexDump> parse_sysex_dump(std::span<const std::uint8_t> message);

// Whether a message begins with the program's dump header (F0 7D 51 4C 32):
// one that parse_sysex_dump then does not take is a dump that came damaged.
// Thread: any
bool has_sysex_dump_header(std::span<const std::uint8_t> message);

// The type byte of a message that parse_sysex_dump may take for a dump (its
// frame is right), without reading the payload.
// Thread: any
std::optional<std::uint8_t> sysex_dump_type(std::span<const std::uint8_t> message);

}  // namespace quill
