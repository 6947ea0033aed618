/*
 * Renders a four-note chord into two buffers and processes them in place as a stereo pair. Each
 * block smooths MORP into a registration, adds the organ voices to cleared buffers, then runs the
 * filter pair and the chorus in that order. Filter states, delay lines and chorus phases carry
 * over from block to block, so the sound continues without a seam.
 */
#include "treska/engine2/string_machine_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/dsp_tables.hpp"
#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

// Each row sums to 1, so crossfading two neighbours keeps the total level of the registration
// constant.
const std::array<std::array<float, 6>, STRING_MACHINE_REGISTRATION_COUNT>
    STRING_MACHINE_REGISTRATIONS = {{
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
        {0.4f, 0.0f, 0.2f, 0.0f, 0.4f, 0.0f},
        {0.3f, 0.0f, 0.0f, 0.3f, 0.0f, 0.4f},
        {0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f},
        {0.2f, 0.0f, 0.0f, 0.2f, 0.0f, 0.6f},
        {0.0f, 0.2f, 0.1f, 0.0f, 0.2f, 0.5f},
        {0.0f, 0.3f, 0.0f, 0.3f, 0.0f, 0.4f},
        {0.0f, 0.4f, 0.0f, 0.3f, 0.0f, 0.3f},
        {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    }};

namespace {

constexpr float TWO_PI = 6.2831855f;
// Offsets of 0, 0.33 and 0.66 of a full 32-bit turn, which spread the three taps around the sine.
constexpr std::array<std::uint32_t, 3> ENSEMBLE_TAP_OFFSETS = {0u, 1417339207u, 2834678415u};

// The sine table read at the top nine bits of a phase word, no interpolation.
float coarse_sine(std::uint32_t phase) noexcept {
    return SINE_TABLE[phase >> 23];
}

}  // namespace

Registration string_machine_registration(float morph) noexcept {
    // The factor 9.999 keeps the position below 10 at a MORP of 1, so the upper neighbour is at
    // most row 10, the last. A MORP of 0.25 gives 2.49975, about halfway between rows 2 and 3.
    return blend_registrations(STRING_MACHINE_REGISTRATIONS, 9.999f * fmax_nan(morph, 0.0f));
}

void StringMachineEngine::init(float) {
    bank_.init();
    for (auto& organ : organs_) organ.init();
    filter_left_ = Filter{};
    filter_right_ = Filter{};
    delay_left_.reset();
    delay_right_.reset();
    wet_ = 0.0f;
    depth_ = 0.0f;
    phase_1_ = 0;
    phase_2_ = 0;
    morph_smooth_ = 0.0f;
}

// Filter states, chorus phases and the smoothed MORP are kept here; init() clears them too.
void StringMachineEngine::reset() {
    bank_.reset();
    delay_left_.reset();
    delay_right_.reset();
}

void StringMachineEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                                 float* aux, std::size_t aux_size, std::uint8_t&) {
    // Closes a tenth of the gap per call, not per sample: a jump from 0 to 1 passes through 0.1,
    // 0.19 and 0.271.
    morph_smooth_ += (p.morph - morph_smooth_) * 0.1f;
    const auto chord = static_cast<std::size_t>(bank_.select(p.harmonics));
    const Registration registration = string_machine_registration(morph_smooth_);

    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    const float f = 0.998f * note_to_frequency(p.note, p.a0);

    for (std::size_t j = 0; j < organs_.size(); ++j) {
        const float u = bank_.ratios[chord][j] * f;
        // Fades out notes too high to render: full gain (0.25, a quarter per note) up to u =
        // 0.09375, none from u = 0.125. At u = 0.11 the gain is 0.12.
        const float gain = 0.25f * clamp_nan(4.0f - 32.0f * u, 0.0f, 1.0f);
        if (j % 2 == 0) {
            organs_[j].render(u, registration, gain, out, out_size);
        } else {
            organs_[j].render(u, registration, gain, aux, aux_size);
        }
    }

    const std::size_t size = std::min(out_size, aux_size);
    filter(f, p.timbre, out, aux, size);
    ensemble(p.timbre, out, aux, size);
}

void StringMachineEngine::filter(float f, float timbre, float* out, float* aux,
                                 std::size_t size) noexcept {
    // TIMB opens the cutoff by up to ten octaves above 2.2 f; at 0.5 the factor is 32, giving 70.4
    // f. The cap of 0.158 holds g just under 1 (about 0.993).
    const float c = 2.2f * f * semitones_to_ratio(clamp_nan(120.0f * timbre, -128.0f, 127.0f));
    filter_left_.g = TWO_PI * fmin_nan(c, 0.158f);
    filter_right_.g = TWO_PI * fmin_nan(1.5f * c, 0.158f);
    Filter& l = filter_left_;
    Filter& r = filter_right_;
    for (std::size_t i = 0; i < size; ++i) {
        const float x = out[i];
        const float y = aux[i];
        // The low-pass state moves on the previous sample's band-pass state, so an input reaches
        // the output one sample later. x and y are read beforehand because out and aux are
        // overwritten before the band-pass update needs them.
        l.lp += l.g * l.bp;
        r.lp += r.g * r.bp;
        out[i] = 0.66f * l.lp + 0.33f * r.lp;
        aux[i] = 0.33f * l.lp + 0.66f * r.lp;
        l.bp += (x - l.bp - l.lp) * l.g;
        r.bp += (y - r.bp - r.lp) * r.g;
    }
}

void StringMachineEngine::ensemble(float timbre, float* out, float* aux, std::size_t size) noexcept {
    // The chorus vanishes at TIMB 0.5 and is full at either end: 0.25 gives wet 0.5 and a dry gain
    // of 0.75.
    wet_ = 2.0f * std::fabs(timbre - 0.5f);
    depth_ = 0.65f * timbre + 0.35f;
    for (std::size_t i = 0; i < size; ++i) {
        const float x = out[i];
        const float y = aux[i];
        // Both phases wrap by unsigned overflow, giving a slow cycle of about 63829 samples and a
        // faster one of about 7280.
        phase_1_ += 67289u;
        phase_2_ += 589980u;
        std::array<float, 3> delay{};
        for (std::size_t k = 0; k < 3; ++k) {
            // At full depth the delay swings between 192 - 176 = 16 and 192 + 176 = 368 samples,
            // which stays inside the 511-sample lines.
            delay[k] = 192.0f + 160.0f * depth_ * coarse_sine(phase_1_ + ENSEMBLE_TAP_OFFSETS[k]) +
                       16.0f * depth_ * coarse_sine(phase_2_ + ENSEMBLE_TAP_OFFSETS[k]);
        }
        delay_left_.write(x);
        delay_right_.write(y);
        const float wet_left =
            0.33f * (delay_right_.read(delay[2]) + delay_left_.read(delay[1]) + delay_left_.read(delay[0]));
        const float wet_right = wet_left + 0.33f * (delay_left_.read(delay[2]) +
                                                    delay_right_.read(delay[1]) +
                                                    delay_right_.read(delay[0]));
        out[i] = wet_ * wet_left + (1.0f - wet_ * 0.5f) * x;
        aux[i] = (1.0f - wet_ * 0.5f) * y + wet_ * wet_right;
    }
}

}  // namespace quill::treska
