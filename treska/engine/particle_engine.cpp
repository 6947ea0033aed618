/*
 * Each block sums six randomly fired, ringing filters into out and their bare impulses into aux,
 * then smooths out into the scratch block and blends it with a diffused copy. Filters and diffuser
 * lines carry over between blocks, so sounds keep ringing after the impulses that started them.
 */
#include "treska/engine/particle_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr float ALLPASS_COEFFICIENT = 0.625f;

float square(float x) noexcept {
    return x * x;
}

// Schroeder all-pass over the full line length. The oldest sample must be read before the write,
// which replaces it.
template <std::size_t N>
float allpass(ShortDelayLine<N>& line, float x) noexcept {
    const float d = line.oldest();
    const float w = x + ALLPASS_COEFFICIENT * d;
    line.write(w);
    return d - ALLPASS_COEFFICIENT * w;
}

// One impulse source: fires where a fresh uniform draw falls below the
// density, retuning its filter at its first impulse of the block.
void render_particle(Particle& particle, bool rising_edge, float density, float f0, float q,
                     float spread, float* out, float* aux, std::size_t size) noexcept {
    float u = Random::get_float();
    // Equality passes the test below, so a trigger makes every particle fire at full height on the
    // first sample.
    if (rising_edge) u = density;
    bool tuned = false;
    for (std::size_t j = 0; j < size; ++j) {
        float d = 0.0f;
        if (u <= density) {
            // Draws that pass lie between 0 and density, so the division spreads impulse heights
            // over 0 to 1.
            d = u / density;
            if (!tuned) {
                const float v = Random::get_float();
                const float detune = spread * (2.0f * v - 1.0f);
                const float fp =
                    fmin_nan(f0 * semitones_to_ratio(clamp_nan(detune, -128.0f, 127.0f)), 0.25f);
                Svf& filter = particle.filter;
                filter.g = tan_approx(fp, FrequencyApprox::Dirty);
                filter.r = 1.0f / q;
                // Scales down as resonance, pitch or density rises, to even out the level.
                particle.gain = 0.5f / std::sqrt(q * fp * std::sqrt(density));
                filter.h = 1.0f / (filter.g * filter.g + filter.r * filter.g + 1.0f);
                tuned = true;
            }
        }
        aux[j] += d;
        out[j] += particle.filter.process(particle.gain * d).band;
        u = Random::get_float();
    }
}

}  // namespace

// Leaves the LFO values alone: with lfo_x and lfo_y both zero the recurrence would stay at zero
// for good.
void Diffuser::clear() noexcept {
    ap1.reset();
    ap2.reset();
    ap3.reset();
    ap4.reset();
    ap5.reset();
    ap6.reset();
    loop.reset();
    lfo_counter = 0;
}

float Diffuser::process(float x, float feedback) noexcept {
    // Counts down and wraps from 0 to 8191. As 8192 is a multiple of 32, the LFO steps evenly
    // every 32 samples.
    lfo_counter = (lfo_counter - 1) & 8191;
    if (lfo_counter % 32 == 0) {
        const float y = lfo_y;
        lfo_y = lfo_coefficient * y - lfo_x;
        lfo_x = y;
    }
    // The LFO swings about -0.5 to 0.5, so e runs from about 0 to 1 and the ap4 delay from about
    // 400 to 443, just inside its 444 samples.
    const float e = lfo_x + 0.5f;

    float s = allpass(ap1, x);
    s = allpass(ap2, s);
    s = allpass(ap3, s);

    const float d4 = ap4.read(e * 43.0f + 400.0f);
    const float w4 = s + ALLPASS_COEFFICIENT * d4;
    ap4.write(w4);
    s = d4 - ALLPASS_COEFFICIENT * w4;

    const float d7 = loop.read(e * 340.0f + 3070.0f);
    // The loop's output returns through this one-pole low-pass, so repeats get darker. The loop
    // line is read here and written only at the end, after ap5 and ap6.
    lp += (feedback * d7 + s - lp) * 0.75f;

    // Same structure as allpass() with the coefficient's sign flipped.
    const float d5 = ap5.oldest();
    const float w5 = lp - ALLPASS_COEFFICIENT * d5;
    ap5.write(w5);
    s = d5 + ALLPASS_COEFFICIENT * w5;

    s = allpass(ap6, s);
    loop.write(s);
    return s;
}

