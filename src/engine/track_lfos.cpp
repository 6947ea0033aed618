#include "engine/track_lfos.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "params/page_map.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr std::size_t LFO_FIRST_ID = 33;
constexpr std::size_t LFO_STRIDE = 8;
constexpr int LFO_DEST_ROWS = 69;
constexpr int LFO_FIELD_ROWS_PER_LFO = 7;  // rows 1..7 name LFO 1, 8..14 LFO 2
constexpr std::size_t PERFORM_DEST_ID = 105;
constexpr std::size_t PERFORM_DEP_ID = 109;

[[gnu::always_inline]] inline float value_of(const TrackVoice& v, const EngineTrack& track, std::size_t id) noexcept {
    const LockSlot& lock = v.locks[id];
    const float base = lock.set ? float(lock.value) : float(track.values[id]);
    const ParamDef& def = PARAM_DEFS[id];
    return clamp_nan(base + v.modulation[id], float(def.min), float(def.max));
}

// Full depth swings a wide parameter by 127 units and a narrow one by its
// whole range.
float depth_span(std::size_t id) noexcept {
    const ParamDef& def = PARAM_DEFS[id];
    return float(std::min(int(def.max) - int(def.min), 127));
}

std::optional<std::uint8_t> destination(int d, const EngineTrack& track) noexcept {
    if (d >= LFO_DEST_ROWS) return std::nullopt;
    return lfo_dest_param(d, track.machine, track.values);
}

}  // namespace

LfoValues lfo_param_value(const TrackVoice& v, const EngineTrack& track, std::size_t n) noexcept {
    const std::size_t first = LFO_FIRST_ID + LFO_STRIDE * n;
    return LfoValues{value_of(v, track, first + 0), value_of(v, track, first + 1),
                     value_of(v, track, first + 2), value_of(v, track, first + 3),
                     value_of(v, track, first + 4), value_of(v, track, first + 5),
                     value_of(v, track, first + 6), value_of(v, track, first + 7)};
}

namespace {

// The values of the three LFOs for a block. At this point no modulation has
// reached them: the array was cleared, and only later LFOs and the
// performance matrix add to LFO values. So they follow from the locks and the
// track values of ids 33..56 alone, and stay as they were while those do.
const std::array<LfoValues, LFO_COUNT>& lfo_values(TrackVoice& v, const EngineTrack& track) noexcept {
    constexpr std::size_t N = LFO_COUNT * LFO_STRIDE;
    TrackVoice::Memos& m = v.memos;
    static_assert(std::tuple_size_v<decltype(m.lfo_locks)> == N && std::tuple_size_v<decltype(m.lfo_track_values)> == N);
    const LockSlot* locks = v.locks.data() + LFO_FIRST_ID;
    const std::int16_t* values = track.values.data() + LFO_FIRST_ID;
    if (m.lfo_values_valid && std::memcmp(m.lfo_locks.data(), locks, sizeof(LockSlot) * N) == 0 &&
        std::memcmp(m.lfo_track_values.data(), values, sizeof(std::int16_t) * N) == 0)
        return m.lfo_values;
    std::memcpy(m.lfo_locks.data(), locks, sizeof(LockSlot) * N);
    std::memcpy(m.lfo_track_values.data(), values, sizeof(std::int16_t) * N);
    for (std::size_t n = 0; n < LFO_COUNT; ++n) m.lfo_values[n] = lfo_param_value(v, track, n);
    m.lfo_values_valid = true;
    return m.lfo_values;
}

// Adds to the modulation of parameter `id`, noting the id for the next clearing.
void modulate(TrackVoice& v, std::uint8_t id, float amount) noexcept {
    v.modulation[id] += amount;
    v.modulated = true;
    if (v.modulated_count < v.modulated_ids.size()) v.modulated_ids[v.modulated_count] = id;
    ++v.modulated_count;
}

// All of the modulation back to 0: only the ids added to can differ from it.
void clear_modulation(TrackVoice& v) noexcept {
    if (v.modulated_count > v.modulated_ids.size()) {
        v.modulation.fill(0.0f);
    } else {
        for (std::size_t k = 0; k < v.modulated_count; ++k) v.modulation[v.modulated_ids[k]] = 0.0f;
    }
    v.modulated_count = 0;
    v.modulated = false;
}

}  // namespace

void step_lfos(TrackVoice& v, const EngineTrack& track, float rate, float tempo) noexcept {
    if (v.modulated) clear_modulation(v);
    const auto& all_values = lfo_values(v, track);
    for (std::size_t n = 0; n < LFO_COUNT; ++n) {
        const LfoValues& values = all_values[n];
        const int d = std::max(round_sat<int>(values.dest), 0);
        // An LFO modulates only the parameters of an earlier LFO.
        const bool allowed = !(d >= 1 && d <= 2 * LFO_FIELD_ROWS_PER_LFO &&
                               std::size_t((d - 1) / LFO_FIELD_ROWS_PER_LFO) >= n);
        const auto id = allowed && values.dep != 0.0f ? destination(d, track) : std::nullopt;
        if (!id) {
            // Nothing hears it (a depth of 0 adds exactly nothing).
            lfo_advance(v.lfos[n], v.memos.lfos[n], values, tempo, rate);
            continue;
        }
        const float out = lfo_step(v.lfos[n], v.memos.lfos[n], values, tempo, rate);
        modulate(v, *id, out * values.dep / 64.0f * depth_span(*id));
    }

    const float key = clamp_nan((v.note - 60.0f) / 64.0f, -1.0f, 1.0f);
    for (std::size_t j = 0; j < PERFORM_SOURCES; ++j) {
        const float source = j == 0 ? key : j == 1 ? v.velocity_mod : v.perform[j];
        if (source == 0.0f) continue;
        for (std::size_t s = 0; s < 4; ++s) {
            const int dep = track.values[PERFORM_DEP_ID + LFO_STRIDE * j + s];
            const int d = std::max<int>(track.values[PERFORM_DEST_ID + LFO_STRIDE * j + s], 0);
            if (dep == 0 || d > 68) continue;
            const auto id = destination(d, track);
            if (!id) continue;
            modulate(v, *id, float(dep) * source / 64.0f * depth_span(*id));
        }
    }
}

void lfo_trig_restart(TrackVoice& v, const EngineTrack& track) noexcept {
    for (std::size_t n = 0; n < LFO_COUNT; ++n) lfo_restart(v.lfos[n], lfo_param_value(v, track, n));
}

}  // namespace quill
