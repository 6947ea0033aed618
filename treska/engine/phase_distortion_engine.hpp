// "PHS DST": a cosine read through a phase bent by a variable-slope triangle
// at a second frequency, at twice the sample rate. On out the shaper is hard-
// synced to the note and windowed (formant-like sweeps); on aux it runs free.
#pragma once

#include <vector>

#include "treska/engine/synth_engine.hpp"
#include "treska/oscillator/shaper_oscillator.hpp"

namespace quill::treska {

class PhaseDistortionEngine final : public ClonableEngine<PhaseDistortionEngine> {
public:
    // Thread: UI (allocates two buffers of twice the block size)
    explicit PhaseDistortionEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    std::vector<float> synced_;
    std::vector<float> free_;
    ShaperOscillator synced_shaper_;
    ShaperOscillator free_shaper_;
};

}  // namespace quill::treska
