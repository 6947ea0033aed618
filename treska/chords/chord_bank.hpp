// Eleven four-note chords shared by the chord-playing models, the choice of
// one by a hysteresis quantizer, and the five-voice voicing with inversions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill::treska {

inline constexpr std::size_t CHORD_COUNT = 11;
inline constexpr std::size_t CHORD_NOTES = 4;

// Semitones above the root of each chord's four notes.
inline constexpr std::array<std::array<float, CHORD_NOTES>, CHORD_COUNT> CHORD_INTERVALS = {{
    {0.0f, 0.01f, 11.99f, 12.0f},  // octave
    {0.0f, 7.01f, 7.0f, 12.0f},    // fifth
    {0.0f, 5.0f, 7.0f, 12.0f},     // suspended fourth
    {0.0f, 3.0f, 7.0f, 12.0f},     // minor triad
    {0.0f, 3.0f, 7.0f, 10.0f},     // minor seventh
    {0.0f, 3.0f, 10.0f, 14.0f},    // minor ninth voicing
    {0.0f, 3.0f, 10.0f, 17.0f},    // minor eleventh voicing
    {0.0f, 2.0f, 9.0f, 16.0f},     // six-nine voicing
    {0.0f, 4.0f, 11.0f, 14.0f},    // major ninth voicing
    {0.0f, 4.0f, 7.0f, 11.0f},     // major seventh
    {0.0f, 4.0f, 7.0f, 12.0f},     // major triad
}};

// Distinct notes of each chord, as an arpeggiator steps through them.
inline constexpr std::array<std::int32_t, CHORD_COUNT> CHORD_NOTE_COUNTS = {1, 2, 3, 3, 4, 4, 4, 4, 4, 4, 3};

class ChordBank {
public:
    // The quantizer that picks the chord: 11 steps, hysteresis 0.075.
    void init() noexcept;

    // Ratios and note counts, and the sorted ratios of the current chord.
    void reset() noexcept;
    void sort_current() noexcept;

    // The chord for a HARM value (0..1).
    std::size_t choose(float harmonics) noexcept;

    std::size_t current() const noexcept { return static_cast<std::size_t>(quantizer_.quantized_value()); }
    const std::array<float, CHORD_NOTES>& ratios(std::size_t chord) const noexcept { return ratios_[chord]; }
    const std::array<float, CHORD_NOTES>& sorted_ratios() const noexcept { return sorted_ratios_; }
    std::int32_t note_count(std::size_t chord) const noexcept { return note_counts_[chord]; }

private:
    std::array<std::array<float, CHORD_NOTES>, CHORD_COUNT> ratios_{};
    std::array<float, CHORD_NOTES> sorted_ratios_{};
    HysteresisQuantizer quantizer_;
    std::array<std::int32_t, CHORD_COUNT> note_counts_{};
};

inline constexpr std::size_t CHORD_VOICES = 5;

struct ChordVoicing {
    std::array<float, CHORD_VOICES> ratio{};
    std::array<float, CHORD_VOICES> amplitude{};
    std::array<bool, CHORD_VOICES> root{};  // the voices that play note 0
};

// Spreads a chord (ratios in stored order) over five voices. As the inversion
// control c (0..1) rises, notes move up an octave one by one; the note being
// moved sounds on two voices an octave apart, crossfaded.
ChordVoicing chord_voicing(const std::array<float, CHORD_NOTES>& ratios, float c) noexcept;

}  // namespace quill::treska
