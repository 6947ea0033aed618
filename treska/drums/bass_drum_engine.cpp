/*
 * Renders two kick drums per block from one set of controls. `render` derives the pitch and a
 * low-pass coefficient, then writes the resonant drum to out, overdrives that buffer in place, and
 * writes the oscillator drum to aux. The two drums share no state with each other. `init` must run
 * before rendering, because it turns times in seconds into the sample counts and time constants
 * used by the resonant drum.
 */
#include "treska/drums/bass_drum_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// Soft knee applied to the negative half only.
float soften_negative(float x) noexcept {
    // An input of -1 gives -1.4 / 3, about -0.47, and large negative inputs level off at -0.7;
    // positive ones pass unchanged.
    return x < 0.0f ? 1.4f * x / (std::fabs(2.0f * x) + 1.0f) : x;
}

float fractional_part(float x) noexcept {
    return x - std::floor(x);
}

// Sine and softened triangle at phase `phase`, blended by `blend`.
float body(float phase, float amplitude, float blend) noexcept {
    const float x = clamp_nan(fractional_part(phase + 0.75f), 0.0f, 1.0f);
    const float s = interpolate(SINE_TABLE.data(), x, 512.0f);
    // The triangle runs from -1 at phase 0 to 1 at phase 0.5; the next step rounds its flanks, so
    // 0.5 becomes about 0.67 while the peaks stay at 1.
    float t = (phase < 0.5f ? phase : 1.0f - phase) * 4.0f - 1.0f;
    t = 2.0f * t / (std::fabs(t) + 1.0f);
    // A blend of 0 gives the triangle and 1 the sine. The offset of -0.6 makes the wave lopsided,
    // so the saturation in `render_tone` treats its halves differently.
    return ((s - t) * blend + t - 0.6f) * amplitude;
}

}  // namespace

void BassDrumEngine::init(float sample_rate) {
    tone_ = ToneDrum{};
    tone_.sample_rate = sample_rate;
    tone_.envelope_rate = sample_rate;
    const float g = tan_approx(5000.0f / sample_rate, FrequencyApprox::Fast);
    // The third value depends on the first two, as in `render_resonant`, and has to be recomputed
    // if either changes.
    tone_.click_filter = Svf{g, 0.5f, 1.0f / (g * g + 0.5f * g + 1.0f), 0.0f, 0.0f};
    drive_gain_ = 0.0f;
    drive_makeup_ = 0.0f;
    resonant_ = ResonantDrum{};
    resonant_.resonant_filter = SVF_AT_REST;
    // At 48 kHz the strike pulse lasts 48 samples and the FM pulse 288. The times below stay
    // fractional, as they are only used as divisors.
    pulse_length_ = sat_cast<std::int32_t>(0.001f * sample_rate);
    fm_pulse_length_ = sat_cast<std::int32_t>(0.006f * sample_rate);
    pulse_decay_time_ = 0.0002f * sample_rate;
    pulse_lp_time_ = 0.0001f * sample_rate;
    fm_decay_time_ = 0.05f * sample_rate;
}

void BassDrumEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                            std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    // Coefficient of the one-pole low-pass that ends both drums. It rises from 4 x f0 at TIMB 0
    // towards 2048 x f0, nine octaves up, and is capped at 1, where the filter passes its input
    // straight through.
    const float tone = fmin_nan(
        semitones_to_ratio(clamp_nan(108.0f * p.timbre, -128.0f, 127.0f)) * 4.0f * f0, 1.0f);
    const bool free = p.trigger == TRIGGER_UNPATCHED;
    render_resonant(p, f0, tone, free, out, out_size);
    // Has to follow `render_resonant`, whose output it reads and overwrites.
    render_overdrive(f0, p.harmonics, out, out_size);
    render_tone(p, f0, tone, free, aux, aux_size);
}

