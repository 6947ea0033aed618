/*
 * Two grainlet oscillators, each a sine restarted every carrier cycle under a window, are summed
 * and high-passed into out, and a formant sync oscillator then fills aux. Both oscillator kinds
 * restart between samples, so they measure the jump at the exact moment and spread a correction
 * over two samples. That is why next_sample_ holds each value back, delaying output by one sample.
 * Shared controls are turned into frequencies and shapes once per block, and the oscillators ramp
 * to them.
 */
#include "treska/engine/grain_engine.hpp"

#include <algorithm>

#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// Phase offset and level of the sync oscillator's formant for the mode
// control: three waveform families split at 0.333 and 0.666.
struct FormantMode {
    float offset;
    float level;
};

FormantMode formant_mode(float m) noexcept {
    if (m < 0.333f) return {1.5f * m + 0.25f, 1.0f};
    const float offset = 0.7495f - 0.75f * (m - 0.33f);
    // This level cancels the sine at formant phase 0, so each restart begins at -level whatever
    // the window.
    if (m < 0.666f) return {offset, -sine(offset)};
    return {offset, 0.001f};
}

// The carrier term: a raised cosine fading in below shape 0.5, a shifted
// sine above.
float carrier_term(float c, float s) noexcept {
    // Both forms equal sine(c + 0.25) at shape 0.5, so the switch is seamless. At shape 0 the term
    // is a constant 1.
    if (s < 0.5f) return 1.0f + 2.0f * s * (sine(c + 0.25f) - 1.0f);
    return sine(c + 0.5f * s);
}

}  // namespace

// Maps grain time t to a stretch of a sine, giving a gain from 0 to 0.5. The first third of shape
// widens a pulse that at shape 0 is over by t = 1/16, the second moves its peak towards the start,
// and the last begins at the peak and falls ever faster.
float grain_window(float t, float shape) noexcept {
    const float x = 3.0f * shape;
    const std::int32_t i = sat_cast<std::int32_t>(x);
    const float r = x - static_cast<float>(i);
    const float q = 1.0f - r;
    float w;
    if (i <= 0) {
        w = fmin_nan((15.0f * q * q * q + 1.0f) * t, 1.0f) + 0.75f;
    } else if (i == 1) {
        // The peak's position: shape 0.5 gives q = 0.5 and m of about 0.063. The added 0.001 keeps
        // the division by m defined.
        const float m = 0.499f * q * q * q + 0.001f;
        w = (t < m ? 0.5f * t / m : 0.5f + 0.5f * (t - m) / (1.0f - m)) + 0.75f;
    } else {
        w = fmin_nan((14.5f * r * r * r + 0.5f) * t + 0.25f, 0.75f);
    }
    return (sine(w) + 1.0f) * 0.25f;
}

void GrainletOscillator::render(float carrier_frequency, float formant_frequency,
                                float carrier_shape, float carrier_bleed, float* out,
                                std::size_t size) noexcept {
    ParameterInterpolator carrier(carrier_frequency_, fmin_nan(carrier_frequency, 0.125f), size);
    ParameterInterpolator formant(formant_frequency_, fmin_nan(formant_frequency, 0.25f), size);
    // Shape and bleed are also needed between samples, at a grain's start.
    const ParameterInterpolator shape_ramp(carrier_shape_, carrier_shape, size);
    const ParameterInterpolator bleed_ramp(carrier_bleed_, carrier_bleed, size);
    float s = shape_ramp.value();
    float b = bleed_ramp.value();
    const float ds = shape_ramp.increment();
    const float db = bleed_ramp.increment();

    for (std::size_t i = 0; i < size; ++i) {
        const float cf = carrier.next();
        const float ff = formant.next();
        carrier_phase_ += cf;
        float this_sample = next_sample_;
        float next = 0.0f;
        if (carrier_phase_ >= 1.0f) {
            carrier_phase_ -= 1.0f;
            // The fraction of a sample since the wrap. With cf = 0.1 and a phase reaching 1.07, t
            // is 0.7, so the wrap came 0.3 of a sample after the previous one; k is that 0.3.
            const float t = carrier_phase_ / cf;
            const float k = 1.0f - t;
            const float s_reset = s + ds * k;
            const float b_reset = b + db * k;
            const float q = formant_phase_ + ff * k;
            const float before = (sine(q) + b_reset) * grain_window(1.0f, s_reset) / (b_reset + 1.0f);
            const float b_after = b + db;
            // The restarted formant sine is 0 here, so only the bleed is left.
            const float after = b_after * grain_window(0.0f, s + ds) / (b_after + 1.0f);
            const float z = after - before;
            this_sample += z * this_blep_sample(t);
            next += z * next_blep_sample(t);
            // The formant restarts at the wrap, so it has run only for the remaining t of this
            // sample.
            formant_phase_ = ff * t;
        } else {
            formant_phase_ += ff;
            if (formant_phase_ >= 1.0f) formant_phase_ -= 1.0f;
        }
        s += ds;
        b += db;
        next += (sine(formant_phase_) + b) * grain_window(carrier_phase_, s) / (b + 1.0f);
        out[i] = this_sample;
        next_sample_ = next;
    }
}

