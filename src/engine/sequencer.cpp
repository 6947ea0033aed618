// The step sequencer: the count-in, the pattern clock, the 16 track clocks,
// trig conditions, micro timing with its look-ahead, delayed trigs and
// retrigs.
//
// All times are frames from the first frame of the current 24-frame block; a
// step is due in this block when its time is below 24. Trigs therefore act on
// whole blocks.
//
// [SECTIONS]
//   clock arithmetic   step lengths, track lengths and speeds, periods
//   count-in           clicks before the pattern starts
//   sequencing         the pattern clock and the track clocks of one block
//   conditions         trig_condition, play_step
//   delayed trigs      micro timing slots and retrigs
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/engine.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "params/scales.hpp"
#include "params/tempo_range.hpp"
#include "params/trig_condition.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr double BLOCK = double(BLOCK_FRAMES);
constexpr double TIE = 1e-6;  // clocks due within this many frames step together
constexpr float CLICK_BAR_HZ = 2000.0f;
constexpr float CLICK_BEAT_HZ = 1000.0f;

// ---- clock arithmetic -------------------------------------------------------

double speed_factor(std::uint8_t index) noexcept {
    return TRACK_SPEEDS[std::min<std::size_t>(index, TRACK_SPEEDS.size() - 1)].factor;
}

// Swing as a fraction, 0.5..0.8.
double swing_of(const PlaySnapshot& s) noexcept {
    return double(clamp_int<std::int32_t>(s.swing, MIN_SWING, MAX_SWING)) / 100.0;
}

// A step of a clock at speed `m` whose position has parity `k`.
double step_length(double frames_per_step, double swing, double m, std::uint64_t k) noexcept {
    const double share = (k % 2 == 1) ? 1.0 - swing : swing;
    return std::max(frames_per_step / std::max(m, 0.01) * 2.0 * share, 1.0);
}

std::uint64_t track_length(const PlaySnapshot& s, std::size_t t) noexcept {
    const std::uint64_t l = s.setup.per_track ? s.setup.tlen[t] : s.length;
    return clamp_int<std::uint64_t>(l, 1, STEP_COUNT);
}

double track_speed(const PlaySnapshot& s, std::size_t t) noexcept {
    return speed_factor(s.setup.per_track ? s.setup.tspeed[t] : s.setup.speed);
}

double pattern_speed(const PlaySnapshot& s) noexcept {
    return s.setup.per_track ? 1.0 : speed_factor(s.setup.speed);
}

// The pattern-level periods in pattern steps; 0 = no such period.
struct Periods {
    std::uint64_t reset = 0;   // R: the tracks return to their first step
    std::uint64_t change = 0;  // C: a queued pattern starts
    std::uint64_t modulus = 0; // D: of the published pattern position
};

Periods periods_of(const PlaySnapshot& s) noexcept {
    if (s.stop_at_end) {
        const std::uint64_t r = std::max<std::uint64_t>(s.row_len, 1);
        return {r, r * std::max<std::uint64_t>(s.row_count, 1), r};
    }
    if (!s.setup.per_track) {
        const std::uint64_t l = clamp_int<std::uint64_t>(s.length, 1, STEP_COUNT);
        return {l, l, l};
    }
    const std::uint64_t r = s.setup.reset;
    const std::uint64_t c = s.setup.change;
    // A CHANGE not shorter than RESET acts at RESET.
    const std::uint64_t change = (c > 0 && c < r) || r == 0 ? c : r;
    return {r, change, r != 0 ? r : c};
}

bool multiple_of(std::uint64_t n, std::uint64_t period) noexcept {
    return period != 0 && n % period == 0;
}

// The played step for raw position `c` with page counter `counter`: the
// selected pages play in turn when some but not all pages are selected.
std::uint64_t page_step(std::uint64_t c, std::uint64_t length, std::int32_t counter,
                        std::uint32_t page_mask) noexcept {
    const std::uint64_t pages = std::min<std::uint64_t>((length + STEPS_PER_PAGE - 1) / STEPS_PER_PAGE, STEP_PAGE_COUNT);
    const std::uint32_t selected = page_mask & ((1u << pages) - 1u);
    const auto k = static_cast<std::int32_t>(std::popcount(selected));
    if (k == 0 || std::uint64_t(k) == pages) return c;
    const std::int32_t j = counter < k ? std::max(counter, 0) : counter % k;
    std::uint32_t bits = selected;
    for (std::int32_t i = 0; i < j; ++i) bits &= bits - 1;  // drop the j lowest pages
    return std::uint64_t(std::countr_zero(bits)) * STEPS_PER_PAGE + c % STEPS_PER_PAGE;
}

