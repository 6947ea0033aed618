// Starting a note on a sound machine: pitch, legato and portamento, velocity,
// gate, envelope restart, retrig and the source (the synthesis voice's note
// and trigger, or a sample machine's range and play mode). What happens frame
// by frame afterwards is the block render's.
#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/envelopes.hpp"
#include "engine/sample_machines.hpp"
#include "engine/track_lfos.hpp"
#include "slices/slicing.hpp"
#include "params/param_defs.hpp"
#include "params/value_tables.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

bool is_sample_machine(Machine m) noexcept { return m != Machine::Treska && m != Machine::Midi; }

float velocity_curve(std::int32_t mode, float vel) noexcept {
    switch (mode) {
        case 0: return 1.0f;
        case 1: return std::sqrt(vel);
        case 3: return vel * vel;
        case 4: return 0.7f * vel * vel + 0.3f;
        default: return vel;
    }
}

float synth_note(double pitch) noexcept { return float(clamp_nan(pitch + 36.0, -119.0, 120.0)); }

double frames_of(const SharedSample& s) noexcept { return s ? double(s->left.size()) : 0.0; }

}  // namespace

double Engine::param_time(std::int32_t v) const noexcept {
    return std::pow(20000.0, double(v) / 127.0) * 0.0005 * double(rate);
}

double Engine::bars_factor(std::size_t track, double frames) const noexcept {
    const double bars = param_int(track, pid::BARS, 1, 16);
    return frames / (bars * 4.0 * 60.0 / double(tempo()) * double(rate));
}

void Engine::start_sound(std::size_t track, bool from_step, std::size_t step) noexcept {
    TrackVoice& v = *voices[track];
    const Machine machine = current->tracks[track].machine;
    const double f = frames_per_step();

    // Pitch in semitones from note 60.
    const std::int32_t note = param_int(track, pid::NOTE, 0, 127);
    const std::int32_t tune = machine == Machine::Repitch ? 0 : param_int(track, pid::TUNE, -60, 60);
    const std::int32_t octave = param_int(track, pid::OCTAVE, -5, 5);
    double p = double(note - 60 + tune + 12 * octave);
    // On GRID and SLICE with SLICE 0 the note picks the slice, not the pitch.
    if ((machine == Machine::Grid || machine == Machine::Slice) && param_int(track, pid::SLICE, 0, 64) == 0)
        p = double(tune);

    const bool legato =
        param_int(track, pid::LEGATO, 0, 1) == 1 && v.gate_on && v.amp_env.stage != ENV_IDLE;

    // Portamento starts from the pitch sounding so far.
    if (param_int(track, pid::PORT, 0, 1) == 1 && v.has_played) {
        if (param_int(track, pid::LEGATO_ONLY, 0, 1) == 1 && !v.gate_on) {
            v.glide = 0.0;
        } else {
            v.glide = double(param_int(track, pid::AMOUNT, 0, 100)) * (v.base_pitch + v.glide - p) / 100.0;
            const double g = param_int(track, pid::SLOPE, 0, 1) == 1 ? std::fabs(v.glide) : 12.0;
            v.glide_step = g / std::max(param_time(param_int(track, pid::PTIM, 0, 127)), 1.0);
        }
    } else {
        v.glide = 0.0;
    }
    v.base_pitch = p;
    v.has_played = true;

    const float vel = float(param_int(track, pid::VEL, 1, 127)) / 127.0f;
    v.velocity_mod = vel;
    v.note = float(note);
    v.velocity_gain = velocity_curve(param_int(track, pid::VEL_TO_VOL, 0, 4), vel);
    v.gate_left = double(NOTE_LENGTHS[std::size_t(param_int(track, pid::LEN, 0, 21))]) * f;
    v.machine = machine;

    const double glide = param_int(track, pid::STYLE, 0, 1) == 1 ? std::round(v.glide) : v.glide;

    if (legato) {
        // Only the pitch moves: envelopes, LFOs, retrig and sample go on.
        const double pitch = p + glide + v.pitch_bend;
        if (machine == Machine::Treska) {
            v.synth_patch.note = synth_note(pitch);
        } else {
            v.rate_ratio = std::exp2(pitch / 12.0);
            if (machine == Machine::Repitch)
                v.rate_ratio *= bars_factor(track, v.sample ? frames_of(v.sample) : 1.0);
            // The lock set-up switched looping off; the play mode still holds.
            v.looping = param_int(track, pid::PLAY, 0, 3) >= 2;
        }
        v.last_pitch_bend = v.pitch_bend;
        v.gate_on = true;
        return;
    }

    // Amplitude envelope.
    if (param_int(track, pid::AMP_RSET, 0, 1) == 1) v.amp_env.level = 0.0f;
    v.amp_env.adsr = param_int(track, pid::AMP_MODE, 0, 1) == 1 ? 1 : 0;
    v.amp_env.stage = ENV_ATTACK;
    const std::int32_t hold = param_int(track, pid::HOLD, 0, 127);
    // Frames, by the same law and precision as the block render's envelopes.
    v.amp_env.hold_left = hold >= 1 && hold <= 126 ? envelope_time(float(hold)) * rate : 0.0f;
    v.amp_env.hold_forever = hold == 127 ? 1 : 0;

    // Filter envelope: starts after its delay.
    if (param_int(track, pid::FLT_T, 0, 1) == 1) {
        if (param_int(track, pid::FLT_RSET, 0, 1) == 1) {
            v.filter_env.level = 0.0f;
            v.filter_env.stage = ENV_IDLE;
        }
        const std::int32_t delay = param_int(track, pid::FLT_DEL, 0, 127);
        v.filter_env_delay_left = delay == 0 ? 0.0f : envelope_time(float(delay)) * rate;
        v.filter_env_pending = true;
    }

    // LFOs restart with the trig when LFO.T is on.
    if (param_int(track, pid::LFO_T, 0, 1) == 1) lfo_trig_restart(v, current->tracks[track]);

    // Retrig of a step's trig.
    if (from_step && param_int(track, pid::RTRG, 0, 1) == 1) {
        const double length = double(NOTE_LENGTHS[std::size_t(param_int(track, pid::RLEN, 0, 21))]) * f;
        const double interval =
            f * 16.0 / double(RETRIG_RATES[std::size_t(param_int(track, pid::RATE, 0, 16))]);
        const float fade = clamp_nan(param_value(track, pid::VFAD), -64.0f, 64.0f) / 64.0f;
        v.retrig = Retrig{step, interval, 0.0, length, interval, fade, true};
        if (std::isfinite(length) && fade >= 0.0f) v.velocity_gain *= 1.0f - fade;
    }

    // Source.
    if (machine == Machine::Treska) {
        v.synth_patch.note = synth_note(glide + p + v.pitch_bend);
        v.last_pitch_bend = v.pitch_bend;
        if (v.gate_on) {
            // The trigger drops for one block so the voice sees a new edge.
            v.retrigger = true;
            v.synth_mod.trigger = 0.0f;
        } else {
            v.synth_mod.trigger = 1.0f;
        }
        v.synth_mod.level = v.velocity_gain;
    } else if (is_sample_machine(machine)) {
        start_sample_source(track, note, p + glide);
    }
    v.gate_on = true;
}

