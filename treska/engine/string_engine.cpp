/*
 * Three string voices take turns, so a new pluck leaves the earlier ones ringing. Each render
 * stores the note's frequency in a ring, updates the active voice's pitch and then renders all
 * three, adding up their excitations in aux.
 */
#include "treska/engine/string_engine.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

StringEngine::StringEngine(std::size_t block_size)
    : excitation_(block_size, 0.0f) {
    init(48000.0f);
}

void StringEngine::init(float sample_rate) {
    for (StringVoice& voice : voices_) voice.init(sample_rate);
    clear_history();
    // The first trigger advances from 2 to voice 0.
    active_voice_ = 2;
}

void StringEngine::reset() {
    for (StringVoice& voice : voices_) voice.reset();
    clear_history();
}

void StringEngine::clear_history() noexcept {
    frequency_history_.fill(0.0f);
    history_write_ = 0;
}

void StringEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                          std::size_t aux_size, std::uint8_t&) {
    const bool rising = (p.trigger & TRIGGER_RISING_EDGE) != 0;
    const bool free = p.trigger == TRIGGER_UNPATCHED;
    // Has to run before the note's new pitch is stored. The write index moves down, so an offset
    // of 14 is the pitch from 14 renders ago.
    if (rising) {
        // The sounding string keeps the pitch it had when it was plucked; the
        // history covers the voice's trigger delay.
        voice_frequency_[active_voice_] = frequency_history_[(history_write_ + 14) % 16];
        active_voice_ = (active_voice_ + 1) % 3;
    }
    const float f0 = note_to_frequency(p.note, p.a0);
    voice_frequency_[active_voice_] = f0;
    frequency_history_[history_write_] = f0;
    history_write_ = (history_write_ + 15) % 16;

    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    const std::size_t size = std::min({out_size, aux_size, excitation_.size()});

    const float s = p.timbre * p.timbre;
    // Accent fills part of the remaining headroom: timbre 0.5 and accent 0.8 give 0.25 + 0.15 =
    // 0.4. Damping works the same way.
    const float brightness = (1.0f - s) * 0.25f * p.accent + s;
    const float damping = p.morph + (1.0f - p.morph) * 0.25f * p.accent;
    const float h = p.harmonics;
    float amount = 0.0f;
    // Between 0.24 and 0.26 the amount stays 0, a dead zone for a plain string; either side scales
    // to about 1 at the end of the knob.
    if (h < 0.24f) {
        amount = (h - 0.24f) * 4.166f;
    } else if (h > 0.26f) {
        amount = (h - 0.26f) * 1.35135f;
    }
    const StringNonLinearity mode =
        amount > 0.0f ? StringNonLinearity::Dispersion : StringNonLinearity::CurvedBridge;

    StringVoiceControls c{};
    c.amount = amount > 0.0f ? amount : -amount;
    c.mode = mode;
    c.brightness = brightness;
    c.damping = damping;
    c.accent = p.accent;
    // Runs from -36 semitones at brightness 0 to +36 at 1, rising fastest at the low end.
    c.excitation_semitones = ((2.0f - brightness) * brightness - 0.5f) * 72.0f;
    c.dust_density = s * s * 0.99995f + 0.00005f;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        const bool active = i == active_voice_;
        c.frequency = voice_frequency_[i];
        c.excite = active && rising;
        c.free = active && free;
        voices_[i].render(c, excitation_.data(), out, size);
        // The voices share one excitation buffer, so it is added to aux before the next voice uses
        // it.
        for (std::size_t j = 0; j < size; ++j) aux[j] += excitation_[j];
    }
}

}  // namespace quill::treska
