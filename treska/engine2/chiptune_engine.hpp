// "CHIP": a synced square playing the arpeggiated note of a chord on out and
// a chip triangle an octave below on aux. Each rising edge re-reads the
// chord (HARM) and the arpeggiator setting (TIMB: direction and octave range),
// steps the arpeggiator and restarts the engine's own decay envelope, so the
// voice's low-pass gate is bypassed.
#pragma once

#include "treska/chords/chord_bank.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/engine2/arpeggiator.hpp"
#include "treska/oscillator/chip_triangle_oscillator.hpp"
#include "treska/oscillator/sync_square_oscillator.hpp"
#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill::treska {

// The decay control that switches the envelope off.
inline constexpr float CHIP_ENVELOPE_OFF = 2.0f;

class ChiptuneEngine final : public ClonableEngine<ChiptuneEngine> {
public:
    ChiptuneEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void reset() override { bank_.reset(); }
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // Envelope control the voice writes before every render; larger values
    // decay faster.
    // Thread: audio
    void set_decay(float decay) noexcept { decay_ = decay; }

    const Arpeggiator& arpeggiator() const noexcept { return arpeggiator_; }
    const ChordBank& bank() const noexcept { return bank_; }
    float envelope() const noexcept { return envelope_; }

private:
    void apply_envelope(float* out, float* aux, std::size_t size) noexcept;

    ChordBank bank_;
    HysteresisQuantizer arp_quantizer_;
    float decay_ = CHIP_ENVELOPE_OFF;
    float envelope_ = 0.0f;
    float envelope_mix_ = 0.0f;
    float sample_rate_ = 48000.0f;
    Arpeggiator arpeggiator_;
    SyncSquareOscillator square_;
    ChipTriangleOscillator triangle_;
};

}  // namespace quill::treska