void Engine::start_sample_source(std::size_t track, std::int32_t note, double pitch) noexcept {
    TrackVoice& v = *voices[track];
    const EngineTrack& pattern_track = current->tracks[track];
    const Machine machine = pattern_track.machine;
    v.playing = false;

    // The sample: a TriggerWithLocks sample, else the SAMP slot's.
    SharedSample next;
    if (lock_sample) {
        next = std::move(*lock_sample);
        lock_sample.reset();
    } else {
        const std::int32_t slot = param_int(track, pid::SAMP, 0, std::int32_t(MAX_SAMPLE_SLOT));
        if (slot == pattern_track.values[pid::SAMP]) next = pattern_track.sample;
        else if (slot >= 1 && std::size_t(slot) <= current->samples.size())
            next = current->samples[std::size_t(slot) - 1];
    }
    std::swap(v.sample, next);
    // `next` now holds the previous sample; it goes back at the end. Giving
    // back a second reference to the sample the voice keeps frees nothing, so
    // that one is simply dropped.
    const double n = frames_of(v.sample);

    double start = 0.0, end = 0.0, loop = 0.0;
    switch (machine) {
        case Machine::Grid: {
            const std::int32_t cells = param_int(track, pid::GRID, 1, 64);
            const std::int32_t len = param_int(track, pid::SLICE_LEN, 1, 64);
            const std::int32_t slice = param_int(track, pid::SLICE, 0, 64);
            // A SLICE beyond the cells plays nothing.
            const std::int32_t i = slice >= 1 ? slice - 1 : euclid_mod(note - 12, cells);
            start = std::floor(double(i) / double(cells) * n);
            end = std::min(std::floor(std::min(double(i + len) / double(cells), 1.0) * n), n);
            loop = start;
            break;
        }
        case Machine::Slice: {
            const SliceRange r = slice_range(pattern_track.slices, param_int(track, pid::SLICE, 0, 64),
                                             param_int(track, pid::SLICE_LEN, 1, 64), note,
                                             sat_cast<std::uint64_t>(n));
            start = double(r.start);
            end = double(r.end);
            loop = double(r.loop);
            break;
        }
        case Machine::Werp:
            start = 0.0;
            end = n;
            loop = start;
            break;
        default: {
            const std::int32_t from = param_int(track, pid::STRT, 0, 127);
            const std::int32_t len = param_int(track, pid::SLEN, 0, 127);
            start = std::floor(double(from) / 127.0 * n);
            end = std::min(std::floor(double(from + len) / 127.0 * n), n);
            loop = machine == Machine::Oneshot ? std::floor(double(param_int(track, pid::LOOP, 0, 127)) / 127.0 * n)
                                               : start;
            break;
        }
    }
    v.start = start;
    v.end = end;
    v.loop_start = loop;

    const std::int32_t play = param_int(track, pid::PLAY, 0, 3);
    v.reverse = play == 1 || play == 3;
    v.looping = play >= 2;
    v.loop_from_param = v.looping && machine == Machine::Oneshot;
    v.pos = v.reverse ? end - 1.0 : start;

    v.rate_ratio = std::exp2((pitch + v.pitch_bend) / 12.0);
    v.last_pitch_bend = v.pitch_bend;
    if (machine == Machine::Repitch) {
        v.rate_ratio *= bars_factor(track, n);
    } else if (machine == Machine::Stretch) {
        v.stretch_speed = bars_factor(track, n);
        const double h = stretch_grain_frames(rate) * 0.5;
        const double offset = h * v.rate_ratio;
        v.grains[0] = Grain{v.reverse ? v.pos + offset : v.pos - offset, h, true};
        v.grains[1].active = false;
        v.grain_next = 1;
        v.grain_countdown = 0.0;
        v.ended = false;
    } else if (machine == Machine::Werp) {
        v.werp_clock = 0.0;
    }
    v.playing = end - start >= 1.0;

    if (next && next != v.sample) retire(std::move(next));
}

}  // namespace quill
