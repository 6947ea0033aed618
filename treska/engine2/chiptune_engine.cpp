/*
 * Advances an arpeggio by one step per rising edge and holds the note it lands on until the next
 * edge. That edge also refills the envelope, which is applied in place after both oscillators have
 * filled their buffers, unless the decay control holds the off value.
 */
#include "treska/engine2/chiptune_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

void ChiptuneEngine::init(float sample_rate) {
    bank_.init();
    arp_quantizer_.init(12, 0.075f, false);
    decay_ = CHIP_ENVELOPE_OFF;
    envelope_ = 0.0f;
    envelope_mix_ = 0.0f;
    sample_rate_ = sample_rate;
    arpeggiator_.init();
    square_.init();
    triangle_.init();
}

void ChiptuneEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                            float* aux, std::size_t aux_size, std::uint8_t& already_enveloped) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float duty = 0.995f * p.morph;
    already_enveloped = 1;

    if (p.trigger & TRIGGER_RISING_EDGE) {
        const auto chord = static_cast<std::size_t>(bank_.select(p.harmonics));
        bank_.sort_current();
        const std::int32_t b = arp_quantizer_.process(p.timbre);
        // The quantizer's twelve steps split into four modes of three ranges: step 7 gives mode 7
        // / 3 = 2 (UpDown) and a range of 1 << (7 % 3) = 2 octaves.
        arpeggiator_.set_mode(static_cast<ArpeggiatorMode>(b / 3));
        arpeggiator_.set_range(1 << (b % 3));
        arpeggiator_.clock(bank_.note_counts[chord]);
        envelope_ = 1.0f;
    }

    const float octave_gain = static_cast<float>(1 << clamp_int(arpeggiator_.octave(), 0, 3));
    const auto note = static_cast<std::size_t>(clamp_int(arpeggiator_.note(), 0, 3));
    square_.render(bank_.sorted_ratios[note] * f0 * octave_gain, duty, out, out_size);
    // The triangle follows the octave but not the chord ratio, so it stays on the root.
    triangle_.render(fmin_nan(0.5f * f0 * octave_gain, 0.25f), aux, aux_size);

    if (decay_ != CHIP_ENVELOPE_OFF) apply_envelope(out, aux, std::min(out_size, aux_size));
}

void ChiptuneEngine::apply_envelope(float* out, float* aux, std::size_t size) noexcept {
    const float w = std::fabs(decay_);
    const float k = 2.0f * w * semitones_to_ratio(clamp_nan(60.0f * w, -128.0f, 127.0f)) / sample_rate_;
    const float target = clamp_nan(20.0f * decay_, 0.0f, 1.0f);
    for (std::size_t i = 0; i < size; ++i) {
        envelope_ *= 1.0f - k;
        out[i] *= envelope_;
        envelope_mix_ += (target - envelope_mix_) * 0.01f;
        // With envelope 0.2 and mix 0.5 the aux gain is 0.6; a mix of 0 leaves aux at full level.
        aux[i] *= (envelope_ - 1.0f) * envelope_mix_ + 1.0f;
    }
}

}  // namespace quill::treska
