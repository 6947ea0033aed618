// One stored pattern, and the merges of kit data and sequence data.
//
// Kit data: per track name, machine, values, level and slices; per pattern fx and
// kit slot. Sequence data: per track steps and mute; per pattern length, kb, quant,
// euc, setup, bpm and swing. The pattern name belongs to neither.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pattern_setup.hpp"
#include "model/track.hpp"
#include "params/counts.hpp"
#include "util/result.hpp"

namespace quill {

// The FX_COUNT default fx values as a list.
std::vector<std::int16_t> default_fx_values();

// A default-constructed Pattern is the default pattern: tracks "T1".."T16", length
// 16, default fx, zero keyboard setup and quantize, default generators and page
// setup, no name, kit slot, tempo or swing.
struct Pattern {
    std::vector<Track> tracks = default_tracks(TRACK_COUNT);
    std::uint64_t length = 16;                   // 1..128
    KbSetup kb;
    std::vector<std::int16_t> fx = default_fx_values();  // FX_COUNT values
    Quant quant;
    EuclidArray euc{};
    Setup setup;
    std::string name;
    std::optional<std::uint16_t> kit_slot;       // bank * 128 + slot - 1
    std::optional<float> bpm;                    // own tempo, PATTERN tempo mode
    std::optional<std::int16_t> swing;           // own swing, PATTERN tempo mode

    bool operator==(const Pattern&) const = default;

    // A copy of this pattern with the kit data of `other` (tracks below the smaller
    // track count take other's sound; fx and kit slot are other's).
    Pattern with_kit_of(const Pattern& other) const;

    // A copy of this pattern with the sequence data of `other`.
    Pattern with_sequence_of(const Pattern& other) const;

    // This pattern's sequence on the default kit (clearing the kit data).
    Pattern sequence_only() const;

    // This pattern's kit with an empty default sequence (clearing the sequence data).
    Pattern kit_only() const;

    // The compact JSON record: the payload of a pattern SysEx dump.
    std::string to_json_compact() const;

    // Reads one pattern record (one JSON value, only white space around it); its
    // tracks hold exactly STEP_COUNT trigs, nothing else is completed or clamped.
    // Of its tracks and fx values at most TRACK_COUNT and FX_COUNT are kept (what
    // normalising the project it goes into keeps); the rest is read for errors.
    static Result<Pattern> from_json(std::string_view text);
};

}  // namespace quill
