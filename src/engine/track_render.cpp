// [SECTIONS]
//   note_end          the trig's length runs out at a block boundary
//   update_pitch      glide, pitch bend, the source's rate or note
//   set_filters       filter envelope, cutoff, filter machine, base-width
//   track_mix         the block values of effects, pan, volume and sends
//   render_source     Treska voice or sample machine into 24 frames
//   render_track      the above in order, then the chain (track_chain.cpp)
#include "engine/track_render.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "dsp/lanes.hpp"
#include "engine/envelopes.hpp"
#include "engine/sample_machines.hpp"
#include "engine/track_chain.hpp"
#include "engine/track_lfos.hpp"
#include "fx/level_law.hpp"
#include "params/param_ids.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float OCTAVE_CUTOFF = 12.7436037f;  // cutoff units per octave

// Built as `{e, t}` for one block of one track. The default initialisers of `v` and `track` read
// `e` and `t`, so those two must stay declared first.
struct ParamReader {
    const Engine& e;
    std::size_t t;
    const TrackVoice& v = *e.voices[t];
    const EngineTrack& track = e.current->tracks[t];

    float raw(std::size_t id) const noexcept { return voice_param_value(v, track, id); }
    // Clamped to lo..hi.
    float get(std::size_t id, float lo, float hi) const noexcept {
        return clamp_nan(raw(id), lo, hi);
    }
    // Clamped to the parameter's own range.
    float ranged(std::size_t id) const noexcept {
        return get(id, float(PARAM_DEFS[id].min), float(PARAM_DEFS[id].max));
    }
    // Clamping comes before rounding, so a heavily modulated value still lands inside lo..hi.
    int rounded(std::size_t id, int lo, int hi) const noexcept {
        return round_sat<int>(clamp_nan(raw(id), float(lo), float(hi)));
    }
};

// Runs once per gate, from render_track, before the block's LFO step, so the parameter it reads
// still carries the last block's modulation.
void note_end(TrackVoice& v, const ParamReader& p) noexcept {
    v.gate_on = false;
    // With a step of 0, update_pitch takes nothing more off the glide, so the pitch stays where
    // the glide had got to.
    if (p.rounded(pid::GATING, 0, 1) == 1) v.glide_step = 0.0;
    EnvelopeState& amp = v.amp_env;
    if (amp.adsr) {
        // An idle envelope must stay idle: moving it to release would stop render_track from
        // skipping the finished voice.
        if (amp.stage != ENV_IDLE) amp.stage = ENV_RELEASE;
    } else if (amp.stage == ENV_ATTACK || amp.stage == ENV_HOLD) {
        // The stage itself is left alone; only the endless hold is lifted, and a voice already
        // past its hold needs no change.
        amp.hold_forever = 0;
    }
    v.filter_env_pending = false;
    if (v.filter_env.stage != ENV_IDLE) v.filter_env.stage = ENV_RELEASE;
    v.synth_mod.trigger = 0.0f;
    v.synth_mod.level = 0.0f;
}

// The glide as heard: whole semitones in glissando style.
double glide_used(const TrackVoice& v, const ParamReader& p) noexcept {
    return p.rounded(pid::STYLE, 0, 1) == 1 ? std::round(v.glide) : v.glide;
}

// In semitones: bend, remaining glide and base pitch simply add up.
double current_pitch(const TrackVoice& v, const ParamReader& p) noexcept {
    return v.pitch_bend + glide_used(v, p) + v.base_pitch;
}

