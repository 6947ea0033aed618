/*
 * Fills an excitation buffer with a noise burst or random dust, low-passes it in place and feeds
 * it to the string, which adds to the output. The burst counter and the filter state carry over
 * from block to block, so a pluck may outlast the block that started it.
 */
#include "treska/physical_modelling/string_voice.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "util/num.hpp"

namespace quill::treska {

void StringVoice::init(float sample_rate) noexcept {
    string_.init(sample_rate);
    excitation_filter_ = SVF_AT_REST;
    burst_remaining_ = 0;
}

void StringVoice::render(const StringVoiceControls& c, float* excitation, float* out,
                         std::size_t size) noexcept {
    bool dust = false;
    if (c.excite || c.free) {
        burst_remaining_ = sat_cast<std::uint64_t>(1.0f / c.frequency);
        const float fc = fmin_nan(
            c.frequency * 4.0f * semitones_to_ratio(clamp_nan(c.excitation_semitones, -128.0f, 127.0f)),
            0.499f);
        Svf& filter = excitation_filter_;
        filter.g = tan_approx(fc, FrequencyApprox::Dirty);
        filter.r = c.free ? 1.0f : 2.0f;
        filter.h = 1.0f / (filter.g * filter.g + filter.r * filter.g + 1.0f);
        if (c.free) {
            // Sparse dust is made louder: the factor falls from 8 at density 0 to 2 at density 1.
            const float gain = (8.0f - 6.0f * c.dust_density) * c.accent;
            for (std::size_t i = 0; i < size; ++i) {
                const float u = Random::get_float();
                // A density of 0 fails the comparison, so the division is not reached.
                excitation[i] = (u < c.dust_density ? u / c.dust_density : 0.0f) * gain;
            }
            dust = true;
        }
    }
    if (!dust) {
        // A period of 100 samples in blocks of 24 takes four full bursts and one of 4.
        const std::size_t burst =
            static_cast<std::size_t>(std::min<std::uint64_t>(burst_remaining_, size));
        for (std::size_t i = 0; i < burst; ++i) excitation[i] = 2.0f * Random::get_float() - 1.0f;
        std::fill(excitation + burst, excitation + size, 0.0f);
        burst_remaining_ -= burst;
    }
    for (std::size_t i = 0; i < size; ++i) excitation[i] = excitation_filter_.process(excitation[i]).low;
    string_.render(c.frequency, c.amount, c.brightness, c.damping, c.mode, excitation, out, size);
}

}  // namespace quill::treska
