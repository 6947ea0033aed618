// "GRAIN": on out, two grainlet oscillators restart a windowed sine burst at
// a formant frequency on every cycle of the note, the second formant set by
// HARM relative to the first (TIMB), summed through a DC-removing high-pass.
// On aux, a formant oscillator synced at twice the note frequency whose
// window and carrier follow MORP and whose waveform family follows HARM.
#pragma once

#include <array>

#include "treska/engine/synth_engine.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

// Window of a grain at carrier phase t for carrier shape s, in [0, 0.5].
float grain_window(float t, float shape) noexcept;

class GrainletOscillator {
public:
    void init() noexcept { *this = GrainletOscillator{}; }

    // Thread: audio
    void render(float carrier_frequency, float formant_frequency, float carrier_shape,
                float carrier_bleed, float* out, std::size_t size) noexcept;

private:
    float carrier_phase_ = 0.0f;
    float formant_phase_ = 0.0f;
    float next_sample_ = 0.0f;
    float carrier_frequency_ = 0.0f;
    float formant_frequency_ = 0.0f;
    float carrier_shape_ = 0.0f;
    float carrier_bleed_ = 0.0f;
};

class FormantSyncOscillator {
public:
    void init() noexcept { *this = FormantSyncOscillator{}; }

    // Thread: audio
    void render(float carrier_frequency, float formant_frequency, float shape, float mode,
                float* out, std::size_t size) noexcept;

private:
    float carrier_phase_ = 0.0f;
    float sync_phase_ = 0.0f;
    float formant_phase_ = 0.0f;
    float next_sample_ = 0.0f;
    float carrier_frequency_ = 0.0f;
    float formant_frequency_ = 0.0f;
    float shape_ = 0.0f;
    float mode_ = 0.0f;
};

class GranularEngine final : public ClonableEngine<GranularEngine> {
public:
    GranularEngine() { init(48000.0f); }

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

private:
    FormantSyncOscillator sync_oscillator_;
    std::array<GrainletOscillator, 2> grainlets_;
    OnePole dc_blocker_;
};

}  // namespace quill::treska