void update_pitch(TrackVoice& v, const ParamReader& p) noexcept {
    // At rest the rate or note from earlier stands. A change of `base_pitch` alone is not picked
    // up here.
    if (v.glide == 0.0 && v.pitch_bend == v.last_pitch_bend) return;
    // `glide` is the distance still to go and shrinks towards 0 from either side; only the size of
    // `glide_step`, in semitones per frame, counts. With glide -2 and step 0.05, a block of 24
    // frames covers 1.2, so the glide goes to -0.8 and then to 0.
    const double step = double(BLOCK_FRAMES) * std::fabs(v.glide_step);
    // Less than one step left ends at exactly 0; subtracting the full step would overshoot and
    // swing around the target.
    if (std::fabs(v.glide) < step) v.glide = 0.0;
    else v.glide -= std::copysign(step, v.glide);
    v.last_pitch_bend = v.pitch_bend;
    const double pitch = current_pitch(v, p);
    switch (v.machine) {
        case Machine::Treska:
            v.synth_patch.note = float(std::clamp(pitch + 36.0, -119.0, 120.0));
            break;
        case Machine::Midi: break;
        // Twelve semitones double the playback rate: pitch 12 gives 2.0, pitch -12 gives 0.5.
        default: v.rate_ratio = std::exp2(pitch / 12.0); break;
    }
}

void set_filters(TrackVoice& v, const Engine& e, const ParamReader& p) noexcept {
    // Has to run before the cutoff is worked out below, which reads the level it leaves in
    // `filter_env`.
    run_filter_envelope(v.filter_env, v.memos.filter, v.filter_env_delay_left, v.filter_env_pending,
                        p.raw(pid::FLT_ATK), p.raw(pid::FLT_DEC), p.raw(pid::FLT_SUS), p.raw(pid::FLT_REL), e.rate,
                        BLOCK_FRAMES);

    const float env = p.get(pid::FLT_ENV, -64.0f, 63.0f);
    auto& key = v.memos.keytrack;
    const float note = p.raw(pid::NOTE), key_t = p.raw(pid::KEY_T);
    const auto note_bits = std::bit_cast<std::uint32_t>(note), key_t_bits = std::bit_cast<std::uint32_t>(key_t);
    // Keys are compared as bit patterns, so a NaN matches itself and does not force the sum to be
    // redone each block.
    if (!key.valid || key.note_bits != note_bits || key.key_t_bits != key_t_bits) {
        // Note 60 is the neutral point. Note 72 is one octave up: 12.74 cutoff units at KEY_T 127,
        // about 6.42 at KEY_T 64, and negative amounts below note 60.
        const float keytrack = (clamp_nan(note, 0.0f, 127.0f) - 60.0f) / 12.0f * OCTAVE_CUTOFF;
        key.value = keytrack * clamp_nan(key_t, 0.0f, 127.0f) / 127.0f;
        key.note_bits = note_bits, key.key_t_bits = key_t_bits, key.valid = true;
    }
    // Example: FREQ 40, envelope level 0.5 and FLT_ENV 32 give 40 + 0.5 * 0.5 * 127 = 71.75 before
    // key tracking. The outer clamp keeps the sum within 0..127 whatever the three parts add up
    // to.
    const float cutoff = clamp_nan(
        p.get(pid::FREQ, 0.0f, 127.0f) + v.filter_env.level * (env / 64.0f) * 127.0f + key.value, 0.0f, 127.0f);
    // The machine is the pattern's: locks on MACH do nothing.
    const int mach = clamp_int<int>(e.current->tracks[p.t].values[pid::MACH], 0, 5);
    // What `f` and `g` mean depends on the filter machine; one that takes a single value leaves
    // `g` at 0.
    float f = 0.0f, g = 0.0f;
    switch (mach) {
        case FILTER_LOWPASS_4: f = p.ranged(pid::RESO); break;
        case FILTER_EQ: f = p.ranged(pid::EQ_GAIN), g = p.ranged(pid::EQ_Q); break;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS: f = p.ranged(pid::FDBK), g = p.ranged(pid::LPF); break;
        case FILTER_LEGACY: f = p.ranged(pid::RESO), g = p.ranged(pid::LEGACY_TYPE); break;
        default: f = p.ranged(pid::RESO), g = p.ranged(pid::TYPE); break;
    }
    // The right channel takes the left's coefficients when they changed.
    if (v.filter_l.set_coefficients(std::uint64_t(mach), cutoff, f, g, e.rate) ||
        v.filter_r.machine != v.filter_l.machine)
        v.filter_r.copy_coefficients(v.filter_l);
    v.base_width.set(p.get(pid::BASE, 0.0f, 127.0f), p.get(pid::WIDTH, 0.0f, 127.0f), e.rate);
}

