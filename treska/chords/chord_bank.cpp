#include "treska/chords/chord_bank.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

void ChordBank::init() noexcept {
    quantizer_.init(static_cast<std::int32_t>(CHORD_COUNT), 0.075f, false);
}

void ChordBank::reset() noexcept {
    for (std::size_t c = 0; c < CHORD_COUNT; ++c) {
        for (std::size_t n = 0; n < CHORD_NOTES; ++n) {
            ratios_[c][n] = semitones_to_ratio(CHORD_INTERVALS[c][n]);
        }
        note_counts_[c] = CHORD_NOTE_COUNTS[c];
    }
    sort_current();
}

void ChordBank::sort_current() noexcept {
    sorted_ratios_ = ratios_[current()];
    for (float& r : sorted_ratios_) {
        while (r > 2.0f) r *= 0.5f;
    }
    std::sort(sorted_ratios_.begin(), sorted_ratios_.end());
}

std::size_t ChordBank::choose(float harmonics) noexcept {
    const std::int32_t index = quantizer_.process(1.02f * harmonics);
    return static_cast<std::size_t>(clamp_int<std::int32_t>(index, 0, CHORD_COUNT - 1));
}

ChordVoicing chord_voicing(const std::array<float, CHORD_NOTES>& ratios, float c) noexcept {
    const float h = 20.0f * c;
    const std::int32_t m = clamp_int<std::int32_t>(sat_cast<std::int32_t>(h), 0, 20);
    const float f = h - static_cast<float>(m);
    const std::int32_t u = m % 4;
    const std::int32_t v = m / 4;

    ChordVoicing voicing;
    for (std::int32_t j = 0; j < 4; ++j) {
        const float q = ratios[j] * 0.25f * static_cast<float>(1 << ((m + 3 - j) / 4));
        const auto t = static_cast<std::size_t>(euclid_mod<std::int32_t>(j - v + 5, 5));
        const std::size_t p = (t + 4) % 5;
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
