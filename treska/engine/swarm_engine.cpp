/*
 * Renders eight voices by adding them into cleared buffers, saws to out and sines to aux. For each
 * voice the grain clock moves first, then the envelope that reads its phase, then one frequency is
 * worked out for both oscillators, so that order matters. These values change once per block, and
 * the oscillators ramp towards them sample by sample.
 */
#include "treska/engine/swarm_engine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "treska/utils/dsp_tables.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

float clamped_ratio(float semitones) noexcept {
    return semitones_to_ratio(clamp_nan(semitones, -128.0f, 127.0f));
}

// Advances the grain clock; on a rising edge or a wrap draws the next random
// pitch target and the next burst rate.
void step_burst(SwarmVoice& v, std::uint8_t trigger, float clock, std::size_t size) noexcept {
    float rate = v.burst_rate;
    if (trigger & TRIGGER_RISING_EDGE) {
        v.burst_phase = 0.5f;
        rate = 16.0f;
    } else {
        // A new voice has burst_rate 0, so without a trigger its clock stands still until a rising
        // edge. Running free it still gets a rate in its first block, because burst_phase starts
        // at 1 and wraps at once.
        v.burst_phase += clock * static_cast<float>(size) * v.burst_rate;
        if (v.burst_phase < 1.0f) return;
        v.burst_phase -= std::trunc(v.burst_phase);
    }
    // The old target becomes the new start, so at a wrap the pitch line continues from where it
    // ended. The delta must be taken after the start has moved.
    v.random_start += v.random_delta;
    v.random_delta = Random::get_float() - v.random_start;
    const float r2 = Random::get_float();
    v.burst_rate = (trigger & TRIGGER_UNPATCHED) ? 0.5f + 1.5f * r2 : rate * (0.8f + 0.2f * r2);
}

// Raised-cosine grain of width 2 / density around burst phase 0.5, or a
// steady level below density 1; a change between the two eases in.
void step_envelope(SwarmVoice& v, float density) noexcept {
    float c = 1.0f;
    if (density >= 1.0f) {
        // The centre gives u = 1.25, a quarter turn, where the sine peaks and c is 1. With density
        // 4 and phase 0.75, u = 1.75 and c is 0.
        const float u = clamp_nan((v.burst_phase - 0.5f) * density, -1.0f, 1.0f) * 0.5f + 1.25f;
        const float w = clamp_nan(u - std::trunc(u), 0.0f, 1.0f);
        c = (interpolate(SINE_TABLE.data(), w, 512.0f) + 1.0f) * 0.5f;
        if (v.previous_density < 1.0f) v.transition = 0.5f;
    } else if (v.previous_density >= 1.0f) {
        v.transition = 0.5f;
    }
    // Right after a change the factor below is 0.5 - 0.475 = 0.025; it climbs back towards 0.5
    // block by block.
    v.transition *= 0.95f;
    v.previous_density = density;
    v.envelope += (c - v.envelope) * (0.5f - v.transition);
}

void render_saw(SwarmVoice& v, float f, float* out, std::size_t size) noexcept {
    ParameterInterpolator fm(v.saw_frequency, fmin_nan(f, 0.25f), size);
    ParameterInterpolator am(v.saw_amplitude, v.envelope * 0.125f, size);
    for (std::size_t i = 0; i < size; ++i) {
        const float frequency = fm.next();
        const float amplitude = am.next();
        v.saw_phase += frequency;
        float this_sample = v.saw_next_sample;
        float carry = 0.0f;
        if (v.saw_phase >= 1.0f) {
            v.saw_phase -= 1.0f;
            // Fraction of a sample since the wrap: phase 0.95 plus 0.1 wraps to 0.05, so t = 0.5.
            // The correction spans two samples, which is why output runs one sample late through
            // saw_next_sample.
            const float t = v.saw_phase / frequency;
            this_sample -= this_blep_sample(t);
            carry = -next_blep_sample(t);
        }
        out[i] += (2.0f * this_sample - 1.0f) * amplitude;
        v.saw_next_sample = carry + v.saw_phase;
    }
}

void render_sine(SwarmVoice& v, float f, float* aux, std::size_t size) noexcept {
    const bool too_high = f >= 0.25f;
    const float amplitude = too_high ? 0.0f : v.envelope * 0.125f * (1.0f - 4.0f * f);
    const float w = too_high ? 0.7853982f : 3.1415927f * f;
    const float coefficient = w * (2.0f - 0.32f * w * w);

    const float energy = v.sine_x * v.sine_x + v.sine_y * v.sine_y;
    if (energy <= 0.5f || energy >= 2.0f) {
        const float r = fast_inverse_sqrt(energy);
        v.sine_x *= r;
        v.sine_y *= r;
    }
    ParameterInterpolator cm(v.sine_coefficient, coefficient, size);
    ParameterInterpolator am(v.sine_amplitude, amplitude, size);
    for (std::size_t i = 0; i < size; ++i) {
        const float c = cm.next();
        const float a = am.next();
        // The second update must use the new sine_x; with the old one the amplitude would grow
        // with every sample.
        v.sine_x += c * v.sine_y;
        aux[i] += a * v.sine_x;
        v.sine_y -= c * v.sine_x;
    }
}

}  // namespace

float fast_inverse_sqrt(float x) noexcept {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    // Halving the bits halves the exponent and the subtraction negates it. This holds for positive
    // normal x only.
    const float r = std::bit_cast<float>(0x5F3759DFu - (bits >> 1));
    return r * (1.5f - 0.5f * x * r * r);
}

void SwarmEngine::init(float) {
    for (std::size_t k = 0; k < voices_.size(); ++k) {
        voices_[k] = SwarmVoice{};
        // Ranks run from -1 to 4/3, and voice 3 gets 0, so it stays on the played note whatever
        // the spread.
        voices_[k].rank = (static_cast<float>(k) - 3.0f) / 3.0f;
    }
}

void SwarmEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    const std::size_t size = std::min(out_size, aux_size);
    const float f0 = note_to_frequency(p.note, p.a0);
    const float clock = 0.025f * p.a0 * 0.25f * clamped_ratio(p.timbre * 120.0f - 9.0f);
    float density = 0.25f * clamped_ratio((1.0f - p.morph) * 84.0f);
    const float spread = p.harmonics * p.harmonics * p.harmonics;

    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    for (SwarmVoice& v : voices_) {
        step_burst(v, p.trigger, clock, size);
        step_envelope(v, density);
        const float wander = density >= 1.0f
                                 ? v.random_start
                                 : (v.random_start + v.random_delta * v.burst_phase) * 2.0f - 1.0f;
        const float f = f0 * clamped_ratio(wander * 48.0f * spread * v.rank) *
                        ((v.rank + 0.01f) * v.rank * spread * 0.25f + 1.0f);
        render_saw(v, f, out, size);
        render_sine(v, f, aux, size);
        // Later voices are slightly sparser, so near density 1 some play grains while others are
        // already steady.
        density *= 0.97f;
    }
}

}  // namespace quill::treska
