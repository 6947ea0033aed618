// "HH": two instances of one hi-hat circuit from the same controls. Out sums
// six square waves, colours them with a resonant band-pass and shapes them
// with a non-linear amplifier and a single decay; aux sums three
// ring-modulated oscillator pairs through a plain band-pass, a linear
// amplifier and a two-stage decay. The note sets the pitch of the metallic
// source, TIMB the filter cutoff, MORP the decay, HARM the share of
// sample-and-hold noise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/band_limited_oscillator.hpp"
#include "treska/oscillator/blep_saw.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

// The sawtooth of a ring-modulation pair, its frequency ramped per block.
struct HiHatSaw {
    BlepSaw saw;
    float frequency = 0.001f;

    // Writes 2 x saw - 1.
    void render(float frequency, float* out, std::size_t size) noexcept;
};

struct HiHatVariant {
    bool square_source;      // six squares, else the ring-modulation pairs
    bool nonlinear_amp;      // else linear
    bool resonant_colour;    // else a plain band-pass
    bool two_stage_decay;    // else a single decay
};

inline constexpr HiHatVariant SQUARE_HIHAT = {true, true, true, false};
inline constexpr HiHatVariant RING_HIHAT = {false, false, false, true};

class HiHatCore {
public:
    void init(float sample_rate) noexcept;

    struct Controls {
        bool free;
        bool trigger;
        float accent, f0, timbre, morph, harmonics;
    };

    // Thread: audio
    void render(const HiHatVariant& variant, const Controls& c, float* out, float* scratch_1,
                float* scratch_2, std::size_t size) noexcept;

private:
    void render_squares(float f0, float* out, std::size_t size) noexcept;
    void render_ring_pairs(float f0, float* out, float* scratch_1, float* scratch_2,
                           std::size_t size) noexcept;

    struct RingPair {
        BandLimitedOscillator square;
        HiHatSaw saw;
    };
    std::array<RingPair, 3> pairs_;
    float ring_sample_rate_ = 48000.0f;
    float filter_sample_rate_ = 48000.0f;
    float envelope_ = 0.0f;
    float noise_phase_ = 0.0f;
    float noise_value_ = 0.0f;
    float free_amplitude_ = 0.0f;
    std::array<std::uint32_t, 6> square_phases_{};
    Svf color_filter_;
    Svf output_filter_;
};

class HiHatEngine final : public ClonableEngine<HiHatEngine> {
public:
    // Thread: UI (allocates the scratch blocks)
    explicit HiHatEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::array<HiHatCore, 2> cores_;
    std::vector<float> scratch_1_;
    std::vector<float> scratch_2_;
};

}  // namespace quill::treska
