// The eleven four-note chords shared by the chord, string machine and
// chiptune models, the chord chosen from HARM, and the five-voice voicing
// with inversions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill::treska {

inline constexpr std::size_t CHORD_COUNT = 11;
inline constexpr std::size_t CHORD_NOTES = 4;

// Semitones of each chord note above the root, in stored order.
extern const std::array<std::array<float, CHORD_NOTES>, CHORD_COUNT> CHORD_INTERVALS;

// How many of a chord's notes the arpeggiator walks through.
inline constexpr std::array<std::int32_t, CHORD_COUNT> CHORD_NOTE_COUNTS = {1, 2, 3, 3, 4, 4,
                                                                              4, 4, 4, 4, 3};

class ChordBank {
public:
    // The quantizer's starting state (11 steps, hysteresis 0.075), then `reset`.
    void init() noexcept;

    // Fills the ratios and note counts and sorts the current chord.
    void reset() noexcept;

    // The current chord's ratios folded into (0, 2], in ascending order.
    void sort_current() noexcept;

    // Chord index from HARM, held by hysteresis near the boundaries.
    std::int32_t select(float harmonics) noexcept;

    std::int32_t current() const noexcept { return quantizer_.quantized_value(); }

    std::array<std::array<float, CHORD_NOTES>, CHORD_COUNT> ratios{};
    std::array<float, CHORD_NOTES> sorted_ratios{};
    std::array<std::int32_t, CHORD_COUNT> note_counts{};

private:
    HysteresisQuantizer quantizer_;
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
