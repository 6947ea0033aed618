#include "engine/track_lfos.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "params/page_map.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr int LFO_DEST_ROWS = 69;
constexpr int LFO_FIELD_ROWS_PER_LFO = 7;  // rows 1..7 name LFO 1, 8..14 LFO 2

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
    const std::size_t first = pid::LFO1_SPD + pid::LFO_STRIDE * n;
    return LfoValues{value_of(v, track, first + 0), value_of(v, track, first + 1),
                     value_of(v, track, first + 2), value_of(v, track, first + 3),
                     value_of(v, track, first + 4), value_of(v, track, first + 5),
                     value_of(v, track, first + 6), value_of(v, track, first + 7)};
}

namespace {

using LfoRoute = TrackVoice::Memos::LfoRoute;

// Whether the N bytes at `a` and `b` are the same, compared eight at a time.
template <std::size_t N>
bool same_bytes(const void* a, const void* b) noexcept {
    static_assert(N % 8 == 0);
    std::uint64_t diff = 0;
    for (std::size_t k = 0; k < N; k += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, static_cast<const char*>(a) + k, sizeof x);
        std::memcpy(&y, static_cast<const char*>(b) + k, sizeof y);
        diff |= x ^ y;
    }
    return diff == 0;
}

// The values of the three LFOs for a block, into the voice's memo; true when
// they are the last block's. At this point no modulation has reached them:
// the array was cleared, and only later LFOs and the performance matrix add
// to LFO values. So they follow from the locks and the track values of the
// LFOs' ids alone, and stay as they were while those do.
bool lfo_values_kept(TrackVoice& v, const EngineTrack& track) noexcept {
    constexpr std::size_t N = LFO_COUNT * pid::LFO_STRIDE;
    TrackVoice::Memos& m = v.memos;
    static_assert(std::tuple_size_v<decltype(m.lfo_locks)> == N && std::tuple_size_v<decltype(m.lfo_track_values)> == N);
    const LockSlot* locks = v.locks.data() + pid::LFO1_SPD;
    const std::int16_t* values = track.values.data() + pid::LFO1_SPD;
    if (m.lfo_values_valid && same_bytes<sizeof(LockSlot) * N>(m.lfo_locks.data(), locks) &&
        same_bytes<sizeof(std::int16_t) * N>(m.lfo_track_values.data(), values))
        return true;
    std::memcpy(m.lfo_locks.data(), locks, sizeof(LockSlot) * N);
    std::memcpy(m.lfo_track_values.data(), values, sizeof(std::int16_t) * N);
    for (std::size_t n = 0; n < LFO_COUNT; ++n) m.lfo_values[n] = lfo_param_value(v, track, n);
    m.lfo_values_valid = true;
    return false;
}

// Where LFO n goes with these values. A knob of the source or filter page
// depends on the machines, so only its row is kept.
LfoRoute route_of(const LfoValues& values, std::size_t n) noexcept {
    LfoRoute r;
    r.dep = values.dep;
    r.fixed = true;
    const int d = std::max(round_sat<int>(values.dest), 0);
    // An LFO modulates only the parameters of an earlier LFO.
    const bool allowed = !(d >= 1 && d <= 2 * LFO_FIELD_ROWS_PER_LFO &&
                           std::size_t((d - 1) / LFO_FIELD_ROWS_PER_LFO) >= n);
    // Nothing hears it (a depth of 0 adds exactly nothing).
    if (!allowed || values.dep == 0.0f || d >= LFO_DEST_ROWS) return r;
    r.row = std::uint8_t(d);
    const LfoDestKind kind = LFO_DESTS[std::size_t(d)].kind;
    if (kind == LfoDestKind::SrcKnob || kind == LfoDestKind::FltrKnob) {
        r.fixed = false;
        r.heard = true;
        return r;
    }
    const auto id = lfo_dest_param(d, Machine::Oneshot, {});
    if (!id) return r;
    r.heard = true;
    r.id = *id;
    r.span = depth_span(*id);
    return r;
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
    TrackVoice::Memos& m = v.memos;
    const bool kept = lfo_values_kept(v, track);
    const auto tempo_bits = std::bit_cast<std::uint32_t>(tempo);
    const auto rate_bits = std::bit_cast<std::uint32_t>(rate);
    // The last block's values, tempo and rate: its routes, and the block
    // values each LFO's memo holds, are this block's.
    const bool same = kept && m.lfo_routes_valid && tempo_bits == m.lfo_tempo_bits && rate_bits == m.lfo_rate_bits;
    if (!same) {
        for (std::size_t n = 0; n < LFO_COUNT; ++n) m.lfo_routes[n] = route_of(m.lfo_values[n], n);
        m.lfo_tempo_bits = tempo_bits;
        m.lfo_rate_bits = rate_bits;
        m.lfo_routes_valid = true;
    }
    for (std::size_t n = 0; n < LFO_COUNT; ++n) {
        const LfoRoute& route = m.lfo_routes[n];
        const LfoBlock& b = same ? m.lfos[n].block : lfo_block(m.lfos[n], m.lfo_values[n], tempo, rate);
        std::uint8_t id = route.id;
        float span = route.span;
        bool heard = route.heard;
        if (heard && !route.fixed) {
            const auto knob = destination(route.row, track);
            heard = knob.has_value();
            if (heard) id = *knob, span = depth_span(*knob);
        }
        if (!heard) {
            lfo_advance(v.lfos[n], b);
            continue;
        }
        const float out = lfo_step(v.lfos[n], b);
        modulate(v, id, out * route.dep / 64.0f * span);
    }

    const float key = clamp_nan((v.note - 60.0f) / 64.0f, -1.0f, 1.0f);
    static_assert(PERFORM_SOURCES == 6);
    if (!((key != 0.0f) | (v.velocity_mod != 0.0f) | (v.perform[2] != 0.0f) | (v.perform[3] != 0.0f) |
          (v.perform[4] != 0.0f) | (v.perform[5] != 0.0f)))
        return;  // no source is off its rest
    for (std::size_t j = 0; j < PERFORM_SOURCES; ++j) {
        const float source = j == 0 ? key : j == 1 ? v.velocity_mod : v.perform[j];
        if (source == 0.0f) continue;
        for (std::size_t s = 0; s < 4; ++s) {
            const int dep = track.values[pid::MOD_DEP + pid::MOD_STRIDE * j + s];
            const int d = std::max<int>(track.values[pid::MOD_DEST + pid::MOD_STRIDE * j + s], 0);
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
