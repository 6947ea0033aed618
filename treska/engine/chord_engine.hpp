// "CHORD": one of eleven chords over five voices. HARM picks the chord, TIMB
// its inversion, MORP the sound: organ registrations in the lower half, a
// scan through fifteen waves of the wave bank in the upper half. Out carries
// every voice; aux the voice or voices of the root note.
#pragma once

#include <array>

#include "treska/chords/chord_bank.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/string_synth_oscillator.hpp"
#include "treska/oscillator/wavetable_oscillator.hpp"

namespace quill::treska {

// The waves of the bank the wavetable voices scan, in order.
inline constexpr std::array<std::size_t, OSCILLATOR_WAVES> CHORD_WAVES = {
    177, 182, 180, 48, 49, 50, 55, 167, 166, 165, 164, 163, 162, 161, 160};

// Rows of 8' saw, 8' square, 4' saw, 4' square, 2' saw, 2' square.
inline constexpr std::array<std::array<float, 6>, 8> CHORD_REGISTRATIONS = {{
    {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
    {0.33f, 0.0f, 0.33f, 0.0f, 0.33f, 0.0f},
    {0.33f, 0.0f, 0.0f, 0.33f, 0.0f, 0.33f},
    {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f},
    {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f},
    {0.0f, 0.1f, 0.1f, 0.0f, 0.2f, 0.6f},
}};

// The MORP value from which each voice switches to its wavetable.
inline constexpr std::array<float, CHORD_VOICES> CHORD_WAVETABLE_THRESHOLDS = {0.55f, 0.47f, 0.49f, 0.51f, 0.53f};

class ChordEngine final : public ClonableEngine<ChordEngine> {
public:
    ChordEngine();

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    const ChordBank& bank() const noexcept { return bank_; }

private:
    WaveRow waves_{};
    std::array<StringSynthOscillator, CHORD_VOICES> organs_{};
    ChordBank bank_;
    std::array<WavetableOscillator, CHORD_VOICES> wavetables_{};
    float morph_smooth_ = 0.0f;
    float timbre_smooth_ = 0.0f;
};

}  // namespace quill::treska
