// "VA VCF": a variable-shape oscillator and a square sub-oscillator an octave
// down through two soft-clipped state-variable stages in series. Out fades
// from the 24 dB to the 12 dB low-pass; aux is the first stage's high-pass.
#pragma once

#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/variable_shape_oscillator.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

class VirtualAnalogVcfEngine final : public ClonableEngine<VirtualAnalogVcfEngine> {
public:
    VirtualAnalogVcfEngine() { init(0.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    Svf svf1_;
    Svf svf2_;
    float cutoff_ = 0.0f;
    float mix_ = 0.0f;
    float resonance_ = 0.0f;
    float gain_ = 0.0f;
    float sub_gain_ = 0.0f;
    VariableShapeOscillator oscillator_;
    VariableShapeOscillator sub_oscillator_;
};

}  // namespace quill::treska
