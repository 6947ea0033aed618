// "SPEECH": vowels and words from three synthesisers side by side. The
// lower third of HARM crossfades formant synthesiser -> phoneme synthesiser
// -> LPC vowels; the upper two thirds choose one of six LPC modes: the vowel
// table or one of five word banks, where a trigger speaks the word MORP
// points at. TIMB shifts the formants, the note sets the pitch. In word
// mode the engine shapes its own amplitude (by the accent).
#pragma once

#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/speech/lpc_speech_synth_controller.hpp"
#include "treska/speech/naive_speech_synth.hpp"
#include "treska/speech/sam_speech_synth.hpp"
#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill::treska {

class SpeechEngine final : public ClonableEngine<SpeechEngine> {
public:
    // Thread: UI (allocates the scratch blocks and the frame buffer)
    explicit SpeechEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void reset() override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // Written by the voice before every render.
    void set_prosody_amount(float amount) noexcept { prosody_amount_ = amount; }
    void set_word_speed(float speed) noexcept { word_speed_ = speed; }

    const LpcSpeechSynthController& lpc() const noexcept { return lpc_; }

private:
    LpcSpeechSynthController lpc_;
    NaiveSpeechSynth naive_;
    std::vector<float> scratch_excitation_;
    std::vector<float> scratch_formants_;
    SamSpeechSynth sam_;
    HysteresisQuantizer word_bank_quantizer_;
    float prosody_amount_ = 0.0f;
    float word_speed_ = 1.0f;
};

}  // namespace quill::treska