ParticleEngine::ParticleEngine(std::size_t block_size) : scratch_(block_size, 0.0f) {
    init(48000.0f);
}

void ParticleEngine::init(float sample_rate) {
    for (Particle& particle : particles_) {
        particle.gain = 0.0f;
        particle.filter = SVF_AT_REST;
    }
    post_filter_ = SVF_AT_REST;
    sample_rate_ = sample_rate;

    // Parabolic approximation of the recurrence coefficient 2cos(w) for a 0.3 Hz LFO stepped every
    // 32 samples. At 48000 a becomes 0.2498 and the coefficient lands just under 2, which gives a
    // slow sine.
    float a = 32.0f * 0.3f / sample_rate - 0.25f;
    float sign;
    if (a < 0.0f) {
        a = -a;
        sign = 16.0f;
    } else {
        sign = -16.0f;
        if (a > 0.5f) {
            a -= 0.5f;
            sign = 16.0f;
        }
    }
    diffuser_.lfo_coefficient = (1.0f - 2.0f * a) * sign * a;
    diffuser_.lfo_x = diffuser_.lfo_coefficient * 0.25f;
    diffuser_.lfo_y = 0.5f;
    diffuser_.lp = 0.0f;
    diffuser_.clear();
}

void ParticleEngine::reset() {
    diffuser_.clear();
}

void ParticleEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                            std::size_t aux_size, std::uint8_t&) {
    const std::size_t size = std::min({out_size, aux_size, scratch_.size()});
    const float f0 = note_to_frequency(p.note, p.a0);
    const float rate = note_to_frequency(60.0f + 72.0f * p.timbre * p.timbre, p.a0);
    // Chance per sample that one particle fires; the six together average rate * rate impulses.
    const float density = rate * rate / 6.0f;
    const float resonance =
        p.morph >= 0.5f ? semitones_to_ratio(clamp_nan(120.0f * (p.morph - 0.5f), -128.0f, 127.0f))
                        : 1.0f;
    // Stays at 1.5 up to morph 0.5; morph 0.6 doubles resonance and gives 4.5.
    const float q = resonance * resonance + 0.5f;
    const float spread = 48.0f * p.harmonics * p.harmonics;
    const bool rising = (p.trigger & TRIGGER_RISING_EDGE) != 0;

    // The particles add to both buffers, so they must start from zero.
    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    for (Particle& particle : particles_) {
        render_particle(particle, rising, density, f0, q, spread, out, aux, size);
    }

    const float fp = fmin_nan(f0, 0.49f);
    post_filter_.g = tan_approx(fp, FrequencyApprox::Dirty);
    post_filter_.r = 2.0f;
    post_filter_.h = 1.0f / (post_filter_.g * post_filter_.g + 2.0f * post_filter_.g + 1.0f);
    for (std::size_t j = 0; j < size; ++j) scratch_[j] = post_filter_.process(out[j]).low;

    // Morph 0 gives wet 0.8 and feedback 0.75; morph 0.25 gives m = 0.25, wet 0.05 and feedback
    // 0.375. From 0.5 up wet is 0, yet the diffuser still runs and its lines stay current.
    const float m = p.morph < 0.5f ? square(2.0f * std::fabs(p.morph - 0.5f)) : 0.0f;
    const float wet = 0.8f * m * m;
    const float feedback = 0.5f * m + 0.25f;
    for (std::size_t j = 0; j < size; ++j) {
        const float x = scratch_[j];
        const float diffused = diffuser_.process(x, feedback);
        out[j] = x + (2.0f * diffused - x) * wet;
    }
}

}  // namespace quill::treska