void BassDrumEngine::render_resonant(const EngineParameters& p, float f0, float tone, bool free,
                                     float* out, std::size_t size) noexcept {
    ResonantDrum& d = resonant_;
    if (p.trigger & TRIGGER_RISING_EDGE) {
        d.pulse.start(pulse_length_, 7.0f * p.accent + 3.0f);
        d.fm_pulse_counter = fm_pulse_length_;
        // Clears the pitch feedback so the previous hit's tail does not bend the start of this
        // one.
        d.resonator_lp_output = 0.0f;
    }
    const float s = p.harmonics;
    // The first quarter of HARM brings in the attack sweep, the second quarter the
    // self-modulation; above one half `render_overdrive` adds drive.
    const float attack_fm = fmin_nan(4.0f * s, 1.0f);
    const float self_fm = clamp_nan(4.0f * s - 1.0f, 0.0f, 1.0f);
    // Grows from 1500 at MORP 0 by 80 semitones, about a hundredfold. A larger q lowers the
    // filter's damping r, so the drum rings longer.
    const float q = semitones_to_ratio(clamp_nan(80.0f * p.morph, -128.0f, 127.0f)) * 1500.0f;
    const float input_scale = 0.001f / f0;
    const float pulse_mix = (0.25f + p.timbre) * 0.08f;
    ParameterInterpolator sine_amplitude(d.sine_amplitude, p.accent * p.morph, size);
    const float c1 = 1.0f / pulse_lp_time_;
    const float pulse_decay = 1.0f - 1.0f / pulse_decay_time_;
    const float fm_decay = 1.0f - 1.0f / fm_decay_time_;

    for (std::size_t i = 0; i < size; ++i) {
        const float pulse = d.pulse.step(pulse_decay);
        const float v = free ? 0.0f : pulse;
        d.pulse_lp += (v - d.pulse_lp) * c1;
        // Subtracting the smoothed pulse leaves its edges; a small share of the pulse itself is
        // kept.
        const float w = soften_negative(0.044f * v + (v - d.pulse_lp));

        float target = 0.0f;
        if (d.fm_pulse_counter > 0) {
            --d.fm_pulse_counter;
            // The value stays 0 while the counter runs and jumps to -0.8 on its last step, then
            // fades with a 50 ms time constant. The filter input subtracts 0.2 of it, so the
            // resonator gets a second push of 0.16 about 6 ms after the strike.
            d.fm_pulse = d.fm_pulse_counter == 0 ? -0.8f : 0.0f;
            target = free ? 0.0f : 1.0f;
        } else {
            d.fm_pulse *= fm_decay;
        }
        d.fm_pulse_lp += (target - d.fm_pulse_lp) * c1;

        // x stays above -0.7, so the self-modulation term below can only raise the pitch.
        const float x = soften_negative(10.0f * d.resonator_lp_output - 1.0f);
        // With full attack FM the sweep starts towards 2.7 x f0. The cap of 0.4 keeps the tangent
        // clear of its pole at half the sample rate.
        const float f = clamp_nan(
            (1.7f * attack_fm * d.fm_pulse_lp + 1.0f + (x + 0.7f) * 0.08f * self_fm) * f0, 0.0f,
            0.4f);

        float y;
        const float amplitude = sine_amplitude.next();
        if (free) {
            d.sine_phase = fractional_part(d.sine_phase + fmin_nan(f, 0.5f));
            y = amplitude * interpolate(SINE_TABLE.data(), d.sine_phase, 512.0f);
            // Stands in for the filter's low output, a quarter cycle from the tone, so the
            // self-modulation also works when free-running.
            d.resonator_lp_output =
                amplitude * interpolate(SINE_TABLE.data(), fmin_nan(d.sine_phase + 0.25f, 1.0f), 512.0f);
        } else {
            Svf& filter = d.resonant_filter;
            // Pitch changes on every sample, so all three coefficients are recomputed each time, h
            // last because it uses the other two.
            filter.g = tan_approx(f, FrequencyApprox::Dirty);
            filter.r = 1.0f / (f * q + 1.0f);
            filter.h = 1.0f / (filter.g * filter.g + filter.r * filter.g + 1.0f);
            const SvfOutputs o = filter.process((w - 0.2f * d.fm_pulse) * input_scale);
            y = o.band;
            d.resonator_lp_output = o.low;
        }
        d.tone_lp += (w * pulse_mix + y - d.tone_lp) * tone;
        out[i] = d.tone_lp;
    }
}

void BassDrumEngine::render_overdrive(float f0, float harmonics, float* out,
                                      std::size_t size) noexcept {
    // Ranges from 0.5 to 1. Only HARM above one half raises it, and less so for high notes, with
    // no effect from f0 = 1/16 up.
    const float d =
        fmax_nan(1.0f - 16.0f * f0, 0.0f) * fmax_nan(2.0f * harmonics - 1.0f, 0.0f) * 0.5f + 0.5f;
    const float d2 = d * d;
    // Gives 0.1875 - 0.0625 + 0.25 = 0.375 at d = 0.5 and 24 at d = 1, so most of the drive comes
    // near the top.
    const float gain = 24.0f * d2 * d2 * d2 * d - 0.5f * d2 * d + 0.5f * d;
    const float m = (gain - 0.33f) * (2.0f - d) * d + 0.33f;
    ParameterInterpolator drive(drive_gain_, gain, size);
    // Dividing by the clipped level evens out loudness as drive rises; m stays above 0.36, away
    // from zero.
    ParameterInterpolator makeup(drive_makeup_, 1.0f / soft_clip(m), size);
    for (std::size_t i = 0; i < size; ++i) {
        const float g = drive.next();
        out[i] = soft_clip(out[i] * g) * makeup.next();
    }
}

