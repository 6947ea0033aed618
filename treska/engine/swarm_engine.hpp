// "SWARM": eight detuned sawtooths, each with its own random pitch wander and
// grain envelope, on out; a matching swarm of sines on aux. HARM spreads the
// swarm, MORP sets the grain density (a smooth continuous swarm when sparse),
// TIMB the rate of the random pitch changes.
#pragma once

#include <array>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

struct SwarmVoice {
    // Band-limited sawtooth.
    float saw_phase = 0.0f;
    float saw_next_sample = 0.0f;
    float saw_frequency = 0.01f;
    float saw_amplitude = 0.0f;
    // Two-state recursive sine.
    float sine_x = 1.0f;
    float sine_y = 0.0f;
    float sine_coefficient = 0.0f;
    float sine_amplitude = 0.0f;
    // Place in the swarm and random pitch line.
    float rank = 0.0f;
    float random_start = 0.0f;
    float random_delta = 1.0f;
    float burst_phase = 1.0f;
    // Grain clock and envelope.
    float burst_rate = 0.0f;
    float envelope = 0.5f;
    float previous_density = 0.0f;
    float transition = 0.0f;
};

// 1 / sqrt(x) by the bit-pattern estimate and one Newton step.
float fast_inverse_sqrt(float x) noexcept;

class SwarmEngine final : public ClonableEngine<SwarmEngine> {
public:
    SwarmEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void reset() override { init(0.0f); }
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    const std::array<SwarmVoice, 8>& voices() const noexcept { return voices_; }

private:
    std::array<SwarmVoice, 8> voices_;
};

}  // namespace quill::treska
