// [SECTIONS]
//   note_end          the trig's length runs out at a block boundary
//   update_pitch      glide, pitch bend, the source's rate or note
//   set_filters       filter envelope, cutoff, filter machine, base-width
//   TrackMix          the block values of effects, pan, volume and sends
//   render_source     Treska voice or sample machine into 24 frames
//   render_track      the above in order, then the per-frame chain
#include "engine/track_render.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/envelopes.hpp"
#include "engine/sample_machines.hpp"
#include "engine/track_lfos.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// Parameter ids read here.
constexpr std::size_t NOTE = 0, PLAY = 5, LEV = 9, MODL = 10, HARM = 11, TIMB = 12, MORP = 13,
                      SYN_DEC = 14, LPG = 15, AUX = 16, FREQ = 17, RESO = 18, TYPE = 19, ATK = 20,
                      HOLD = 21, DEC = 22, PAN = 23, VOL = 24, BR = 25, OVER = 26, SRR = 27,
                      ROUT = 28, DEL = 29, REV = 30, CHR = 31, OD_RT = 32, SUS = 57, REL = 58,
                      AMP_MODE = 60, F_ATK = 61, F_DEC = 62, F_SUS = 63, F_REL = 64, F_ENV = 65,
                      KEY_T = 67, BASE = 68, WIDTH = 69, BW_RT = 70, MACH = 72, EQ_GAIN = 73,
                      EQ_Q = 74, FDBK = 75, LPF = 76, LEGACY_TYPE = 77, LOOP = 88, BARS = 89,
                      SEG = 93, WERP_MODE = 94, STYLE = 102, GATING = 104;

constexpr float SQRT2 = std::numbers::sqrt2_v<float>;
constexpr float OCTAVE_CUTOFF = 12.7436037f;  // cutoff units per octave

struct Reader {
    const Engine& e;
    std::size_t t;

    float raw(std::size_t id) const noexcept { return e.param_value(t, id); }
    // Clamped to lo..hi.
    float get(std::size_t id, float lo, float hi) const noexcept {
        return clamp_nan(raw(id), lo, hi);
    }
    // Clamped to the parameter's own range.
    float ranged(std::size_t id) const noexcept {
        return get(id, float(PARAM_DEFS[id].min), float(PARAM_DEFS[id].max));
    }
    int rounded(std::size_t id, int lo, int hi) const noexcept { return e.param_int(t, id, lo, hi); }
};

void note_end(TrackVoice& v, const Reader& p) noexcept {
    v.gate_on = false;
    if (p.rounded(GATING, 0, 1) == 1) v.glide_step = 0.0;
    EnvelopeState& amp = v.amp_env;
    if (amp.adsr) {
        if (amp.stage != ENV_IDLE) amp.stage = ENV_RELEASE;
    } else if (amp.stage == ENV_ATTACK || amp.stage == ENV_HOLD) {
        amp.hold_forever = 0;
    }
    v.filter_env_pending = false;
    if (v.filter_env.stage != ENV_IDLE) v.filter_env.stage = ENV_RELEASE;
    v.synth_mod.trigger = 0.0f;
    v.synth_mod.level = 0.0f;
}

// The glide as heard: whole semitones in glissando style.
double glide_used(const TrackVoice& v, const Reader& p) noexcept {
    return p.rounded(STYLE, 0, 1) == 1 ? std::round(v.glide) : v.glide;
}

double current_pitch(const TrackVoice& v, const Reader& p) noexcept {
    return v.pitch_bend + glide_used(v, p) + v.base_pitch;
}

void update_pitch(TrackVoice& v, const Reader& p) noexcept {
    if (v.glide == 0.0 && v.pitch_bend == v.last_pitch_bend) return;
    const double step = double(BLOCK_FRAMES) * std::fabs(v.glide_step);
    if (std::fabs(v.glide) < step) v.glide = 0.0;
    else v.glide -= std::copysign(step, v.glide);
    v.last_pitch_bend = v.pitch_bend;
    const double pitch = current_pitch(v, p);
    switch (v.machine) {
        case Machine::Treska:
            v.synth_patch.note = float(std::clamp(pitch + 36.0, -119.0, 120.0));
            break;
        case Machine::Midi: break;
        default: v.rate_ratio = std::exp2(pitch / 12.0); break;
    }
}

