/*
 * Adds a string sound to a buffer by circulating samples through a delay line, a DC blocker and a
 * low-pass filter, whose output is both written back and heard. Each block first turns the
 * controls into coefficients and a target delay; the sample loop then glides the delay and closes
 * the feedback path. init() must run before render(), as it sets the DC coefficient and the
 * filter's starting state.
 */
#include "treska/physical_modelling/string.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// 1 - atan(2^(-i/12)) / pi for i = 0..256: the part of a period left once the
// damping filter's phase delay at i semitones above the note is taken off.
const std::array<float, 257>& phase_delay_table() {
    static const std::array<float, 257> table = [] {
        std::array<float, 257> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = static_cast<float>(
                1.0 - std::atan(std::pow(2.0, -static_cast<double>(i) / 12.0)) / M_PI);
        }
        return t;
    }();
    return table;
}

}  // namespace

void DampedString::init(float sample_rate) noexcept {
    phase_delay_table();  // built here, never on the first render
    sample_rate_ = sample_rate;
    dc_coefficient_ = 1.0f - 20.0f / sample_rate;
    dc_previous_input_ = 0.0f;
    dc_state_ = 0.0f;
    delay_ = 100.0f;
    damping_filter_ = SVF_AT_REST;
    reset();
}

// Leaves the damping filter, the DC blocker and the current delay as they are; init() sets those
// itself.
void DampedString::reset() noexcept {
    string_line_.reset();
    stretch_line_.reset();
    current_output_ = 0.0f;
    previous_output_ = 0.0f;
    dispersion_noise_ = 0.0f;
    bridge_offset_ = 0.0f;
    src_phase_ = 0.0f;
}

void DampedString::render(float frequency, float amount, float brightness, float damping,
                          StringNonLinearity mode, const float* input, float* out,
                          std::size_t size) noexcept {
    // A period too long for the line is shortened and the ticks slowed to match: 2040 samples give
    // length 1020 and tick rate 0.5. At full rate the phase stays at 1, so the output is
    // current_output_ itself.
    const float length = clamp_nan(1.0f / frequency, 4.0f, 1020.0f);
    float tick_rate = frequency * length;
    if (tick_rate >= 0.9999f) {
        src_phase_ = 1.0f;
        tick_rate = 1.0f;
    }

    float lift = fmin_nan(24.0f * brightness + 60.0f * damping * damping + 12.0f, 84.0f);
    float cutoff = fmin_nan(frequency * semitones_to_ratio(clamp_nan(lift, -128.0f, 127.0f)), 0.499f);
    // Over the last 0.05 of the range u goes from 0 to 1 and opens the filter, so the loop loses
    // less on each pass.
    if (damping >= 0.95f) {
        const float u = (damping - 0.95f) * 20.0f;
        cutoff += (0.4999f - cutoff) * u;
        brightness += (1.0f - brightness) * u;
        lift += (128.0f - lift) * u;
    }
    const float g = tan_approx(cutoff, FrequencyApprox::Fast);
    damping_filter_.g = g;
    damping_filter_.r = 2.0f;
    damping_filter_.h = 1.0f / (g * g + 2.0f * g + 1.0f);

    const std::array<float, 257>& table = phase_delay_table();
    // The filter delays the loop too, so the line supplies just the rest of the period: length 100
    // at lift 12 gives about 85.2 samples.
    const float target = length * interpolate(table.data(), clamp_nan(lift, 0.0f, 255.0f) / 256.0f, 256.0f);
    const float delay_step = (target - delay_) / static_cast<float>(size == 0 ? 1 : size);

    const float y = (2.0f - amount) * amount * 0.225f;
    const float stretch = -0.618f * amount / (std::fabs(amount) + 0.15f);
    const float a = 0.408f - 0.308f * y;
    const float m = clamp_nan(length * 160.0f / sample_rate_, 1.0f, 2.1f);
    const float noise_smoothing = 0.94f * brightness * brightness + 0.06f;
    const float jitter =
        amount > 0.75f ? ((amount - 0.75f) * 4.0f) * ((amount - 0.75f) * 4.0f) * 0.1f : 0.0f;
    const float bridge = amount * amount * 0.01f;

    for (std::size_t i = 0; i < size; ++i) {
        src_phase_ += tick_rate;
        if (src_phase_ > 1.0f) {
            src_phase_ -= 1.0f;
            delay_ += delay_step;
            float h;
            if (mode == StringNonLinearity::Dispersion) {
                dispersion_noise_ += (Random::get_float() - 0.5f - dispersion_noise_) * noise_smoothing;
                const float j = (dispersion_noise_ * jitter + 1.0f) * delay_;
                const float k = y * j;
                // The all-pass adds delay of its own, so the main read is shortened. With amount
                // 1, j = 100 and m = 1, k is 22.5 and l about 92.4.
                const float l = j - a * k * m;
                // At small amounts or short periods the split leaves too little delay, and the
                // plain read takes over; amount 0 gives k = 0.
                if (k >= 4.0f && l >= 4.0f) {
                    const auto stretch_delay =
                        static_cast<std::size_t>(std::min<std::uint32_t>(sat_cast<std::uint32_t>(k), 255));
                    h = stretch_line_.allpass(string_line_.read(l), stretch_delay, stretch);
                } else {
                    h = string_line_.read_hermite(j);
                }
            } else {
                h = string_line_.read_hermite((1.0f - bridge_offset_ * bridge) * delay_);
                // Used on the next tick. At amount 1, h = 0.525 shortens the delay by 1 % and h =
                // -0.525 lengthens it by 1.5 %; levels within 0.025 leave it alone.
                bridge_offset_ = 2.0f * fmax_nan(std::fabs(h) - 0.025f, 0.0f) * (h > 0.0f ? 1.0f : -1.5f);
            }
            const float x = clamp_nan(input[i], -20.0f, 20.0f) + h;
            dc_state_ = dc_state_ * dc_coefficient_ + x - dc_previous_input_;
            dc_previous_input_ = x;
            const float s = damping_filter_.process(dc_state_).low;
            string_line_.write(s);
            previous_output_ = current_output_;
            current_output_ = s;
        }
        out[i] += previous_output_ + (current_output_ - previous_output_) * src_phase_;
    }
}

}  // namespace quill::treska
