/*
 * Renders two hi-hats per block by running one signal chain twice with different variants. In each
 * core a metallic source passes through a band-pass, is mixed with sample-and-hold noise, shaped
 * by an envelope or a free-running level, and finally high-passed. The cores keep separate state
 * but share the scratch buffers, so they must run one after the other.
 */
#include "treska/drums/hihat.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr std::array<float, 6> SQUARE_RATIOS = {1.0f, 1.304f, 1.466f, 1.787f, 1.932f, 2.536f};
constexpr std::array<std::array<float, 2>, 3> RING_PAIR_FREQUENCIES = {{
    {200.0f, 7530.0f},
    {510.0f, 8075.0f},
    {730.0f, 10500.0f},
}};

float ratio(float semitones) noexcept {
    return semitones_to_ratio(clamp_nan(semitones, -128.0f, 127.0f));
}

}  // namespace

void HiHatSaw::render(float target, float* out, std::size_t size) noexcept {
    target = clamp_nan(target, 0.000001f, 0.25f);
    ParameterInterpolator fm(frequency, target, size);
    for (std::size_t i = 0; i < size; ++i) out[i] = 2.0f * saw.step(fm.next()) - 1.0f;
}

void HiHatCore::init(float sample_rate) noexcept {
    for (RingPair& pair : pairs_) {
        pair.square.init(sample_rate);
        pair.saw = HiHatSaw{};
    }
    ring_sample_rate_ = sample_rate;
    filter_sample_rate_ = sample_rate;
    envelope_ = 0.0f;
    noise_phase_ = 0.0f;
    noise_value_ = 0.0f;
    free_amplitude_ = 0.0f;
    square_phases_.fill(0);
    color_filter_ = SVF_AT_REST;
    output_filter_ = SVF_AT_REST;
}

void HiHatCore::render_squares(float f0, float* out, std::size_t size) noexcept {
    std::array<std::uint32_t, 6> increments{};
    for (std::size_t k = 0; k < 6; ++k) {
        // A full cycle is 2^32, so the 32-bit phase wraps by itself on overflow. For f0 = 0.01 the
        // first square advances 0.02 of a cycle per sample, about 85.9 million.
        increments[k] = sat_cast<std::uint32_t>(fmin_nan(2.0f * f0 * SQUARE_RATIOS[k], 0.499f) *
                                                4294967296.0f);
    }
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t high_bits = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            square_phases_[k] += increments[k];
            // The top bit is set during the second half of the cycle, which makes it a square
            // wave.
            high_bits += square_phases_[k] >> 31;
        }
        // The count of 0 to 6 high squares maps to -0.33 to 1.65, so the sum is not centred on
        // zero.
        out[i] = (static_cast<float>(high_bits) - 1.0f) * 0.33f;
    }
}

void HiHatCore::render_ring_pairs(float f0, float* out, float* scratch_1, float* scratch_2,
                                  std::size_t size) noexcept {
    std::fill(out, out + size, 0.0f);
    // Scales the fixed pair frequencies by the note without ever reaching 1: f0 = 0.005 gives 0.01
    // / 0.02 = 0.5, half the listed values.
    const float k = 2.0f * f0 / (2.0f * f0 + 0.01f);
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
        RingPair& pair = pairs_[p];
        const float fa = RING_PAIR_FREQUENCIES[p][0] * k / ring_sample_rate_;
        const float fb = RING_PAIR_FREQUENCIES[p][1] * k / ring_sample_rate_;
        pair.square.render(fa, 0.5f, scratch_1, size,
                           static_cast<std::uint8_t>(BandLimitedShape::Square));
        pair.saw.render(fb, scratch_2, size);
        for (std::size_t i = 0; i < size; ++i) out[i] += scratch_1[i] * scratch_2[i];
    }
}