std::int16_t step_value(const EngineTrack& track, const EngineStep& step, std::uint8_t id) noexcept {
    for (const Lock& l : step.locks)
        if (l.id == id) return l.value;
    return track.values[id];
}

void start_click(Engine& e, std::uint64_t n, const PlaySnapshot& s) noexcept {
    e.click_phase = 0.0f;
    e.click_freq = n % std::max<std::uint64_t>(s.steps_per_bar, 1) == 0 ? CLICK_BAR_HZ : CLICK_BEAT_HZ;
    e.click_amp = float(clamp_int<std::int32_t>(s.metro_vol, 0, 127)) / 127.0f * 0.5f;
}

}  // namespace

// ---- count-in ---------------------------------------------------------------

void Engine::count_in_block(bool& start_now) noexcept {
    const PlaySnapshot& s = *current;
    const double f = frames_per_step();
    const double swing = swing_of(s);
    bool took_last = false;
    while (count_in_next < BLOCK && count_in_steps > 0) {
        // The count-in clicks whether or not the metronome is on.
        if (count_in_step % std::max<std::uint64_t>(s.steps_per_beat, 1) == 0)
            start_click(*this, count_in_step, s);
        count_in_next += step_length(f, swing, pattern_speed(s), count_in_step);
        ++count_in_step;
        --count_in_steps;
        took_last = count_in_steps == 0;
    }
    count_in_next -= BLOCK;
    if (!took_last) return;
    // The pattern starts where the count-in ends, never inside this block.
    pattern_next = std::max(count_in_next, 0.0) + BLOCK;
    next_step.fill(pattern_next);
    start_now = true;
}

// ---- sequencing -------------------------------------------------------------

void Engine::sequence_block() noexcept {
    for (;;) {
        const double m = *std::min_element(next_step.begin(), next_step.end());
        if (pattern_next < BLOCK && pattern_next <= m + TIE) {
            // The pattern clock goes first when it is due no later than the
            // earliest track.
            if (!pattern_clock_step()) break;
            continue;
        }
        if (m >= BLOCK) break;
        for (std::size_t t = 0; t < TRACK_COUNT; ++t)
            if (next_step[t] <= m + TIE) track_clock_step(t);
    }
    pattern_next -= BLOCK;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        const double phase = 1.0 - next_step[t] / std::max(step_len[t], 1.0);
        store(shared->step_phase[t], float(clamp_nan(phase, 0.0, 1.0)));
        next_step[t] -= BLOCK;
    }
}

void Engine::restart_track(std::size_t t) noexcept {
    if (track_pos[t] != 0) early_played[t] = false;
    track_pos[t] = 0;
    next_step[t] = pattern_next;
}

bool Engine::pattern_clock_step() noexcept {
    std::uint64_t n = pattern_step;
    const auto advance_fill = [this] { fill_armed = fill_armed == 1 ? 2 : 0; };
    const auto restart_all = [this] {
        for (std::size_t t = 0; t < TRACK_COUNT; ++t) restart_track(t);
    };

    if (n == 0) {
        advance_fill();
    } else {
        const Periods p = periods_of(*current);
        if (multiple_of(n, p.change)) {
            if (queued) {
                make_current(std::move(queued), true);
                cycle.fill(0);
                first_cycle.fill(true);
                page_counter.fill(-1);
                early_played.fill(false);
                pattern_step = 0;
                advance_fill();
                restart_all();
                n = 0;
            } else if (current->stop_at_end.value_or(false)) {
                stop_all();
                shared->end_stops.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                advance_fill();
                if (multiple_of(n, p.reset)) restart_all();
            }
        } else if (multiple_of(n, p.reset)) {
            restart_all();
        }
    }

    const PlaySnapshot& s = *current;
    const Periods p = periods_of(s);
    if (s.metro_on && n % std::max<std::uint64_t>(s.steps_per_beat, 1) == 0) start_click(*this, n, s);
    store(shared->master_step, narrow_clamp<std::int32_t>(p.modulus != 0 ? n % p.modulus : n));
    store(shared->steps_played, narrow_clamp<std::uint32_t>(n));

    if (running) {
        const std::uint64_t k = p.reset != 0 ? n % p.reset : n;
        pattern_next += step_length(frames_per_step(), swing_of(s), pattern_speed(s), k);
        pattern_step = n + 1;
    }
    return true;
}

