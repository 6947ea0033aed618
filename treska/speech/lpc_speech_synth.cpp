/*
 * Turns frames of speech parameters into audio in two steps. play_frame() sets the pitch, the two
 * energies and the lattice coefficients, which stay in force until its next call; render() then
 * clocks lpc_sample() at a lower rate and smooths the steps between its held values. Both the
 * pulse and the output are kept one sample back, so that a correction can still reach the sample
 * before a jump.
 */
#include "treska/speech/lpc_speech_synth.hpp"

#include <algorithm>

#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

float lerp(float a, float b, float t) noexcept {
    return a + (b - a) * t;
}

float excitation_at(std::size_t i) noexcept {
    return static_cast<float>(LPC_EXCITATION[std::min(i, LPC_EXCITATION_SIZE - 1)]) / 128.0f;
}

}  // namespace

void LpcSpeechSynth::play_frame(const LpcFrame* frames, std::size_t count, float position,
                                bool interpolate) noexcept {
    // A frame and its successor always exist, even for a list of fewer than two.
    const std::int64_t whole = sat_cast<std::int64_t>(position);
    const std::int64_t last = static_cast<std::int64_t>(count) - 2;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(std::min(whole, last), 0));
    const LpcFrame& current = frames[n];
    const LpcFrame& next = frames[n + 1];
    const float t = interpolate ? position - static_cast<float>(whole) : 0.0f;

    const float old_frequency = frequency_;
    // An unvoiced frame has no pitch of its own and keeps the one in force, read before frequency_
    // is overwritten.
    const auto pitch = [old_frequency](const LpcFrame& f) {
        return f.period != 0 ? 1.0f / static_cast<float>(f.period) : old_frequency;
    };
    const auto energy = [](const LpcFrame& f) { return static_cast<float>(f.energy) / 256.0f; };
    frequency_ = lerp(pitch(current), pitch(next), t);
    // Each frame feeds either noise or pulse, so a change of voicing crossfades: halfway from a
    // voiced energy of 192 to an unvoiced frame, the pulse energy is 0.375.
    noise_energy_ = lerp(current.period == 0 ? energy(current) : 0.0f,
                         next.period == 0 ? energy(next) : 0.0f, t);
    pulse_energy_ = lerp(current.period != 0 ? energy(current) : 0.0f,
                         next.period != 0 ? energy(next) : 0.0f, t);
    k_[0] = lerp(current.k1, next.k1, t) / 32768.0f;
    k_[1] = lerp(current.k2, next.k2, t) / 32768.0f;
    for (std::size_t i = 0; i < 8; ++i) {
        k_[i + 2] = lerp(current.k3_to_k10[i], next.k3_to_k10[i], t) / 128.0f;
    }
}

// One sample at the LPC rate: glottal pulse and noise into the lattice.
void LpcSpeechSynth::lpc_sample(float pulse_rate, float& x, float& y) noexcept {
    pulse_phase_ += pulse_rate;
    if (pulse_phase_ >= 1.0f) {
        pulse_phase_ -= 1.0f;
        // Fraction of a sample since the pulse was due: at rate 0.0125 a phase of 0.005 gives 0.4,
        // hence table offset 12. A rate of 0 never wraps the phase, so it does not divide here.
        const float z = pulse_phase_ / pulse_rate;
        const std::size_t offset = std::min<std::size_t>(sat_cast<std::uint32_t>(32.0f * z), 31);
        if (pulse_position_ < LPC_EXCITATION_SIZE) {
            // The old pulse is cut off at this value; the two quadratic terms spread that jump
            // over this sample and the next. A pulse that has run through all 640 entries leaves
            // no jump to smooth.
            const float v = excitation_at(pulse_position_ - std::min(offset, pulse_position_)) *
                            pulse_energy_;
            pulse_this_ -= 0.5f * z * z * v;
            pulse_next_ = 0.5f * (1.0f - z) * (1.0f - z) * v;
        } else {
            pulse_next_ = 0.0f;
        }
        pulse_position_ = offset;
    } else {
        pulse_next_ = 0.0f;
    }

    const auto word = static_cast<std::int16_t>(Random::get_word() >> 16);
    // The noise has just two levels; the random word only picks the sign.
    const float noise = word > 0 ? noise_energy_ : -noise_energy_;

    if (pulse_position_ < LPC_EXCITATION_SIZE) {
        pulse_next_ += excitation_at(pulse_position_) * pulse_energy_;
        pulse_position_ += 32;
    }
    x = (pulse_this_ + noise) * 1.5f;
    pulse_this_ = pulse_next_;

    // u[i] is the forward value after stage i (1..10); b_ holds the backward
    // values of the previous sample.
    std::array<float, 11> u{};
    float v = x;
    for (std::size_t i = 10; i >= 1; --i) {
        v -= k_[i - 1] * b_[i - 1];
        u[i] = v;
    }
    // Clamped before it enters b_, so the limit also bounds what is fed back.
    y = clamp_nan(u[1], -2.0f, 2.0f);
    // Runs downwards because each stage needs the previous sample's b_[i - 1], which an upward
    // loop would already have replaced.
    for (std::size_t i = 9; i >= 2; --i) b_[i] = b_[i - 1] + k_[i - 1] * u[i];
    b_[1] = b_[0] + k_[0] * y;
    b_[0] = y;
}

void LpcSpeechSynth::render(float pulse_rate, float clock_step, float& gain, float new_gain,
                            float* excitation, float* speech, std::size_t size) noexcept {
    ParameterInterpolator gain_ramp(gain, new_gain, size);
    for (std::size_t i = 0; i < size; ++i) {
        float e = next_excitation_;
        float o = next_output_;
        float next_e = held_excitation_;
        float next_o = held_output_;
        clock_phase_ += clock_step;
        // Handles one LPC tick per audio sample at most, so clock_step has to stay below 1.
        if (clock_phase_ >= 1.0f) {
            clock_phase_ -= 1.0f;
            float x, y;
            lpc_sample(pulse_rate, x, y);
            const float t = clock_phase_ / clock_step;
            e += this_blep_sample(t) * (x - held_excitation_);
            o += this_blep_sample(t) * (y - held_output_);
            next_e = x + next_blep_sample(t) * (x - held_excitation_);
            next_o = y + next_blep_sample(t) * (y - held_output_);
            // Updated last, since the corrections above need the size of the step from the old
            // held values.
            held_excitation_ = x;
            held_output_ = y;
        }
        const float g = gain_ramp.next();
        excitation[i] = e * g;
        speech[i] = o * g;
        next_excitation_ = next_e;
        next_output_ = next_o;
    }
}

}  // namespace quill::treska
