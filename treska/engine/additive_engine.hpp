// "ADDITV": sums of sine harmonics under a spectral envelope. TIMB moves the
// envelope's centre along the harmonics, MORP narrows it, HARM ripples it
// and narrows it further. Out sums harmonics 1 to 24; aux an organ-like
// subset (1, 2, 3, 4, 6, 8, 10, 12) under the same envelope.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

inline constexpr std::size_t HARMONICS_PER_BANK = 12;

// Twelve consecutive harmonics of one fundamental, summed by a recurrence.
class HarmonicOscillator {
public:
    void init() noexcept { *this = HarmonicOscillator{}; }

    // Harmonics first_harmonic .. first_harmonic + 11 at `frequency`; the
    // bank starting at harmonic 1 writes `out`, any other bank adds to it.
    // Harmonics at or above half the sample rate are silent.
    // Thread: audio
    void render(float frequency, const float* amplitudes, float* out, std::size_t size,
                int first_harmonic) noexcept;

private:
    std::array<float, HARMONICS_PER_BANK> harmonic_amplitudes_{};
    float phase_ = 0.0f;
    float frequency_ = 0.0f;
};

// Moves the amplitudes at `positions` of `group` 0.001 of the way towards a
// spectral envelope of centre `centre` (0..1 along the list), width `width`
// and `bumps` ripples, then normalises them to a sum just below 1.
void update_amplitudes(float centre, float width, float bumps, std::span<float> group,
                       std::span<const std::size_t> positions) noexcept;

// Positions of the harmonics in the spectral amplitude groups.
inline constexpr std::array<std::size_t, 24> ADDITIVE_MAIN_HARMONICS = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
inline constexpr std::array<std::size_t, 8> ADDITIVE_ORGAN_HARMONICS = {0, 1, 2, 3, 5, 7, 9, 11};

class AdditiveEngine final : public ClonableEngine<AdditiveEngine> {
public:
    AdditiveEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void reset() override { amplitudes_.fill(0.0f); }
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // Main harmonics 1..24 in entries 0..23, aux harmonics 1..12 in 24..35.
    const std::array<float, 36>& amplitudes() const noexcept { return amplitudes_; }

private:
    std::array<float, 36> amplitudes_{};
    HarmonicOscillator bank_low_;
    HarmonicOscillator bank_high_;
    HarmonicOscillator bank_aux_;
};

}  // namespace quill::treska
