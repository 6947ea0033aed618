// "BD": two kick drums from the same controls in every block. Out is a
// pulse-excited resonant filter whose pitch follows its own output, through
// an overdrive; aux is an oscillator blending sine and soft triangle with a
// pitch sweep, a click and a noise layer. The note sets the pitch, MORP the
// decay, TIMB the tone, HARM the attack FM and the drive. Free-running
// (unpatched trigger) both become continuous tones.
#pragma once

#include <cstdint>

#include "treska/drums/strike_pulse.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

class BassDrumEngine final : public ClonableEngine<BassDrumEngine> {
public:
    BassDrumEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    struct ToneDrum {
        float sample_rate = 48000.0f;
        float click = 0.0f;
        float click_lp = 0.0f;
        Svf click_filter;
        float noise = 0.0f;
        float noise_lp = 0.0f;
        float envelope_rate = 48000.0f;
        float frequency = 0.0f;
        float phase = 0.0f;
        float phase_noise = 0.0f;
        float fm_envelope = 0.0f;
        float fm_envelope_smoothed = 0.0f;
        float body_envelope = 0.0f;
        float body_envelope_smoothed = 0.0f;
        float noise_envelope = 0.0f;
        float noise_envelope_smoothed = 0.0f;
        float free_amplitude = 0.0f;
        float output_lp = 0.0f;
        std::int32_t hold_counter = 0;
        std::int32_t phase_reset_counter = 0;
    };

    struct ResonantDrum {
        StrikePulse pulse;
        std::int32_t fm_pulse_counter = 0;
        float pulse_lp = 0.0f;
        float fm_pulse_lp = 0.0f;
        float fm_pulse = 0.0f;
        float resonator_lp_output = 0.0f;
        float tone_lp = 0.0f;
        float sine_amplitude = 0.0f;
        Svf resonant_filter;
        float sine_phase = 0.0f;
    };

    void render_resonant(const EngineParameters& p, float f0, float tone, bool free, float* out,
                         std::size_t size) noexcept;
    void render_overdrive(float f0, float harmonics, float* out, std::size_t size) noexcept;
    void render_tone(const EngineParameters& p, float f0, float tone, bool free, float* aux,
                     std::size_t size) noexcept;

    ToneDrum tone_;
    float drive_gain_ = 0.0f;
    float drive_makeup_ = 0.0f;
    ResonantDrum resonant_;
    std::int32_t pulse_length_ = 0;
    std::int32_t fm_pulse_length_ = 0;
    float pulse_decay_time_ = 1.0f;
    float pulse_lp_time_ = 1.0f;
    float fm_decay_time_ = 1.0f;
};

}  // namespace quill::treska
