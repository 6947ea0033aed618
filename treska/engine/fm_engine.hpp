// "FM": a carrier sine phase-modulated by a modulator sine, computed at four
// times the sample rate and decimated by an 8-tap filter. HARM picks the
// modulator ratio, TIMB the index, MORP the feedback (below the centre the
// carrier bends the modulator's frequency, above it the modulator's phase).
// Aux is a sine an octave below the carrier, phase-modulated by the carrier.
#pragma once

#include <cstdint>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

class TwoOpFmEngine final : public ClonableEngine<TwoOpFmEngine> {
public:
    TwoOpFmEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::uint32_t carrier_phase_ = 0;
    std::uint32_t modulator_phase_ = 0;
    std::uint32_t sub_phase_ = 0;
    float carrier_frequency_ = 0.0f;
    float modulator_frequency_ = 0.0f;
    float amount_ = 0.0f;
    float feedback_ = 0.0f;
    float previous_output_ = 0.0f;
    float carry_out_ = 0.0f;
    float carry_aux_ = 0.0f;
};

}  // namespace quill::treska