// The square law for levels and sends: 50 of 100 gives a gain of 0.25.
float squared_ratio(float v, float unit) noexcept {
    const float x = v / unit;
    return x * x;
}

// Maps -64..63 onto 0..pi/2, so the cosine and sine in track_mix give equal power. The exact
// middle lies at -0.5, so pan 0 leans very slightly right.
float pan_angle(float pan) noexcept { return (pan + 64.0f) / 127.0f * std::numbers::pi_v<float> / 2.0f; }

// The block values of the effects and sends, and the level's gain, from
// the parameters' raw values: worked out only when one of them changed.
void mix_statics(TrackVoice& v, const ParamReader& p, std::int16_t level, bool sends) noexcept {
    auto& k = v.memos.mix;
    // The order here fixes the indices that `get` and `is_one` use below (0 is BR, 8 is CHR); a
    // new parameter has to be added in both places.
    const std::array<std::uint32_t, 9> raw{
        std::bit_cast<std::uint32_t>(p.raw(pid::BR)),    std::bit_cast<std::uint32_t>(p.raw(pid::OVER)),
        std::bit_cast<std::uint32_t>(p.raw(pid::SRR)),   std::bit_cast<std::uint32_t>(p.raw(pid::ROUT)),
        std::bit_cast<std::uint32_t>(p.raw(pid::OD_RT)), std::bit_cast<std::uint32_t>(p.raw(pid::BW_RT)),
        std::bit_cast<std::uint32_t>(p.raw(pid::DEL)),   std::bit_cast<std::uint32_t>(p.raw(pid::REV)),
        std::bit_cast<std::uint32_t>(p.raw(pid::CHR))};
    // Level and the send switch are not parameters, so they are compared separately; leaving
    // either out would keep stale gains after it changed.
    if (k.valid && k.level == level && k.sends == sends && k.inputs == raw) return;
    // As ParamReader::get and ParamReader::rounded read them.
    const auto get = [&raw](std::size_t i, float lo, float hi) {
        return clamp_nan(std::bit_cast<float>(raw[i]), lo, hi);
    };
    const auto is_one = [&get](std::size_t i) { return round_sat<int>(get(i, 0.0f, 1.0f)) == 1; };
    TrackVoice::Memos& memo = v.memos;
    k.level_gain = squared_ratio(float(level), 100.0f);
    const float br = get(0, 0.0f, 127.0f);
    // This is the number of steps per unit of amplitude that quantise rounds to: near 2^15 for a
    // small BR, down to 1 at BR 127. The value 0 switches the effect off.
    k.quantum = br > 0.0f ? memo.quantum.get(br, [](float x) { return std::exp2(15.0f - 15.0f * x / 127.0f); }) : 0.0f;
    const float over = get(1, 0.0f, 127.0f);
    k.drive = 0.0f, k.makeup = 1.0f;
    if (over > 0.0f) {
        // OVER 127 drives by 10^1.5, about 31.6; the makeup divisor is that drive to the power
        // 0.35, about 3.35.
        k.drive = memo.drive.get(over, [](float x) { return std::pow(10.0f, 1.5f * x / 127.0f); });
        k.makeup = memo.makeup.get(over, [](float x) { return std::pow(std::pow(10.0f, 1.5f * x / 127.0f), 0.35f); });
    }
    const float srr = get(2, 0.0f, 127.0f);
    // Runs from just over 1 frame at SRR 1 to 64 frames at SRR 127, and is never between 0 and 1.
    k.hold = srr > 0.0f ? squared_ratio(srr, 127.0f) * 63.0f + 1.0f : 0.0f;
    k.srr_after = is_one(3);
    k.od_after = is_one(4);
    k.machine_first = is_one(5);
    k.del = k.rev = k.chr = 0.0f;
    if (sends) {
        k.del = squared_ratio(get(6, 0.0f, 127.0f), 127.0f);
        k.rev = squared_ratio(get(7, 0.0f, 127.0f), 127.0f);
        k.chr = squared_ratio(get(8, 0.0f, 127.0f), 127.0f);
    }
    k.inputs = raw;
    k.level = level;
    k.sends = sends;
    k.valid = true;
}