std::int32_t Engine::effective_micro(std::size_t t, std::int8_t micro) const noexcept {
    const std::int32_t qp = std::min<std::int32_t>(current->quant.ptn, 127);
    const std::int32_t qt = std::min<std::int32_t>(current->quant.trk[t], 127);
    const double mt = double((127 - qp) * (127 - qt) * std::int32_t{micro}) / 16129.0;
    return clamp_int(round_sat<std::int32_t>(mt), -128, 127);
}

void Engine::track_clock_step(std::size_t t) noexcept {
    const PlaySnapshot& s = *current;
    const EngineTrack& track = s.tracks[t];
    const double at = std::max(next_step[t], 0.0);
    const std::uint64_t c = track_pos[t];
    const std::uint64_t length = track_length(s, t);

    if (c == 0) {
        if (first_cycle[t]) first_cycle[t] = false;
        else ++cycle[t];
    }
    const std::uint64_t c_next = (c + 1) % length;

    // Page selection.
    const std::uint32_t mask = load(shared->page_mask) & 0xFFu;
    if (c % STEPS_PER_PAGE == 0) ++page_counter[t];
    const std::uint64_t p = page_step(c, length, page_counter[t], mask);
    const std::int32_t counter_next = page_counter[t] + (c_next % STEPS_PER_PAGE == 0 ? 1 : 0);
    const std::uint64_t p_next = page_step(c_next, length, counter_next, mask);
    store(shared->raw_step[t], narrow_clamp<std::int32_t>(c));
    store(shared->playing_step[t], narrow_clamp<std::int32_t>(p));

    // The pattern's last cycle before a cued change, or the last repeat of
    // its song row.
    const bool last =
        queued && (!s.stop_at_end ||
                   (pattern_step > 0 ? pattern_step - 1 : 0) / std::max<std::uint64_t>(s.row_len, 1) + 1 >=
                       s.row_count);

    const bool skipped = skip_step[t] >= 0 && std::uint64_t(skip_step[t]) == p;
    if (skipped) skip_step[t] = -1;

    const double frames = frames_per_step();
    const double unit = frames / track_speed(s, t) / 24.0;  // one 24th of an unswung step

    if (p < track.steps.size() && p < length && track.steps[p].on) {
        const std::int32_t mt = effective_micro(t, track.steps[p].micro);
        const bool decided_early = mt < 0 && early_played[t];
        if (!skipped && !decided_early && trig_condition(t, p, cycle[t], last)) {
            if (mt > 0) schedule_trig(t, p, at + mt * unit);
            else play_step(t, p);
        }
    }

    const double len = step_length(frames, swing_of(s), track_speed(s, t), c);

    // Look-ahead: a next trig with negative micro timing is decided now; a
    // trig of a coming pattern is never played early.
    if (c_next != 0 || !queued) {
        if (p_next < track.steps.size() && p_next < length && track.steps[p_next].on) {
            const std::int32_t mt = effective_micro(t, track.steps[p_next].micro);
            const bool skip_next = skip_step[t] >= 0 && std::uint64_t(skip_step[t]) == p_next;
            if (mt < 0 && !skip_next &&
                trig_condition(t, p_next, cycle[t] + (c_next == 0 ? 1 : 0), last && c_next != 0))
                schedule_trig(t, p_next, at + len + mt * unit);
        }
        early_played[t] = true;
    } else {
        early_played[t] = false;
    }

    step_len[t] = len;
    next_step[t] += len;
    track_pos[t] = c_next;
}

