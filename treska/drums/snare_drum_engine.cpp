/*
 * Each render call turns the controls into one pitch, a noise share and a decay curve, then runs
 * two independent voices from them, one into each output buffer. A rising trigger only reloads
 * counters and envelopes; the sample loops then let them fall, so a hit carries over block
 * boundaries in the two state structs. With the trigger unpatched, the same loops drone at a level
 * of accent times morph. Filter coefficients are set once per block, before the loop that uses
 * them.
 */
#include "treska/drums/snare_drum_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr OnePole ONE_POLE_AT_REST = {0.03142751f, 0.9695301f, 0.0f};

float ratio(float semitones) noexcept {
    return semitones_to_ratio(clamp_nan(semitones, -128.0f, 127.0f));
}

// Works out the shared divisor once, so the sample loop needs no division. A smaller r means less
// damping and a longer ring.
void tune(Svf& filter, float f, float r) noexcept {
    filter.g = tan_approx(f, FrequencyApprox::Fast);
    filter.r = r;
    filter.h = 1.0f / (filter.g * filter.g + r * filter.g + 1.0f);
}

// Folds the phase into a triangle, then bends it with t / (|t| + 1). With an offset of 1.3, t runs
// from -1.3 to 0.7 and the result from about -1.13 to 0.82, so the wave is lopsided.
float soft_triangle(float phase, float offset) noexcept {
    const float t = (phase < 0.5f ? phase : 1.0f - phase) * 4.0f - offset;
    return 2.0f * t / (std::fabs(t) + 1.0f);
}

}  // namespace

void SnareDrumEngine::init(float sample_rate) {
    resonant_ = ResonantDrum{};
    resonant_.modes.fill(SVF_AT_REST);
    resonant_.noise_filter = SVF_AT_REST;
    pulse_length_ = sat_cast<std::int32_t>(0.001f * sample_rate);
    pulse_decay_time_ = sat_cast<std::int32_t>(0.0001f * sample_rate);
    tone_ = ToneDrum{};
    tone_.sample_rate = sample_rate;
    tone_.tone_filter = ONE_POLE_AT_REST;
    tone_.noise_highpass = ONE_POLE_AT_REST;
    tone_.noise_filter = SVF_AT_REST;
}

void SnareDrumEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                             std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const bool free = p.trigger == TRIGGER_UNPATCHED;
    // The slope of 1.1 and the offset give both ends a dead zone: below about 0.045 there is no
    // noise, above about 0.955 nothing but noise.
    const float snappiness = clamp_nan(1.1f * p.harmonics - 0.05f, 0.0f, 1.0f);
    // A cubic that keeps 0 and 1 in place but flattens the middle: 0.5 gives 0.375.
    const float curve = ((p.morph - 1.0f) * p.morph + 1.0f) * p.morph;
    render_resonant(p, f0, snappiness, curve, free, out, out_size);
    render_tone(p, f0, snappiness, curve, free, aux, aux_size);
}

