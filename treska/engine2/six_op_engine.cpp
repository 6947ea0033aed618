/*
 * Alternates notes between two FM voices and mixes both, so a new note overlaps the tail of the
 * last. A rising edge swaps the active voice and hands it the patch HARM points at; controls, LFOs
 * and gates are then set before either voice is rendered through the shared scratch buffer.
 */
#include "treska/engine2/six_op_engine.hpp"

#include <algorithm>

#include "treska/utils/units.hpp"

namespace quill::treska {

void SixOpEngine::init(float sample_rate) {
    sample_rate_ = sample_rate;
    patch_quantizer_.init(static_cast<std::int32_t>(FM_PATCHES_PER_BANK), 0.005f, false);
    for (auto& v : voices_) v.init(sample_rate);
    active_voice_ = 1;
}

void SixOpEngine::load_fm_bank(std::span<const std::uint8_t, FM_PACKED_BANK_SIZE> bank) noexcept {
    for (std::size_t i = 0; i < FM_PATCHES_PER_BANK; ++i) {
        patches_[i] = unpack_fm_patch(bank.subspan(i * FM_PACKED_PATCH_SIZE).first<FM_PACKED_PATCH_SIZE>());
    }
    for (auto& v : voices_) v.clear_patch();
}

void SixOpEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    const std::size_t n = std::min({out_size, aux_size, bus0_.size()});
    const auto index = static_cast<std::size_t>(patch_quantizer_.process(p.harmonics * 1.02f));

    if ((p.trigger & TRIGGER_RISING_EDGE) != 0) {
        active_voice_ = 1 - active_voice_;
        // The patch is handed over only on a trigger, so moving HARM does not swap the patch under
        // a sounding note.
        voices_[active_voice_].set_patch(patches_[index]);
        voices_[active_voice_].restart_lfo();
    }

    FmVoice& active = voices_[active_voice_];
    FmVoice& other = voices_[1 - active_voice_];
    active.set_note_controls(p.note, p.accent, p.morph);
    for (auto& v : voices_) v.set_timbre(p.timbre);

    // The active LFO steps first because the other voice may copy it: two notes of the same patch
    // then share one LFO state.
    active.step_lfo(n);
    if (other.has_patch() && active.has_patch() && other.patch() == active.patch()) {
        other.copy_lfo(active);
    } else {
        other.step_lfo(n);
    }

    active.set_gate(p.trigger == TRIGGER_HIGH);
    other.set_gate(false);

    // The output starts from silence every block: the voices mix into it.
    std::fill(out, out + out_size, 0.0f);
    for (auto& v : voices_) {
        std::fill(bus0_.begin(), bus0_.end(), 0.0f);
        v.render(std::span<float>(bus0_.data(), n));
        // Clipping follows each addition, so the second voice is added to the already clipped
        // first.
        for (std::size_t i = 0; i < n; ++i) out[i] = soft_clip(out[i] + 0.25f * bus0_[i]);
    }
    std::copy(out, out + n, aux);
    std::fill(aux + n, aux + aux_size, 0.0f);
}

}  // namespace quill::treska