// ---- conditions -------------------------------------------------------------

bool Engine::trig_condition(std::size_t t, std::size_t step, std::uint32_t cycle_count,
                            bool last) noexcept {
    const EngineTrack& track = current->tracks[t];
    const EngineStep& trig = track.steps[step];
    const std::int16_t fill_mode = step_value(track, trig, pid::FILL);
    const std::int16_t cond_value = step_value(track, trig, pid::COND);
    const std::int16_t prob = step_value(track, trig, pid::PROB);

    const bool fill_on = fill || fill_armed == 2;
    if ((fill_mode == 1 && !fill_on) || (fill_mode == 2 && fill_on)) return false;

    const TrigCondition cond = decode_trig_condition(cond_value);
    bool result = true;
    switch (cond.kind) {
        case TrigCondKind::None: result = true; break;
        case TrigCondKind::Pre: result = last_condition[t] == 1; break;
        case TrigCondKind::Nei: result = t > 0 && last_condition[t - 1] == 1; break;
        case TrigCondKind::First: result = cycle_count == 0; break;
        case TrigCondKind::Last: result = last; break;
        case TrigCondKind::Ratio: result = cond.b != 0 && cycle_count % cond.b == cond.a - 1u; break;
    }
    if (cond.negated) result = !result;

    if (prob <= 99) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        const float r = float(double(rng >> 8) * 0x1p-24 * 100.0);
        result = result && r < float(prob);
    }

    // PRE conditions are never remembered; trigs without a condition only
    // when they drew a number.
    if (cond.kind != TrigCondKind::Pre && (cond.kind != TrigCondKind::None || prob < 100))
        last_condition[t] = result ? 1 : 0;
    return result && !track.muted;
}

void Engine::play_step(std::size_t t, std::size_t step) noexcept {
    const EngineTrack& track = current->tracks[t];
    if (step >= track.steps.size()) return;
    const EngineStep& trig = track.steps[step];
    if (!trig.lock_trig) {
        trigger_voice(t, true, step, std::nullopt, std::nullopt);
        return;
    }
    // A lock trig changes the sounding voice's values without a new note.
    TrackVoice& v = *voices[t];
    v.clear_locks();
    for (const Lock& l : trig.locks)
        if (l.id < PARAM_COUNT) v.locks[l.id] = LockSlot{true, l.value};
}

// ---- delayed trigs ----------------------------------------------------------

void Engine::schedule_trig(std::size_t t, std::size_t step, double delay) noexcept {
    for (PendingTrig& slot : pending_trigs[t]) {
        if (slot.armed) continue;
        slot = PendingTrig{true, delay, static_cast<std::uint8_t>(step)};
        return;
    }
    play_step(t, step);  // every slot taken: it plays at once
}

void Engine::fire_pending_trigs() noexcept {
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        for (PendingTrig& slot : pending_trigs[t]) {
            if (!slot.armed) continue;
            if (slot.delay < BLOCK) {
                slot.armed = false;
                play_step(t, slot.step);
            } else {
                slot.delay -= BLOCK;
            }
        }
    }
}

void Engine::fire_retrigs() noexcept {
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        TrackVoice& v = *voices[t];
        if (!v.retrig.active) continue;
        if (v.retrig.next >= v.retrig.end) {
            v.retrig.active = false;
            continue;
        }
        v.retrig.elapsed += BLOCK;
        if (!(v.retrig.elapsed > v.retrig.next)) continue;
        const Retrig kept = v.retrig;
        trigger_voice(t, true, std::size_t(kept.step), std::nullopt, std::nullopt);
        v.retrig = kept;
        float gain = float(param_int(t, pid::VEL, 1, 127)) / 127.0f;
        if (std::isfinite(kept.end)) {
            const float f = float(clamp_nan(kept.next / kept.end, 0.0, 1.0));
            const float fade = kept.fade;
            gain *= fade < 0.0f ? 1.0f + f * fade : (1.0f - fade) + f * fade;
        }
        v.velocity_gain = gain;
        if (current->tracks[t].machine == Machine::Treska) v.synth_mod.level = gain;
        v.retrig.next += kept.interval;
    }
}

}  // namespace quill