void BassDrumEngine::render_tone(const EngineParameters& p, float f0, float tone, bool free,
                                 float* aux, std::size_t size) noexcept {
    ToneDrum& d = tone_;
    const float rate = d.envelope_rate;
    if (p.trigger & TRIGGER_RISING_EDGE) {
        d.fm_envelope = 1.0f;
        // Accent 0 still gives a level of 0.3, and accent 1 gives 1.
        d.body_envelope = d.noise_envelope = 0.7f * p.accent + 0.3f;
        d.hold_counter = sat_cast<std::int32_t>(0.001f * rate);
        d.phase_reset_counter = sat_cast<std::int32_t>(0.0013f * rate);
    }
    const float s = p.harmonics;
    // Phase noise fades out for higher notes and is gone from f0 = 1/8. The less of it there is,
    // the more the body leans to the sine.
    const float phase_noise_amount = fmax_nan(1.0f - 8.0f * f0, 0.0f) *
                                     (free ? s : 0.4f - 0.25f * p.morph * p.morph);
    const float blend = 1.0f - phase_noise_amount;
    ParameterInterpolator frequency(d.frequency, f0, size);
    const float fm_depth = 3.5f * fmin_nan(2.0f * s, 1.0f);
    const float y = fmax_nan(2.0f * s - 1.0f, 0.0f);
    // The upper half of HARM stretches the pitch sweep's time constant from 8 ms to 40 ms, as 4 x
    // 1 + 1 = 5.
    const float fm_decay = 1.0f - 1.0f / (0.008f * rate * (4.0f * y * y + 1.0f));
    // MORP lengthens the body's time constant from 20 ms to 640 ms, as 60 semitones are a factor
    // of 32.
    const float body_decay =
        1.0f - semitones_to_ratio(clamp_nan(-60.0f * p.morph * p.morph, -128.0f, 127.0f)) /
                   (0.02f * rate);
    const float noise_decay = 1.0f - 200.0f / rate;

    if (free) {
        ParameterInterpolator amplitude(d.free_amplitude, p.accent * p.morph * p.morph, size);
        for (std::size_t i = 0; i < size; ++i) {
            d.phase_noise += (Random::get_float() - 0.5f - d.phase_noise) * 0.002f;
            d.phase = fractional_part(d.phase + frequency.next());
            const float phi = fractional_part(phase_noise_amount * d.phase_noise + d.phase);
            const float a = amplitude.next();
            const float b = body(phi, a, blend);
            d.output_lp += (-(0.3f * a + 3.0f * b / (std::fabs(b) + 2.0f)) - d.output_lp) * tone;
            aux[i] = d.output_lp;
        }
        // Free-running skips the envelopes and counters, which keep their values until a struck
        // block runs.
        return;
    }

    for (std::size_t i = 0; i < size; ++i) {
        const float u1 = Random::get_float();
        // For the first 1.3 ms the phase is pinned, so each hit starts from the same point of the
        // wave, and the pitch envelope waits at its peak.
        if (d.phase_reset_counter > 0) {
            --d.phase_reset_counter;
            d.phase = 0.25f;
        } else {
            d.fm_envelope *= fm_decay;
            const float f = frequency.next();
            d.phase = fractional_part(
                d.phase + fmin_nan((fm_depth * d.fm_envelope_smoothed + 1.0f) * f, 0.5f));
        }
        d.phase_noise += (u1 - 0.5f - d.phase_noise) * 0.002f;
        if (d.hold_counter > 0) {
            --d.hold_counter;
        } else {
            d.body_envelope *= body_decay;
            d.noise_envelope *= noise_decay;
        }
        const float phi = fractional_part(phase_noise_amount * d.phase_noise + d.phase);
        // Smoothing turns the jump at the trigger into a short ramp for all three envelopes.
        d.body_envelope_smoothed += (d.body_envelope - d.body_envelope_smoothed) * 0.1f;
        d.noise_envelope_smoothed += (d.noise_envelope - d.noise_envelope_smoothed) * 0.1f;
        d.fm_envelope_smoothed += (d.fm_envelope - d.fm_envelope_smoothed) * 0.1f;

        // The target is 0 during the hold and 1 after it. The value falls gradually but climbs in
        // steps of 0.5, so the end of the hold makes a sharp edge, which the filters below shape
        // into the click.
        const float click_target = d.hold_counter > 0 ? 0.0f : 1.0f;
        if (click_target > d.click) {
            d.click += 0.5f;
        } else {
            d.click += (click_target - d.click) * 0.1f;
        }
        d.click_lp += (d.click - d.click_lp) * 0.04f;
        const float click = d.click_filter.process(d.click - d.click_lp).low;

        const float u2 = Random::get_float();
        d.noise += (u2 - d.noise) * 0.05f;
        // The difference between the two low-passes is used as the noise, which removes the
        // constant part and the top end.
        d.noise_lp += (d.noise - d.noise_lp) * 0.005f;

        const float env = d.body_envelope_smoothed;
        const float b = body(phi, env, blend);
        d.output_lp += (-(0.3f * env + 3.0f * b / (std::fabs(b) + 2.0f)) -
                        (d.noise - d.noise_lp + click) * d.noise_envelope_smoothed * p.timbre -
                        d.output_lp) *
                       tone;
        aux[i] = d.output_lp;
    }
}

}  // namespace quill::treska
