// "NOISE": two clocked noise sources (sample-and-hold with band-limited
// steps, turning into white noise at high clock rates), each through a
// resonant state-variable filter. TIMB sets the clock, MORP the resonance,
// the note the first filter; HARM offsets the second filter and morphs the
// first from low-pass through high-pass to band-pass on out. Aux is the sum
// of both band-passes.
#pragma once

#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

class ClockedNoise {
public:
    void init() noexcept { *this = ClockedNoise{}; }

    // Writes `size` samples, taking a new random value at each tick of a
    // clock of `clock` cycles per sample (clamped to [0, 1]). One value is
    // drawn from the shared random source per sample. A rising edge forces
    // a new value at the first sample.
    // Thread: audio
    void render(float clock, bool rising_edge, float* out, std::size_t size) noexcept;

private:
    float phase_ = 0.0f;
    float held_value_ = 0.0f;
    float next_sample_ = 0.0f;
    float frequency_ = 0.001f;
};

class NoiseEngine final : public ClonableEngine<NoiseEngine> {
public:
    // Thread: UI (allocates the scratch block)
    explicit NoiseEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::vector<float> scratch_;
    ClockedNoise first_noise_;
    ClockedNoise second_noise_;
    Svf first_filter_;
    Svf second_filter_;
    float f0_ = 0.0f;
    float f1_ = 0.0f;
    float q_ = 0.0f;
    float mode_ = 0.0f;
};

}  // namespace quill::treska
