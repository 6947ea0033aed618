// "SD": two snare drums from the same controls in every block. Out is five
// pulse-excited resonant modes plus band-passed rectified noise; aux is two
// soft triangle oscillators with a pitch envelope plus filtered noise. The
// note sets the pitch, TIMB the balance of the modes (and the tone's pitch
// sweep), MORP the decay, HARM the snappiness (the amount of noise).
#pragma once

#include <array>
#include <cstdint>

#include "treska/drums/strike_pulse.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

class SnareDrumEngine final : public ClonableEngine<SnareDrumEngine> {
public:
    SnareDrumEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    struct ResonantDrum {
        StrikePulse pulse;
        float pulse_lp = 0.0f;
        float noise_envelope = 0.0f;
        float free_amplitude = 0.0f;
        std::array<Svf, 5> modes;
        Svf noise_filter;
        std::array<float, 5> sine_phases{};
    };

    struct ToneDrum {
        float phase_1 = 0.0f;
        float phase_2 = 0.0f;
        float sample_rate = 48000.0f;
        float body_envelope = 0.0f;
        float noise_envelope = 0.0f;
        float fm_envelope = 0.0f;
        float free_amplitude = 0.0f;
        std::int32_t hold_counter = 0;
        OnePole tone_filter;
        OnePole noise_highpass;
        Svf noise_filter;
    };

    void render_resonant(const EngineParameters& p, float f0, float snappiness, float curve,
                         bool free, float* out, std::size_t size) noexcept;
    void render_tone(const EngineParameters& p, float f0, float snappiness, float curve, bool free,
                     float* aux, std::size_t size) noexcept;

    ResonantDrum resonant_;
    std::int32_t pulse_length_ = 0;
    std::int32_t pulse_decay_time_ = 0;
    ToneDrum tone_;
};

}  // namespace quill::treska
