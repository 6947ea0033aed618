/*
 * Keeps a table of chord ratios and spreads a chosen chord over five voices. `init` sets up the
 * quantizer and calls `reset`, which turns the semitone table into ratios and ends in
 * `sort_current`. `chord_voicing` keeps no state and works from whatever ratios it is given.
 */
#include "treska/chords/chord_bank.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

const std::array<std::array<float, CHORD_NOTES>, CHORD_COUNT> CHORD_INTERVALS = {{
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

void ChordBank::init() noexcept {
    quantizer_.init(static_cast<std::int32_t>(CHORD_COUNT), 0.075f, false);
    reset();
}

void ChordBank::reset() noexcept {
    for (std::size_t chord = 0; chord < CHORD_COUNT; ++chord) {
        for (std::size_t note = 0; note < CHORD_NOTES; ++note) {
            ratios[chord][note] = semitones_to_ratio(CHORD_INTERVALS[chord][note]);
        }
    }
    note_counts = CHORD_NOTE_COUNTS;
    sort_current();
}

void ChordBank::sort_current() noexcept {
    const auto chord = static_cast<std::size_t>(clamp_int<std::int32_t>(current(), 0, 10));
    for (std::size_t note = 0; note < CHORD_NOTES; ++note) {
        // Notes above an octave drop by octaves: 17 semitones, a ratio near 2.67, becomes about
        // 1.33, while exactly 2 stays.
        float r = ratios[chord][note];
        while (r > 2.0f) r *= 0.5f;
        sorted_ratios[note] = r;
    }
    std::sort(sorted_ratios.begin(), sorted_ratios.end());
}

// Changes the current chord but not `sorted_ratios`, which stay on the old chord until
// `sort_current` runs.
std::int32_t ChordBank::select(float harmonics) noexcept {
    return clamp_int<std::int32_t>(quantizer_.process(1.02f * harmonics), 0, 10);
}

ChordVoicing chord_voicing(const std::array<float, CHORD_NOTES>& ratios, float c) noexcept {
    const float h = 20.0f * c;
    // Twenty steps, four per inversion: u is the note now moving, v the number of full rounds
    // done, f the progress of the crossfade.
    const std::int32_t m = clamp_int<std::int32_t>(sat_cast<std::int32_t>(h), 0, 20);
    const float f = h - static_cast<float>(m);
    const std::int32_t u = m % 4;
    const std::int32_t v = m / 4;

    ChordVoicing voicing;
    for (std::int32_t j = 0; j < 4; ++j) {
        const float q = ratios[j] * 0.25f * static_cast<float>(1 << ((m + 3 - j) / 4));
        const auto t = static_cast<std::size_t>(euclid_mod<std::int32_t>(j - v + 5, 5));
        const std::size_t p = (t + 4) % 5;
        // With c = 0.075, h is 1.5, so u = 1 and f = 0.5: note 1 sounds at 0.125 on voice 1 and an
        // octave up on voice 0. A voice is retuned only where its amplitude is zero.
        if (j == u) {
            voicing.ratio[t] = q;
            voicing.ratio[p] = 2.0f * q;
            voicing.amplitude[p] = 0.25f * f;
            voicing.amplitude[t] = 0.25f * (1.0f - f);
        } else if (j < u) {
            voicing.ratio[p] = q;
            voicing.amplitude[p] = 0.25f;
        } else {
            voicing.ratio[t] = q;
            voicing.amplitude[t] = 0.25f;
        }
        if (j == 0) {
            voicing.root[p] = j <= u;
            voicing.root[t] = j >= u;
        }
    }
    return voicing;
}

}  // namespace quill::treska