void HiHatCore::render(const HiHatVariant& variant, const Controls& c, float* out,
                       float* scratch_1, float* scratch_2, std::size_t size) noexcept {
    // Both are shares of the envelope lost per sample. At MORP 1 they shrink by 128 and by 8, so
    // above a MORP of about 0.07 `slow_decay` is in fact the quicker of the two.
    const float fast_decay = 0.003f * ratio(-84.0f * c.morph);
    const float slow_decay = 0.0025f * ratio(-36.0f * c.morph);
    // Peaks at 2 for full accent and MORP 0. With accent 0 and MORP 1 it starts at 0.45, already
    // below the 0.5 threshold of the two-stage decay.
    if (c.trigger) envelope_ = (0.7f * c.accent + 0.3f) * ((1.0f - c.morph) * 0.5f + 1.5f);

    if (variant.square_source) {
        render_squares(c.f0, out, size);
    } else {
        render_ring_pairs(c.f0, out, scratch_1, scratch_2, size);
    }

    // The cutoff goes from 150 Hz at TIMB 0 to 9600 Hz at TIMB 1, six octaves up.
    const float fc = clamp_nan(ratio(72.0f * c.timbre) * 150.0f / filter_sample_rate_, 0.0f,
                               16000.0f / filter_sample_rate_);
    const float g = tan_approx(fc, FrequencyApprox::Accurate);
    color_filter_.g = g;
    color_filter_.r = variant.resonant_colour ? 1.0f / (3.0f * c.timbre + 3.0f) : 1.0f;
    color_filter_.h = 1.0f / (color_filter_.r * g + 1.0f + g * g);
    // The source is finished with `scratch_1` by now, so it can be reused; the result is copied
    // back because the later stages work on `out`.
    for (std::size_t i = 0; i < size; ++i) scratch_1[i] = color_filter_.process(out[i]).band;
    std::copy(scratch_1, scratch_1 + size, out);

    const float h2 = c.harmonics * c.harmonics;
    const float noise_rate = clamp_nan(c.f0 * ((1.0f - h2) * 16.0f + 16.0f), 0.0f, 0.5f);
    for (std::size_t i = 0; i < size; ++i) {
        noise_phase_ += noise_rate;
        // The rate is at most 0.5, so one subtraction is enough to wrap the phase.
        if (noise_phase_ >= 1.0f) {
            noise_phase_ -= 1.0f;
            noise_value_ = Random::get_float() - 0.5f;
        }
        // Crossfades towards the noise by HARM squared: HARM 0.5 mixes in a quarter, HARM 1 leaves
        // only noise.
        out[i] += (noise_value_ - out[i]) * h2;
    }

    ParameterInterpolator free_amplitude(free_amplitude_, c.accent * c.morph, size);
    for (std::size_t i = 0; i < size; ++i) {
        const float amplitude = free_amplitude.next();
        const float decay =
            variant.two_stage_decay && envelope_ <= 0.5f ? slow_decay : fast_decay;
        // The envelope keeps decaying in free-running mode too, where the gain ignores it.
        envelope_ *= 1.0f - decay;
        const float gain = c.free ? amplitude : envelope_;
        if (variant.nonlinear_amp) {
            // Positive samples are boosted and negative ones nearly flattened: 1 becomes 0.8 + 0.1
            // = 0.9 and -1 about 0.01, before the gain.
            const float y = out[i] > 0.0f ? out[i] * 4.0f : out[i] * 0.1f;
            out[i] = (y / (std::fabs(y) + 1.0f) + 0.1f) * gain;
        } else {
            out[i] *= gain;
        }
    }

    // Reuses the band-pass cutoff without resonance. As a high-pass it also takes out the offset
    // left by the lopsided amplifier.
    output_filter_.g = g;
    output_filter_.r = 2.0f;
    output_filter_.h = 1.0f / (g * g + 2.0f * g + 1.0f);
    for (std::size_t i = 0; i < size; ++i) out[i] = output_filter_.process(out[i]).high;
}

HiHatEngine::HiHatEngine(std::size_t block_size)
    : scratch_1_(block_size, 0.0f), scratch_2_(block_size, 0.0f) {
    init(48000.0f);
}

void HiHatEngine::init(float sample_rate) {
    for (HiHatCore& core : cores_) core.init(sample_rate);
}

void HiHatEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    const HiHatCore::Controls controls{p.trigger == TRIGGER_UNPATCHED,
                                       (p.trigger & TRIGGER_RISING_EDGE) != 0,
                                       p.accent,
                                       note_to_frequency(p.note, p.a0),
                                       p.timbre,
                                       p.morph,
                                       p.harmonics};
    // Frames beyond the scratch size are not rendered, so blocks should not exceed the size given
    // to the constructor.
    const std::size_t capacity = scratch_1_.size();
    cores_[0].render(SQUARE_HIHAT, controls, out, scratch_1_.data(), scratch_2_.data(),
                     std::min(out_size, capacity));
    cores_[1].render(RING_HIHAT, controls, aux, scratch_1_.data(), scratch_2_.data(),
                     std::min(aux_size, capacity));
}

}  // namespace quill::treska
