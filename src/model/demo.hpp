// The demo kit: 16 named tracks playing samples of the factory library.
#pragma once

#include <array>
#include <atomic>
#include <string_view>
#include <vector>

#include "model/sample_ref.hpp"
#include "params/counts.hpp"

namespace quill {

struct DemoKitRow {
    std::string_view name;  // track name
    std::string_view path;  // sample path inside the factory library, no extension
};

inline constexpr std::array<DemoKitRow, TRACK_COUNT> DEMO_KIT{{
    {"KICK", "drums/kicks/round-kick"},
    {"SNARE", "drums/snares/tight-snare"},
    {"TOM", "drums/toms/low-tom"},
    {"CLAP", "drums/claps/wide-clap"},
    {"PERC", "drums/percussion/wood-block"},
    {"HAT 1", "drums/hats/closed-hat"},
    {"HAT 2", "drums/hats/open-hat"},
    {"CYMBAL", "drums/cymbals/ride-cymbal"},
    {"BASS", "tonal/bass/sub-bass"},
    {"LEAD", "tonal/leads/saw-lead"},
    {"CHORD", "tonal/chords/minor-chord"},
    {"GHOST", "drums/snares/ghost-snare"},
    {"SWEEP", "fx/sweeps/rising-sweep"},
    {"SHAKER", "drums/percussion/shaker"},
    {"ZAP", "fx/zaps/laser-zap"},
    {"NOISE", "fx/noise/noise-burst"},
}};

// The 16 references of the demo kit in DEMO_KIT order: path "factory:" + the row's
// path, name the part of the path after its last "/".
std::vector<SampleRef> demo_kit_sample_refs();

}  // namespace quill
