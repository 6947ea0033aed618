/*
 * Shifts stored LFO destination numbers to the current numbering, in plain value lists, in the
 * locks of a track's steps and in presets. All paths end in upgrade_lfo_dest.
 */
#include "model/upgrade.hpp"

#include "model/preset.hpp"
#include "model/track.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

constexpr std::uint8_t LFO_DEST_IDS[] = {pid::LFO1_DEST, pid::LFO2_DEST, pid::LFO3_DEST};

bool is_lfo_dest(std::uint8_t id) noexcept {
    for (auto d : LFO_DEST_IDS)
        if (d == id) return true;
    return false;
}

}  // namespace

// The steps run oldest first, each working on the previous result: 28 from version 1 becomes 30,
// then 40, while 28 from version 2 becomes 38. Values below 25 stay.
std::int16_t upgrade_lfo_dest(std::int16_t v, std::uint32_t version) noexcept {
    if (version >= MODEL_VERSION) return v;
    std::int32_t w = v;
    // Versions 0 and 1 lacked two destinations that version 2 inserted at 28.
    if (version < 2 && w >= 28) w += 2;
    // Version 3 inserted ten destinations at 25.
    if (w >= 25) w += 10;
    return narrow_clamp<std::int16_t>(w);
}

void upgrade_param_values(std::vector<std::int16_t>& values, std::uint32_t version) noexcept {
    if (version >= MODEL_VERSION) return;
    // A list too short to hold an id is left as it is.
    for (auto id : LFO_DEST_IDS)
        if (id < values.size()) values[id] = upgrade_lfo_dest(values[id], version);
}

// Not repeatable with the same old version: a second call would move 25 to 35 and then to 45.
void Track::upgrade_params(std::uint32_t version) {
    if (version >= MODEL_VERSION) return;
    upgrade_param_values(values, version);
    for (Trig& t : steps)
        for (Lock& l : t.locks)
            if (is_lfo_dest(l.id)) l.value = upgrade_lfo_dest(l.value, version);
}

Preset Preset::upgraded() const {
    Preset p = *this;
    fill_default_values(p.values);
    upgrade_param_values(p.values, version);
    // Marks the copy as current, so upgrading it again does not shift its values twice.
    p.version = MODEL_VERSION;
    return p;
}

}  // namespace quill