void set_filters(TrackVoice& v, const Engine& e, const Reader& p) noexcept {
    const FilterEnvValues fv{p.raw(F_ATK), p.raw(F_DEC), p.raw(F_SUS), p.raw(F_REL)};
    run_filter_envelope(v.filter_env, v.filter_env_delay_left, v.filter_env_pending, fv, e.rate,
                        BLOCK_FRAMES);

    const float env = p.get(F_ENV, -64.0f, 63.0f);
    const float keytrack = (p.get(NOTE, 0.0f, 127.0f) - 60.0f) / 12.0f * OCTAVE_CUTOFF;
    const float cutoff = clamp_nan(p.get(FREQ, 0.0f, 127.0f) + v.filter_env.level * (env / 64.0f) * 127.0f +
                                       keytrack * p.get(KEY_T, 0.0f, 127.0f) / 127.0f,
                                   0.0f, 127.0f);
    // The machine is the pattern's: locks on MACH do nothing.
    const int mach = clamp_int<int>(e.current->tracks[p.t].values[MACH], 0, 5);
    float f = 0.0f, g = 0.0f;
    switch (mach) {
        case FILTER_LOWPASS_4: f = p.ranged(RESO); break;
        case FILTER_EQ: f = p.ranged(EQ_GAIN), g = p.ranged(EQ_Q); break;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS: f = p.ranged(FDBK), g = p.ranged(LPF); break;
        case FILTER_LEGACY: f = p.ranged(RESO), g = p.ranged(LEGACY_TYPE); break;
        default: f = p.ranged(RESO), g = p.ranged(TYPE); break;
    }
    v.filter_l.set_coefficients(std::uint64_t(mach), cutoff, f, g, e.rate);
    v.filter_r.set_coefficients(std::uint64_t(mach), cutoff, f, g, e.rate);
    v.base_width.set(p.get(BASE, 0.0f, 127.0f), p.get(WIDTH, 0.0f, 127.0f), e.rate);
}

// Block values of the track's effects, pan, volume and sends.
struct TrackMix {
    float pan_l = 0.0f, pan_r = 0.0f;
    float gain = 0.0f, usb_gain = 0.0f;
    float quantum = 0.0f;          // bit reduction, 0 = off
    float drive = 0.0f, makeup = 1.0f;  // overdrive, drive 0 = off
    float hold = 0.0f;             // sample-rate reduction frames, 0 = off
    bool srr_after = false, od_after = false, machine_first = false;
    float del = 0.0f, rev = 0.0f, chr = 0.0f;
};

float squared_ratio(float v, float unit) noexcept {
    const float x = v / unit;
    return x * x;
}

TrackMix track_mix(const Engine& e, const Reader& p, const TrackRouting& r) noexcept {
    TrackMix m;
    const float pan = p.get(PAN, -64.0f, 63.0f);
    const float a = (pan + 64.0f) / 127.0f * std::numbers::pi_v<float> / 2.0f;
    m.pan_l = std::cos(a) * SQRT2;
    m.pan_r = std::sin(a) * SQRT2;
    const float vol = squared_ratio(p.get(VOL, 0.0f, 127.0f), 100.0f);
    m.gain = vol * squared_ratio(float(e.current->tracks[p.t].level), 100.0f);
    m.usb_gain = (r.io >> 10) & 1 ? vol : m.gain;

    const float br = p.get(BR, 0.0f, 127.0f);
    if (br > 0.0f) m.quantum = std::exp2(15.0f - 15.0f * br / 127.0f);
    const float over = p.get(OVER, 0.0f, 127.0f);
    if (over > 0.0f) {
        m.drive = std::pow(10.0f, 1.5f * over / 127.0f);
        m.makeup = std::pow(m.drive, 0.35f);
    }
    const float srr = p.get(SRR, 0.0f, 127.0f);
    if (srr > 0.0f) m.hold = squared_ratio(srr, 127.0f) * 63.0f + 1.0f;
    m.srr_after = p.rounded(ROUT, 0, 1) == 1;
    m.od_after = p.rounded(OD_RT, 0, 1) == 1;
    m.machine_first = p.rounded(BW_RT, 0, 1) == 1;
    if (r.mix.fx_trk(p.t)) {
        m.del = squared_ratio(p.get(DEL, 0.0f, 127.0f), 127.0f);
        m.rev = squared_ratio(p.get(REV, 0.0f, 127.0f), 127.0f);
        m.chr = squared_ratio(p.get(CHR, 0.0f, 127.0f), 127.0f);
    }
    return m;
}

void render_treska(TrackVoice& v, const Reader& p, FxBuffer& l, FxBuffer& r) noexcept {
    SynthPatch& s = v.synth_patch;
    s.model = std::uint64_t(p.rounded(MODL, 0, 23));
    s.harmonics = float(p.rounded(HARM, 0, 127)) / 127.0f;
    s.timbre = float(p.rounded(TIMB, 0, 127)) / 127.0f;
    s.morph = float(p.rounded(MORP, 0, 127)) / 127.0f;
    s.decay = float(p.rounded(SYN_DEC, 0, 127)) / 127.0f;
    s.lpg_colour = float(p.rounded(LPG, 0, 127)) / 127.0f;
    const Patch patch{unsigned(s.model), s.note, s.harmonics, s.timbre, s.morph, s.decay, s.lpg_colour};
    v.voice->render(patch, v.synth_mod.trigger, v.synth_mod.level, v.synth_out, v.synth_aux);
    if (v.retrigger) {
        v.retrigger = false;
        v.synth_mod.trigger = 1.0f;
    }
    const float aux = float(p.rounded(AUX, 0, 127)) / 127.0f;
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        l[i] = r[i] = v.synth_out[i] * (1.0f - aux) + v.synth_aux[i] * aux;
    }
}

