// "VA": a hard-synced pulse mixed with a variable saw on out, the difference
// of two detuned variable-shape oscillators on aux.
#pragma once

#include <array>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/variable_saw_oscillator.hpp"
#include "treska/oscillator/variable_shape_oscillator.hpp"

namespace quill::treska {

inline constexpr std::array<float, 5> VA_DETUNE_INTERVALS = {0.0f, 7.01f, 12.01f, 19.01f, 24.01f};

// Detune in semitones of the auxiliary pair for HARM: 0 at the centre, up to
// about +-24 at the ends, dwelling on fifths and octaves.
float va_detune(float harmonics) noexcept;

class VirtualAnalogEngine final : public ClonableEngine<VirtualAnalogEngine> {
public:
    // Thread: UI (allocates the scratch block)
    explicit VirtualAnalogEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::vector<float> scratch_;
    float sync_gain_ = 0.0f;
    float saw_gain_ = 0.0f;
    VariableShapeOscillator primary_;
    VariableShapeOscillator auxiliary_;
    VariableShapeOscillator sync_;
    VariableSawOscillator saw_;
};

}  // namespace quill::treska
