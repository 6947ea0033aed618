/*
 * Renders two outputs from four oscillators, with out doubling as a work buffer. The primary is
 * written to out and subtracted from the auxiliary in aux; only then may the saw take over out and
 * be mixed with the synced pulse from scratch_. The two mix gains carry over between blocks so
 * that level changes ramp. The mix ends where scratch_ does, so block_size must cover the largest
 * block rendered.
 */
#include "treska/engine/virtual_analog_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

float va_detune(float harmonics) noexcept {
    const float h = clamp_nan(2.05f * harmonics - 1.025f, -1.0f, 1.0f);
    const float sign = h < 0.0f ? -1.0f : 1.0f;
    // Staying just under 4 keeps i + 1 inside the five intervals.
    const float x = std::fabs(h) * 3.9999f;
    const std::size_t i = clamp_int<std::size_t>(sat_cast<std::uint32_t>(x), 0, 3);
    const float f = x - static_cast<float>(i);
    const float f1 = f * f * (3.0f - 2.0f * f);
    // Smoothing twice flattens the curve around each interval. For harmonics 0.75, x is about 2.05
    // and f2 about 0.00016, giving 12.011 semitones where a straight line would give 12.36.
    const float f2 = f1 * f1 * (3.0f - 2.0f * f1);
    const float a = VA_DETUNE_INTERVALS[i];
    const float b = VA_DETUNE_INTERVALS[i + 1];
    return sign * (a + (b - a) * f2);
}

VirtualAnalogEngine::VirtualAnalogEngine(std::size_t block_size) : scratch_(block_size, 0.0f) {
    init(0.0f);
}

void VirtualAnalogEngine::init(float) {
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    sync_gain_ = 0.0f;
    saw_gain_ = 0.0f;
    primary_.init(0.0f);
    auxiliary_.init(0.25f);
    sync_.init(0.0f);
    saw_.init();
}

void VirtualAnalogEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                                 float* aux, std::size_t aux_size, std::uint8_t&) {
    const float detune = va_detune(p.harmonics);
    const float f0 = note_to_frequency(p.note, p.a0);
    const float auxiliary_note = p.note + detune;
    const float auxiliary_f0 = note_to_frequency(auxiliary_note, p.a0);

    const float sync_offset = 48.0f * p.timbre * p.timbre;
    const float primary_sync_f0 = note_to_frequency(p.note + sync_offset, p.a0);
    const float auxiliary_sync_f0 = note_to_frequency(auxiliary_note + sync_offset, p.a0);

    const float waveshape = clamp_nan(1.5f * p.morph, 0.0f, 1.0f);
    // Width stays at 0.5 until morph 0.66, about where waveshape reaches 1, so the two act one
    // after the other.
    const float pw = clamp_nan(0.5f + 1.46f * (p.morph - 0.66f), 0.5f, 0.995f);

    primary_.render(f0, primary_sync_f0, pw, waveshape, out, out_size);
    auxiliary_.render(auxiliary_f0, auxiliary_sync_f0, pw, waveshape, aux, aux_size);
    const std::size_t pair = std::min(out_size, aux_size);
    for (std::size_t i = 0; i < pair; ++i) aux[i] = (aux[i] - out[i]) * 0.5f;

    const float t = p.timbre;
    // The lower half of timbre only widens the pulse, which reaches 0.5 at the middle; the upper
    // half raises the sync, up to 48 semitones at 1.
    const float sync_note = p.note + (t < 0.5f ? 0.0f : 192.0f * (t - 0.5f) * (t - 0.5f));
    const float sync_f0 = note_to_frequency(sync_note, p.a0);

    const float m = p.morph;
    // The 0.02 floor keeps the divisor of norm above zero. With timbre 0 and morph 1, norm is 50
    // and the saw target still 0.5.
    const float saw_level = clamp_nan(8.0f * (1.0f - m), 0.02f, 1.0f);
    const float saw_waveshape = clamp_nan(10.0f - 21.0f * m, 0.0f, 1.0f);
    const float saw_pw = clamp_nan(1.1f * (m < 0.5f ? m + 0.5f : 2.0f - 2.0f * m), 0.005f, 1.0f);

    const std::size_t mixed = std::min(out_size, scratch_.size());
    sync_.render(f0, sync_f0, clamp_nan(1.3f * t - 0.15f, 0.005f, 0.5f), 1.0f, scratch_.data(),
                 mixed);
    saw_.render(f0, saw_pw, saw_waveshape, out, out_size);

    const float sync_level = fmin_nan(8.0f * t, 1.0f);
    const float norm = 1.0f / fmax_nan(sync_level, saw_level);
    const float sync_target = 0.3f * sync_level * norm;
    const float saw_target = 0.5f * saw_level * norm;
    const float size = static_cast<float>(mixed);
    const float sync_step = (sync_target - sync_gain_) / size;
    const float saw_step = (saw_target - saw_gain_) / size;
    for (std::size_t i = 0; i < mixed; ++i) {
        // Counting from 1 lands the last sample exactly on the target stored below, so the next
        // block starts without a step.
        const float k = static_cast<float>(i + 1);
        const float sync_gain = sync_gain_ + k * sync_step;
        const float saw_gain = saw_gain_ + k * saw_step;
        out[i] = scratch_[i] * sync_gain + out[i] * saw_gain;
    }
    sync_gain_ = sync_target;
    saw_gain_ = saw_target;
}

}  // namespace quill::treska