void FormantSyncOscillator::render(float carrier_frequency, float formant_frequency, float shape,
                                   float mode, float* out, std::size_t size) noexcept {
    ParameterInterpolator carrier(carrier_frequency_, fmin_nan(carrier_frequency, 0.125f), size);
    ParameterInterpolator formant(formant_frequency_, fmin_nan(formant_frequency, 0.25f), size);
    // Shape and mode are also needed between samples, at a formant reset.
    const ParameterInterpolator shape_ramp(shape_, shape, size);
    const ParameterInterpolator mode_ramp(mode_, mode, size);
    float s = shape_ramp.value();
    float m = mode_ramp.value();
    const float ds = shape_ramp.increment();
    const float dm = mode_ramp.increment();

    for (std::size_t i = 0; i < size; ++i) {
        const float cf = carrier.next();
        const float ff = formant.next();
        // Runs at twice the carrier, so the formant restarts at the middle and at the end of each
        // carrier cycle.
        sync_phase_ += 2.0f * cf;
        float c = carrier_phase_ + cf;
        float this_sample = next_sample_;
        float next = 0.0f;
        if (sync_phase_ >= 1.0f) {
            sync_phase_ -= 1.0f;
            const float t = sync_phase_ / (2.0f * cf);
            const float u = 1.0f - t;
            // Below 1 this is the mid-cycle restart, where the carrier phase is 0.5 on both sides;
            // otherwise it goes from 1 to 0.
            const float c_before = c < 1.0f ? 0.5f : 1.0f;
            const float c_after = c >= 1.0f ? 0.0f : 0.5f;
            const FormantMode mode_before = formant_mode(m + dm * u);
            // The window has closed by the end of a sync cycle, so only the level term remains.
            const float before = -mode_before.level * carrier_term(c_before, s + ds * u);
            const float s_after = s + ds;
            const FormantMode mode_after = formant_mode(m + dm);
            const float window = s_after < 0.5f && c_after >= 0.5f ? 2.0f * s_after : 1.0f;
            const float after =
                ((sine(mode_after.offset) + mode_after.level) * window - mode_after.level) *
                carrier_term(c_after, s_after);
            const float z = after - before;
            this_sample += z * this_blep_sample(t);
            next += z * next_blep_sample(t);
            formant_phase_ = t * ff;
            // Takes the carrier phase from the sync phase at each full cycle, so rounding cannot
            // pull the two apart.
            if (c > 1.0f) c = 0.5f * sync_phase_;
        } else {
            formant_phase_ += ff;
            if (formant_phase_ >= 1.0f) formant_phase_ -= 1.0f;
        }
        carrier_phase_ = c >= 1.0f ? c - 1.0f : c;
        s += ds;
        m += dm;

        float window = (sine(0.5f * sync_phase_ + 0.25f) + 1.0f) * 0.5f;
        // Below shape 0.5 the second half-cycle fades, until at 0 the formant is heard once per
        // carrier cycle.
        if (s < 0.5f && carrier_phase_ >= 0.5f) window *= 2.0f * s;
        const FormantMode fm = formant_mode(m);
        next += ((sine(formant_phase_ + fm.offset) + fm.level) * window - fm.level) *
                carrier_term(carrier_phase_, s);
        out[i] = this_sample;
        next_sample_ = next;
    }
}

void GranularEngine::init(float) {
    sync_oscillator_.init();
    for (auto& grainlet : grainlets_) grainlet.init();
    dc_blocker_.g = 0.0314275f;
    dc_blocker_.gi = 0.9695301f;
    dc_blocker_.state = 0.0f;
}

void GranularEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                            std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float f1 = note_to_frequency(24.0f + 84.0f * p.timbre, p.a0);
    const float f2 =
        f1 * semitones_to_ratio(clamp_nan(48.0f * p.harmonics - 24.0f, -128.0f, 127.0f));

    // Bleed is 1 at harmonics 0, 0.75 at 0.25 and 0 from 0.5 up.
    const float u = p.harmonics < 0.5f ? 1.0f - 2.0f * p.harmonics : 0.0f;
    const float bleed = (2.0f - u) * u;
    // Pulls the window towards the smooth shape 0.33 as pitch rises. From 1/24 cycles per sample
    // on, morph no longer affects it.
    const float shape = 0.33f + (p.morph - 0.33f) * fmax_nan(1.0f - 24.0f * f0, 0.0f);

    grainlets_[0].render(f0, f1, shape, bleed, out, out_size);
    grainlets_[1].render(f0, f2, shape, bleed, aux, aux_size);

    // The cutoff follows the note at 0.3 of its frequency, which removes the offset of the
    // windowed grains but spares the fundamental.
    dc_blocker_.g = tan_approx(0.3f * f0, FrequencyApprox::Dirty);
    dc_blocker_.gi = 1.0f / (1.0f + dc_blocker_.g);
    const std::size_t size = std::min(out_size, aux_size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = dc_blocker_.process(out[i] + aux[i]).high;
    }

    // Must come after the mix above, since until then aux holds the second grainlet.
    sync_oscillator_.render(f0, note_to_frequency(p.note + 96.0f * p.timbre, p.a0), p.morph,
                            p.harmonics, aux, aux_size);
}

}  // namespace quill::treska