void SnareDrumEngine::render_resonant(const EngineParameters& p, float f0, float snappiness,
                                      float curve, bool free, float* out,
                                      std::size_t size) noexcept {
    ResonantDrum& d = resonant_;
    if (p.trigger & TRIGGER_RISING_EDGE) {
        // The height runs from 3 to 10 with accent. The modes are not cleared, so a new hit adds
        // to what still rings.
        d.pulse.start(pulse_length_, 7.0f * p.accent + 3.0f);
        d.noise_envelope = 2.0f;
    }
    constexpr std::array<float, 5> MODE_RATIOS = {1.0f, 2.0f, 3.18f, 4.16f, 5.62f};
    std::array<float, 5> f{};
    const float q = ratio(84.0f * curve) * 2000.0f;
    for (std::size_t k = 0; k < 5; ++k) {
        // The cap keeps high modes below half the sample rate, where the tangent in tune() runs
        // off to infinity.
        f[k] = fmin_nan(MODE_RATIOS[k] * f0, 0.499f);
        // Scaling q by the mode's own frequency makes the ring time depend mainly on q rather than
        // on pitch. The upper modes get a quarter of q and so die away sooner than the first.
        const float r = 1.0f / ((k == 0 ? q : 0.25f * q) * f[k] + 1.0f);
        tune(d.modes[k], f[k], r);
    }
    const float leak = (2.0f - p.harmonics) * p.harmonics * 0.1f;

    std::array<float, 5> gains{};
    const float t = p.timbre;
    // Both branches give 1.5 and 2.15 for the first two modes at 2/3, so there is no jump. Below
    // that point only two modes sound; at 1 the gains are 1, 1.45, 1, 1, 1.
    if (t < 2.0f / 3.0f) {
        const float w = 1.5f * t;
        gains = {4.5f * (1.0f - w) * (1.0f - w) + 1.5f, 2.0f * w + 0.15f, 0.0f, 0.0f, 0.0f};
    } else {
        const float w = 3.0f * (t - 2.0f / 3.0f);
        const float w2 = w * w;
        gains = {1.5f - 0.5f * w, 2.15f - 0.7f * w, w, w2, w2 * w2};
    }

    const float fn = clamp_nan(16.0f * f0, 0.0f, 0.499f);
    tune(d.noise_filter, fn, 1.0f / (1.5f * fn + 1.0f));
    const float noise_decay = 1.0f - 0.0017f * ratio(-(10.0f * p.harmonics + 50.0f) * p.morph);
    // The decay time is 0.1 ms in samples, at least one sample: below 10 kHz it
    // would otherwise be 0 and the pulse would blow up.
    const float pulse_decay =
        1.0f - 1.0f / static_cast<float>(std::max<std::int32_t>(1, pulse_decay_time_));
    ParameterInterpolator free_amplitude(d.free_amplitude, p.accent * p.morph, size);

    for (std::size_t i = 0; i < size; ++i) {
        const float pulse = d.pulse.step(pulse_decay);
        const float amplitude = free_amplitude.next();
        d.pulse_lp += (pulse - d.pulse_lp) * 0.75f;

        float y = 0.0f;
        // Unpatched, plain sines at the mode frequencies replace the filters, which are not run
        // and keep their state.
        if (free) {
            for (std::size_t k = 0; k < 5; ++k) {
                float& phase = d.sine_phases[k];
                phase += f[k];
                // One subtraction is enough because each step is at most 0.499.
                if (phase >= 1.0f) phase -= 1.0f;
                y += gains[k] * interpolate(SINE_TABLE.data(), phase, 512.0f) * amplitude * 0.25f;
            }
        } else {
            // Subtracting the low-passed pulse leaves mostly its edges, so the first mode is
            // struck by clicks, while the others get the scaled pulse itself.
            const float x0 = (pulse - d.pulse_lp) + 0.006f * pulse;
            const float x = 0.026f * pulse;
            const float l = leak * x;
            y = gains[0] * (d.modes[0].process(x0).band + leak * x0);
            for (std::size_t k = 1; k < 5; ++k) y += gains[k] * (d.modes[k].process(x).band + l);
        }
        // Clipping comes before the mix, so loud modes do not squash the noise.
        y = soft_clip(y);

        d.noise_envelope *= noise_decay;
        const float n = fmax_nan(2.0f * Random::get_float() - 1.0f, 0.0f);
        const float a = free ? amplitude : d.noise_envelope;
        const float noise = d.noise_filter.process(2.0f * a * snappiness * n).band;
        out[i] = y * (1.0f - snappiness) + noise;
    }
}

