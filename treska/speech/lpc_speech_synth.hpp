// A linear-prediction speech synthesiser: frames of reflection coefficients,
// energy and pitch drive a ten-stage lattice filter excited by a glottal
// pulse and noise. It runs at a low internal rate (one sixth of the audio
// rate at a formant ratio of 1) and hands its output to the audio rate with
// band-limited steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill::treska {

// One frame: k1 and k2 in units of 1/32768, energy in 1/256, the pitch
// period in LPC samples (0: unvoiced), k3..k10 in 1/128.
struct LpcFrame {
    std::int16_t k1 = 0;
    std::int16_t k2 = 0;
    std::uint8_t energy = 0;
    std::uint8_t period = 0;
    std::array<std::int8_t, 8> k3_to_k10{};

    friend bool operator==(const LpcFrame&, const LpcFrame&) = default;
};

inline constexpr std::size_t LPC_EXCITATION_SIZE = 640;
// One glottal pulse sampled 32 times finer than the LPC rate (values / 128).
extern const std::array<std::int8_t, LPC_EXCITATION_SIZE> LPC_EXCITATION;

class LpcSpeechSynth {
public:
    void init() noexcept { *this = LpcSpeechSynth{}; }

    // Loads the targets from the frames at a fractional position: the frame
    // at its whole part and, when interpolating, the next one by its fraction.
    // Thread: audio
    void play_frame(const LpcFrame* frames, std::size_t count, float position,
                    bool interpolate) noexcept;

    // Renders `size` audio samples. `pulse_rate` is in pulses per LPC sample,
    // `clock_step` the LPC samples per audio sample; the gain ramps from
    // `gain` to `new_gain`, which is stored.
    // Thread: audio
    void render(float pulse_rate, float clock_step, float& gain, float new_gain, float* excitation,
                float* speech, std::size_t size) noexcept;

    // The frame pitch in pulses per LPC sample.
    float frequency() const noexcept { return frequency_; }

private:
    void lpc_sample(float pulse_rate, float& x, float& y) noexcept;

    std::size_t pulse_position_ = 0;
    std::array<float, 10> k_{};
    float pulse_phase_ = 0.0f;
    float frequency_ = 0.0125f;
    float noise_energy_ = 0.0f;
    float pulse_energy_ = 0.0f;
    float pulse_this_ = 0.0f;
    float pulse_next_ = 0.0f;
    std::array<float, 10> b_{};
    float held_excitation_ = 0.0f;
    float held_output_ = 0.0f;
    float next_excitation_ = 0.0f;
    float next_output_ = 0.0f;
    float clock_phase_ = 0.0f;
};

}  // namespace quill::treska
