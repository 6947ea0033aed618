// "STR MCH": the four notes of a chord (HARM) on divide-down organ voices
// with a registration chosen by MORP, notes 0 and 2 on out and 1 and 3 on aux,
// through two cross-mixed resonant low-pass filters that follow the note and
// TIMB, then a three-tap ensemble chorus whose amount also follows TIMB.
#pragma once

#include <array>
#include <cstdint>

#include "treska/chords/chord_bank.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/string_synth_oscillator.hpp"
#include "treska/utils/delay_line.hpp"

namespace quill::treska {

inline constexpr std::size_t STRING_MACHINE_REGISTRATION_COUNT = 11;
extern const std::array<std::array<float, 6>, STRING_MACHINE_REGISTRATION_COUNT>
    STRING_MACHINE_REGISTRATIONS;

// The registration for a smoothed MORP: neighbouring rows of the table
// crossfaded, from the 8' saw alone at 0 to the 8' square alone at 1.
Registration string_machine_registration(float morph) noexcept;

class StringMachineEngine final : public ClonableEngine<StringMachineEngine> {
public:
    StringMachineEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    const ChordBank& bank() const noexcept { return bank_; }

private:
    struct Filter {
        float g = 0.0f;
        float lp = 0.0f;
        float bp = 0.0f;
    };

    void filter(float f, float timbre, float* out, float* aux, std::size_t size) noexcept;
    void ensemble(float timbre, float* out, float* aux, std::size_t size) noexcept;

    ChordBank bank_;
    std::array<StringSynthOscillator, 4> organs_;
    Filter filter_left_;
    Filter filter_right_;
    DelayLine<511> delay_left_;
    DelayLine<511> delay_right_;
    float wet_ = 0.0f;
    float depth_ = 0.0f;
    std::uint32_t phase_1_ = 0;
    std::uint32_t phase_2_ = 0;
    float morph_smooth_ = 0.0f;
};

}  // namespace quill::treska
