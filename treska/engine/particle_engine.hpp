// "PARTCL": six random impulse generators, each ringing a band-pass filter
// tuned at random around the note, then a low-pass and an all-pass diffuser.
// TIMB sets the impulse density, MORP the resonance (upper half) or the
// diffusion (lower half), HARM the random spread of the particle pitches.
// Aux carries the raw impulses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/utils/filter.hpp"
#include "util/num.hpp"

namespace quill::treska {

// A delay line of 16-bit samples (value x 4096) with a write position that
// moves down by one per write.
template <std::size_t N>
class ShortDelayLine {
public:
    void reset() noexcept {
        line_.fill(0);
        position_ = 0;
    }

    // The oldest sample, the one the next write replaces.
    float oldest() const noexcept { return static_cast<float>(line_[position_]) * (1.0f / 4096.0f); }

    // Linear interpolation at a fractional delay, truncated to a stored value.
    float read(float delay) const noexcept {
        const std::size_t i = sat_cast<std::uint32_t>(delay);
        const float t = delay - static_cast<float>(i);
        const float a = static_cast<float>(line_[(position_ + i) % N]);
        const float b = static_cast<float>(line_[(position_ + i + 1) % N]);
        const auto raw = sat_cast<std::int32_t>(a + (b - a) * t);
        const std::int32_t stored = raw < -32768 || raw > 32767 ? 0 : raw;
        return static_cast<float>(stored) * (1.0f / 4096.0f);
    }

    // Stores x x 4096, truncated and saturated to 16 bits (NaN stores 0).
    void write(float x) noexcept {
        line_[position_] = sat_cast<std::int16_t>(x * 4096.0f);
        position_ = position_ == 0 ? N - 1 : position_ - 1;
    }

private:
    std::array<std::int16_t, N> line_{};
    std::size_t position_ = 0;
};

// The diffuser's seven lines, their LFO and the loop's low-pass.
struct Diffuser {
    ShortDelayLine<126> ap1;
    ShortDelayLine<180> ap2;
    ShortDelayLine<269> ap3;
    ShortDelayLine<444> ap4;
    ShortDelayLine<1653> ap5;
    ShortDelayLine<2010> ap6;
    ShortDelayLine<3411> loop;
    std::int32_t lfo_counter = 0;
    float lfo_x = 0.0f;
    float lfo_y = 0.0f;
    float lfo_coefficient = 0.0f;
    float lp = 0.0f;

    void clear() noexcept;
    // One sample through the all-pass chain; returns the diffused sample.
    float process(float x, float feedback) noexcept;
};

struct Particle {
    float gain = 0.0f;
    Svf filter;
};

class ParticleEngine final : public ClonableEngine<ParticleEngine> {
public:
    // Thread: UI (allocates the scratch block)
    explicit ParticleEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::vector<float> scratch_;
    std::array<Particle, 6> particles_;
    Diffuser diffuser_;
    Svf post_filter_;
    float sample_rate_ = 48000.0f;
};

}  // namespace quill::treska
