// Presets (one track sound) and kits (16 track sounds plus the fx values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/sample_ref.hpp"
#include "params/machine.hpp"

namespace quill {

// The current model version; older values are renumbered on load.
inline constexpr std::uint32_t MODEL_VERSION = 3;

struct Preset {
    std::string name;
    std::uint32_t version = MODEL_VERSION;
    Machine machine = Machine::Oneshot;
    std::vector<std::int16_t> values;   // by parameter id; may be short in old presets
    std::optional<SampleRef> sample;
    std::vector<std::string> tags;
    std::vector<Slice> slices;
    bool protected_ = false;            // key "protected": cannot be overwritten

    bool operator==(const Preset&) const = default;
};

struct KitTrack {
    std::string name;
    Machine machine = Machine::Oneshot;
    std::vector<std::int16_t> values;
    std::int16_t level = 100;
    std::optional<SampleRef> sample;    // the sample of the track's SAMP slot
    std::vector<Slice> slices;

    bool operator==(const KitTrack&) const = default;
};

struct Kit {
    std::string name;
    std::uint32_t version = MODEL_VERSION;
    std::vector<KitTrack> tracks;
    std::vector<std::int16_t> fx;
    bool protected_ = false;            // key "protected"

    bool operator==(const Kit&) const = default;
};

}  // namespace quill