// Into the block's own TrackMix: a copy from the stack would be read whole
// just after its parts were written, which the processor cannot forward.
void track_mix(TrackVoice& v, const Engine& e, const ParamReader& p, const TrackRouting& r, TrackMix& m) noexcept {
    TrackVoice::Memos& memo = v.memos;
    const float pan = p.get(pid::PAN, -64.0f, 63.0f);
    // Checking the left memo's key is enough, because both sides are always written together from
    // the same pan.
    if (const auto key = std::bit_cast<std::uint32_t>(pan); !memo.pan_l.valid || memo.pan_l.key != key) {
        // Both from one angle: the compiler makes them one sincos call,
        // whose values are the two calls' own.
        const float angle = pan_angle(pan);
        const float c = std::cos(angle), s = std::sin(angle);
        memo.pan_l = FloatMemo{key, c * PAN_CENTRE_GAIN, true};
        memo.pan_r = FloatMemo{key, s * PAN_CENTRE_GAIN, true};
    }
    m.pan_l = memo.pan_l.value;
    m.pan_r = memo.pan_r.value;
    mix_statics(v, p, e.current->tracks[p.t].level, r.mix.fx_trk(p.t));
    const auto& k = memo.mix;
    const float vol = squared_ratio(p.get(pid::VOL, 0.0f, 127.0f), 100.0f);
    m.gain = vol * k.level_gain;
    // With bit 10 of `io` set, the USB taps follow VOL but ignore the track level.
    m.usb_gain = (r.io >> 10) & 1 ? vol : m.gain;
    m.quantum = k.quantum;
    m.drive = k.drive, m.makeup = k.makeup;
    m.hold = k.hold;
    m.srr_after = k.srr_after, m.od_after = k.od_after, m.machine_first = k.machine_first;
    m.del = k.del, m.rev = k.rev, m.chr = k.chr;
}

// Knobs are rounded to whole steps before scaling to 0..1. The note is not set here; update_pitch
// left it in the patch.
void render_treska(TrackVoice& v, const ParamReader& p, FxBuffer& l, FxBuffer& r) noexcept {
    SynthPatch& s = v.synth_patch;
    s.model = std::uint64_t(p.rounded(pid::MODL, 0, 23));
    s.harmonics = float(p.rounded(pid::HARM, 0, 127)) / 127.0f;
    s.timbre = float(p.rounded(pid::TIMB, 0, 127)) / 127.0f;
    s.morph = float(p.rounded(pid::MORP, 0, 127)) / 127.0f;
    s.decay = float(p.rounded(pid::SYN_DEC, 0, 127)) / 127.0f;
    s.lpg_colour = float(p.rounded(pid::LPG, 0, 127)) / 127.0f;
    const Patch patch{unsigned(s.model), s.note, s.harmonics, s.timbre, s.morph, s.decay, s.lpg_colour};
    v.voice->render(patch, v.synth_mod.trigger, v.synth_mod.level, v.synth_out, v.synth_aux);
    // Raised only after the render, so this block still uses the trigger as it was and the next
    // one gets 1.0.
    if (v.retrigger) {
        v.retrigger = false;
        v.synth_mod.trigger = 1.0f;
    }
    // A linear crossfade: AUX 0 is the main output alone, 127 the aux output alone. Both channels
    // carry the same signal.
    const float aux = float(p.rounded(pid::AUX, 0, 127)) / 127.0f;
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        l[i] = r[i] = v.synth_out[i] * (1.0f - aux) + v.synth_aux[i] * aux;
    }
}