void SnareDrumEngine::render_tone(const EngineParameters& p, float f0, float snappiness,
                                  float curve, bool free, float* aux, std::size_t size) noexcept {
    ToneDrum& d = tone_;
    const float rate = d.sample_rate;
    const float t = p.timbre;
    if (p.trigger & TRIGGER_RISING_EDGE) {
        // Even with no accent a hit starts at 0.3. Clearing both phases below makes each hit begin
        // at the same point of the wave.
        d.body_envelope = d.noise_envelope = 0.7f * p.accent + 0.3f;
        d.fm_envelope = 1.0f;
        d.phase_1 = d.phase_2 = 0.0f;
        // The noise stays level for 40 to 70 ms before it decays, which is 1920 to 3360 samples at
        // 48 kHz.
        d.hold_counter = sat_cast<std::int32_t>((0.03f * p.morph + 0.04f) * rate);
    }
    tune(d.noise_filter, fmin_nan(35.0f * f0, 0.5f), 1.0f / (2.0f * snappiness + 0.5f));
    d.noise_highpass.set_f(fmin_nan(10.0f * f0, 0.5f), FrequencyApprox::Fast);
    d.tone_filter.set_f(3.0f * f0, FrequencyApprox::Fast);
    // The exponent, in semitones, divides the decay rate. At 48 kHz with all three controls at 0
    // the time constant is 720 samples; a curve of 1 alone slows it by 64 to 46080.
    const float body_decay =
        1.0f - ratio(-12.0f * t * t - 72.0f * curve + 7.0f * p.harmonics) / (0.015f * rate);
    const float noise_decay =
        1.0f - ratio(-60.0f * p.morph - 7.0f * p.harmonics) / (0.01f * rate);
    const float fm_decay = 1.0f - 1.0f / (0.007f * rate);
    const float reflect = clamp_nan((0.125f - f0) * 8.0f, 0.0f, 1.0f);
    const float reflection = reflect * reflect * t * t;
    // Square roots keep the summed power of body and noise steady as one replaces the other.
    const float body_gain = std::sqrt(1.0f - snappiness);
    const float noise_gain = std::sqrt(snappiness);
    ParameterInterpolator free_amplitude(d.free_amplitude, p.accent * p.morph, size);

    for (std::size_t i = 0; i < size; ++i) {
        if (free) {
            d.body_envelope = d.noise_envelope = free_amplitude.next();
            d.fm_envelope = 0.0f;
        } else {
            d.body_envelope *= body_decay;
            if (d.hold_counter > 0) {
                --d.hold_counter;
            } else {
                d.noise_envelope *= noise_decay;
            }
            d.fm_envelope *= fm_decay;
        }

        // With timbre at 1 a hit starts at five times the note's frequency and falls back to it as
        // the envelope dies.
        const float increment = (4.0f * t * t * d.fm_envelope + 1.0f) * f0;
        d.phase_1 += increment;
        d.phase_2 += 1.47f * increment;
        if (reflection <= 0.1f) {
            if (d.phase_1 >= 1.0f) d.phase_1 -= 1.0f;
            if (d.phase_2 >= 1.0f) d.phase_2 -= 1.0f;
        } else {
            // Low notes with a bright tone reflect at a limit that moves with
            // both phases, which bends the triangles.
            const float limit = 1.0f + ((d.phase_1 > 0.5f ? -1.0f : 1.0f) +
                                        (d.phase_2 > 0.5f ? -1.0f : 1.0f)) *
                                           0.025f * reflection;
            // A phase near its limit is itself above 0.5, so the limit is 1 if the other phase is
            // lower, or 1 - 0.05 * reflection if both are high. With a reflection of 0.9 that is
            // 0.955, and a phase of 0.96 turns into 0.04.
            if (d.phase_1 >= limit) d.phase_1 = 1.0f - d.phase_1;
            if (d.phase_2 >= limit) d.phase_2 = 1.0f - d.phase_2;
        }

        const float tone = body_gain * d.body_envelope *
                           (0.6f * soft_triangle(d.phase_1, 1.3f) +
                            0.25f * soft_triangle(d.phase_2, 1.3f) - 0.1f);
        const float noise =
            d.noise_highpass.process(d.noise_filter.process(Random::get_float()).low).high;
        // The pitch envelope also adds a short burst to the noise that ignores accent. The 0.1
        // lets the envelope itself through as a low thump.
        aux[i] = (d.fm_envelope + d.noise_envelope) * (noise + 0.1f) * noise_gain +
                 d.tone_filter.process(tone).low;
    }
}

}  // namespace quill::treska
