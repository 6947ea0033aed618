// Presets (one track sound) and kits (16 track sounds plus the fx values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/sample_ref.hpp"
#include "params/machine.hpp"

namespace quill {

struct Project;
struct Track;
struct Lock;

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

    // A copy brought to the current model: values filled to PARAM_COUNT with the
    // defaults of the missing ids, LFO destinations renumbered from `version`,
    // version set to current.
    Preset upgraded() const;

    // The library list's tag column: the first two tags, each cut to its first
    // four characters (code points), joined by a space.
    std::string tags_text() const;

    // A preset of working track `track`: its machine, values and slices, and the
    // sample of its SAMP slot when that slot holds one. `track` must be valid.
    static Preset from_track(const Project& project, std::size_t track, std::string name);

    // The compact JSON record: the payload of a preset SysEx dump.
    std::string to_json_compact() const;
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

    // The kit of the project's working tracks, sample slots and fx.
    static Kit from_project(const Project& project, std::string name);

    // One preset per kit track, in order, with the kit's version.
    std::vector<Preset> track_presets() const;
};

// One KitTrack per track: its sound and the sample of its SAMP slot. Every track
// needs at least SAMP + 1 values (normalisation guarantees PARAM_COUNT).
std::vector<KitTrack> kit_tracks(const std::vector<Track>& tracks,
                                 const std::vector<std::optional<SampleRef>>& samples);

// The locks with which a preset trig plays the preset's sound: every sound
// parameter (ids 4..195 except 78..87) in increasing order, SAMP set to
// `sample_slot`, ids the preset lacks at their defaults.
std::vector<Lock> preset_sound_locks(const Preset& preset, std::int16_t sample_slot);

// The SampleRef held by sample slot `samp` (1-based), if any.
std::optional<SampleRef> sample_in_slot(const std::vector<std::optional<SampleRef>>& samples,
                                        std::int64_t samp);

}  // namespace quill