void render_source(TrackVoice& v, const Engine& e, const ParamReader& p, float tempo, FxBuffer& l,
                   FxBuffer& r) noexcept {
    switch (v.machine) {
        case Machine::Treska: render_treska(v, p, l, r); return;
        // Returning without writing leaves the zeros render_track put in the buffers, so the chain
        // runs on silence.
        case Machine::Midi: return;
        default: break;
    }
    // A sample that has ended also gives silence, while the chain keeps running until the
    // amplitude envelope is idle.
    if (!v.playing || !v.sample) return;
    // Each machine reads only the values it uses.
    const Machine m = v.machine;
    SampleBlockValues s;
    // LEV 100 is unity gain and 127 gives 1.27, before velocity.
    s.gain = p.get(pid::LEV, 0.0f, 127.0f) / 100.0f * v.velocity_gain;
    if (m == Machine::Repitch || m == Machine::Stretch || m == Machine::Werp) s.bars = p.rounded(pid::BARS, 1, 16);
    if (v.loop_from_param) s.loop = p.raw(pid::LOOP);
    if (m == Machine::Werp) {
        s.segment = p.rounded(pid::SEG, 0, 6);
        s.play = p.rounded(pid::PLAY, 0, 3);
        s.mode = p.rounded(pid::WERP_MODE, 0, 3);
    }
    if (m == Machine::Repitch) s.pitch = current_pitch(v, p);
    s.tempo = tempo;
    s.rate = e.rate;
    s.window = e.stretch_window;
    render_sample_machine(v, s, l, r);
}

}  // namespace

// False means the voice is idle: `b` and `out` are untouched and there is nothing to finish. True
// leaves `b` ready for the filters and then finish_track_chain; `taps.main_bus` points into `out`,
// which must live until then.
bool render_track(Engine& e, std::size_t t, const TrackRouting& routing, MixBlock& out, TrackBlock& b) noexcept {
    TrackVoice& v = *e.voices[t];
    const ParamReader p{e, t};

    if (v.gate_on) {
        // Counted in frames and checked before rendering, so a length ends on the block boundary
        // at or before it: 30 frames leave 6 after the first subtraction, and the second block
        // starts with the note ended.
        v.gate_left -= double(BLOCK_FRAMES);
        if (v.gate_left <= 0.0) note_end(v, p);
    }
    if (!v.gate_on && v.amp_env.stage == ENV_IDLE) return false;

    // Comes before the other steps because it rebuilds the modulation that their parameter reads
    // add.
    step_lfos(v, e.current->tracks[t], e.rate, routing.tempo);
    update_pitch(v, p);
    set_filters(v, e, p);
    set_amp_envelope(v.amp_env, v.memos.amp, p.raw(pid::ATK), p.raw(pid::HOLD), p.raw(pid::DEC),
                     p.raw(pid::AMP_SUS), p.raw(pid::AMP_REL), p.raw(pid::AMP_MODE), e.rate);
    track_mix(v, e, p, routing, b.mix);

    // Zeros four at a time from a register the compiler cannot see into: it
    // would make a string store of them, slow to start for 96 bytes.
    Lanes zero = splat(0.0f);
    // The empty asm claims to read and rewrite the register, so the compiler can no longer assume
    // it holds zero. The `x` constraint names an SSE register, which ties this line to x86.
    asm("" : "+x"(zero));
    for (std::size_t i = 0; i < BLOCK_FRAMES; i += 4) store4(b.l.data() + i, zero), store4(b.r.data() + i, zero);
    render_source(v, e, p, routing.tempo, b.l, b.r);

    // Taps that take this track's output.
    TrackTaps& taps = b.taps;
    // Bits 0 and 1 of `io` must both be set; bits 2 to 5 then name the left track and 6 to 9 the
    // right. With io 331 (3 + 2 * 4 + 5 * 64), track 2 feeds the left and track 5 the right.
    const bool usb_taps = (routing.io & 3) == 3 && routing.usb_ring;
    taps.usb_left = usb_taps && ((routing.io >> 2) & 0xF) == t;
    taps.usb_right = usb_taps && ((routing.io >> 6) & 0xF) == t;
    taps.to_main = routing.mix.main_trk(t);
    taps.main_bus = (routing.comp_trk >> t) & 1 ? &out.compressor : &out.direct;
    taps.record = routing.record_mode == RECORD_TRACK && routing.record_index == std::int64_t(t);
    // Track sources start at 3, so 3 selects track 0.
    taps.sidechain = routing.sidechain_source == int(3 + t);
    // Needs the source frames and `b.mix` in place: it fills the envelope and applies the effects
    // that come before the filters.
    start_track_chain(v, b);
    return true;
}

}  // namespace quill
