// "STRING": three plucked strings played in turn. Each rising edge plucks
// the next string with the new note while the others ring on at their own
// pitch. HARM chooses the non-linearity (a curved bridge below the middle,
// dispersion above) and its amount, TIMB the brightness, MORP the damping.
// Out is the sum of the strings, aux the sum of their excitations. The
// strings decay by themselves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/physical_modelling/string_voice.hpp"

namespace quill::treska {

class StringEngine final : public ClonableEngine<StringEngine> {
public:
    // Thread: UI (allocates the scratch blocks)
    explicit StringEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    std::size_t active_voice() const noexcept { return active_voice_; }

private:
    void clear_history() noexcept;

    std::vector<float> excitation_;  // one string's filtered excitation
    std::array<StringVoice, 3> voices_;
    std::array<float, 3> voice_frequency_{};
    std::size_t active_voice_ = 2;
    std::array<float, 16> frequency_history_{};
    std::size_t history_write_ = 0;
};

}  // namespace quill::treska
