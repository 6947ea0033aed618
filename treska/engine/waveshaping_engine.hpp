// "WSHAPE": a band-limited slope wave bent by a bank of waveshaper curves
// (HARM morphs between them) and folded (TIMB sets the fold depth, MORP the
// slope's symmetry). Out reads one folding curve; aux blends a sine made from
// a triangle with the other folding curve. Shaping and folding fade out as
// the note rises, before they would alias.
#pragma once

#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/band_limited_oscillator.hpp"

namespace quill::treska {

class WaveshapingEngine final : public ClonableEngine<WaveshapingEngine> {
public:
    WaveshapingEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // What the shape, fold and overtone gains ramp towards over one block.
    struct Targets {
        float shape;
        float wavefolder_gain;
        float overtone_gain;
    };
    static Targets targets(const EngineParameters& parameters);

private:
    float shape_ = 0.0f;
    float wavefolder_gain_ = 0.0f;
    float overtone_gain_ = 0.0f;
    BandLimitedOscillator slope_;
    BandLimitedOscillator triangle_;
};

}  // namespace quill::treska
