// "MODAL": an impulse (random dust when free-running) through a low-pass
// excitation filter into a bank of 24 band-pass modes. HARM sets the
// stiffness (how far the partials are from whole multiples), TIMB the
// brightness, MORP the damping. Out is the sum of the modes, aux the
// filtered excitation. The modes decay by themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/physical_modelling/resonator.hpp"

namespace quill::treska {

class ModalEngine final : public ClonableEngine<ModalEngine> {
public:
    // Thread: UI (allocates the scratch blocks)
    explicit ModalEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::vector<float> scratch_;   // raw excitation
    std::vector<float> filtered_;  // excitation after the low-pass
    float filter_state_1_ = 0.0f;
    float filter_state_2_ = 0.0f;
    ModalResonator resonator_;
    float smoothed_harmonics_ = 0.0f;
};

}  // namespace quill::treska
