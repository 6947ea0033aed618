// "6OP A", "6OP B", "6OP C": one six-operator FM engine shared by the three
// models, each of which loads its own bank of 32 patches on selection. HARM
// picks the patch, MORP stretches (low) or shrinks (high) the envelope times,
// TIMB brightens or darkens the modulators and the accent plays the
// operators' velocity sensitivity. Each trigger starts the note on the other
// of two voices, so the previous note rings out through its release. The
// engine shapes its own amplitude; out and aux carry the same signal.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "treska/engine/synth_engine.hpp"
#include "treska/fm/patch.hpp"
#include "treska/fm/voice.hpp"
#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill::treska {

class SixOpEngine final : public ClonableEngine<SixOpEngine> {
public:
    SixOpEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // Unpacks the 32 patches of a packed bank and makes both voices take
    // their next patch afresh. Allocates nothing.
    // Thread: audio
    void load_fm_bank(std::span<const std::uint8_t, FM_PACKED_BANK_SIZE> bank) noexcept;

    const std::array<FmPatch, FM_PATCHES_PER_BANK>& patches() const noexcept { return patches_; }
    const FmVoice& voice(std::size_t i) const noexcept { return voices_[i]; }
    std::size_t active_voice() const noexcept { return active_voice_; }
    std::int32_t patch_index() const noexcept { return patch_quantizer_.quantized_value(); }

private:
    std::array<FmVoice, 2> voices_{};
    std::size_t active_voice_ = 1;
    std::array<FmPatch, FM_PATCHES_PER_BANK> patches_{};
    std::array<float, FM_MAX_BLOCK> bus0_{};
    HysteresisQuantizer patch_quantizer_;
    float sample_rate_ = 48000.0f;
};

}  // namespace quill::treska