void render_source(TrackVoice& v, const Engine& e, const Reader& p, FxBuffer& l,
                   FxBuffer& r) noexcept {
    switch (v.machine) {
        case Machine::Treska: render_treska(v, p, l, r); return;
        case Machine::Midi: return;
        default: break;
    }
    if (!v.playing || !v.sample) return;
    SampleBlockValues s;
    s.gain = p.get(LEV, 0.0f, 127.0f) / 100.0f * v.velocity_gain;
    s.bars = p.rounded(BARS, 1, 16);
    s.loop = p.raw(LOOP);
    s.segment = p.rounded(SEG, 0, 6);
    s.play = p.rounded(PLAY, 0, 3);
    s.mode = p.rounded(WERP_MODE, 0, 3);
    s.pitch = current_pitch(v, p);
    s.tempo = e.tempo();
    s.rate = e.rate;
    render_sample_machine(v, s, l, r);
}

void reduce_rate(TrackVoice& v, float hold, float& l, float& r) noexcept {
    v.srr_count += 1.0f;
    if (v.srr_count >= hold) {
        v.srr_count -= hold;
        v.srr_hold = {l, r};
    } else {
        l = v.srr_hold[0];
        r = v.srr_hold[1];
    }
}

float overdrive(float x, const TrackMix& m) noexcept { return std::tanh(m.drive * x) / m.makeup; }

}  // namespace

void render_track(Engine& e, std::size_t t, const TrackRouting& routing, MixBlock& out) noexcept {
    TrackVoice& v = *e.voices[t];
    const Reader p{e, t};

    if (v.gate_on) {
        v.gate_left -= double(BLOCK_FRAMES);
        if (v.gate_left <= 0.0) note_end(v, p);
    }
    if (!v.gate_on && v.amp_env.stage == ENV_IDLE) return;

    step_lfos(v, e.current->tracks[t], e.rate, e.tempo());
    update_pitch(v, p);
    set_filters(v, e, p);
    set_amp_envelope(v.amp_env, p.raw(ATK), p.raw(HOLD), p.raw(DEC), p.raw(SUS), p.raw(REL),
                     p.raw(AMP_MODE), e.rate);
    const TrackMix m = track_mix(e, p, routing);

    FxBuffer src_l{}, src_r{};
    render_source(v, e, p, src_l, src_r);

    // Taps that take this track's output.
    const std::uint32_t usb_mode = routing.io & 3;
    const bool usb_taps = usb_mode == 3 && routing.usb_ring;
    const bool usb_left = usb_taps && ((routing.io >> 2) & 0xF) == t;
    const bool usb_right = usb_taps && ((routing.io >> 6) & 0xF) == t;
    const bool to_main = routing.mix.main_trk(t);
    StereoBus& main_bus = (routing.comp_trk >> t) & 1 ? out.compressor : out.direct;
    const bool record = routing.record_mode == RECORD_TRACK && routing.record_index == std::int64_t(t);
    const bool sidechain = routing.sidechain_source == int(3 + t);

    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        float l = src_l[i], r = src_r[i];
        const float env = v.env_bypass ? 1.0f : amp_envelope_tick(v.amp_env);
        if (m.quantum > 0.0f) {
            l = std::round(l * m.quantum) / m.quantum;
            r = std::round(r * m.quantum) / m.quantum;
        }
        if (m.hold > 0.0f && !m.srr_after) reduce_rate(v, m.hold, l, r);
        if (m.drive > 0.0f && !m.od_after) l = overdrive(l, m), r = overdrive(r, m);
        if (m.machine_first) {
            l = v.base_width.process(0, v.filter_l.process(l));
            r = v.base_width.process(1, v.filter_r.process(r));
        } else {
            l = v.filter_l.process(v.base_width.process(0, l));
            r = v.filter_r.process(v.base_width.process(1, r));
        }
        if (m.hold > 0.0f && m.srr_after) reduce_rate(v, m.hold, l, r);
        if (m.drive > 0.0f && m.od_after) l = overdrive(l, m), r = overdrive(r, m);

        if (usb_left || usb_right) {
            const float ul = env * l * m.usb_gain * m.pan_l;
            const float ur = env * r * m.usb_gain * m.pan_r;
            if (usb_left && usb_right) {
                out.usb_out.l[i] = ul;
                out.usb_out.r[i] = ur;
            } else if (usb_left) {
                out.usb_out.l[i] = (ul + ur) / 2.0f;
            } else {
                out.usb_out.r[i] = (ul + ur) / 2.0f;
            }
        }
        const float ol = env * m.gain * l * m.pan_l;
        const float or_ = env * m.gain * r * m.pan_r;
        if (to_main) {
            main_bus.l[i] += ol;
            main_bus.r[i] += or_;
        }
        out.sends.delay.l[i] += m.del * ol;
        out.sends.delay.r[i] += m.del * or_;
        out.sends.reverb.l[i] += m.rev * ol;
        out.sends.reverb.r[i] += m.rev * or_;
        out.sends.chorus.l[i] += m.chr * ol;
        out.sends.chorus.r[i] += m.chr * or_;
        if (record) out.record_tap.l[i] = ol, out.record_tap.r[i] = or_;
        if (sidechain) out.sidechain.l[i] = ol, out.sidechain.r[i] = or_;
    }
}

}  // namespace quill
