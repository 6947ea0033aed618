/*
 * Builds new patterns by copying one pattern and overwriting either its kit half or its sequence
 * half from another; neither source is changed. The two merges do the field work, and the two
 * clearing methods call with_sequence_of with a default pattern on one side.
 */
#include "model/pattern.hpp"

#include <algorithm>

#include "params/fx_defs.hpp"

namespace quill {

std::vector<std::int16_t> default_fx_values() {
    const auto fx = default_fx();
    return {fx.begin(), fx.end()};
}

}  // namespace quill

namespace quill {

Pattern Pattern::with_kit_of(const Pattern& other) const {
    Pattern out = *this;
    // Tracks that `other` lacks keep their own sound, and its surplus tracks are ignored.
    const std::size_t n = std::min(out.tracks.size(), other.tracks.size());
    for (std::size_t i = 0; i < n; ++i) {
        Track& t = out.tracks[i];
        const Track& o = other.tracks[i];
        t.name = o.name;
        t.machine = o.machine;
        t.values = o.values;
        t.level = o.level;
        t.slices = o.slices;
    }
    out.fx = other.fx;
    out.kit_slot = other.kit_slot;
    return out;
}

Pattern Pattern::with_sequence_of(const Pattern& other) const {
    Pattern out = *this;
    const std::size_t n = std::min(out.tracks.size(), other.tracks.size());
    for (std::size_t i = 0; i < n; ++i) {
        out.tracks[i].steps = other.tracks[i].steps;
        out.tracks[i].muted = other.tracks[i].muted;
    }
    out.length = other.length;
    out.kb = other.kb;
    out.quant = other.quant;
    out.euc = other.euc;
    out.setup = other.setup;
    out.bpm = other.bpm;
    out.swing = other.swing;
    return out;
}

Pattern Pattern::sequence_only() const {
    // Starts from the default pattern, so the kit half is already default and the name has to be
    // carried over.
    Pattern out = Pattern{}.with_sequence_of(*this);
    out.name = name;
    return out;
}

Pattern Pattern::kit_only() const {
    // Starts from this pattern, so its kit half stays and the default one overwrites the sequence.
    Pattern out = with_sequence_of(Pattern{});
    out.name = name;
    return out;
}

}  // namespace quill
