// The synthesis voice of one track.
//
// It owns one engine per synthesis model and, once per block, delays and
// detects the gate, picks the model (switching engines when it changes),
// renders the model's main and auxiliary signals and sends both through a
// low-pass gate driven by its own envelope, or through the limiter for
// channels whose gain is negative.
//
// [SECTION] index of voice.cpp:
//   construction and init   engines, model quantizer, gate states
//   engine_slot             the model table
//   render                  trigger delay -> model switch -> engine -> gate
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "dsp/lpg.hpp"
#include "treska/engine/synth_engine.hpp"
#include "treska/model_table.hpp"
#include "treska/utils/hysteresis_quantizer.hpp"

namespace quill {

namespace treska {
class SixOpEngine;
class WaveTerrainEngine;
class WavetableEngine;
}  // namespace treska

// The sound settings of one track voice for one block.
struct Patch {
    unsigned model = 0;       // 0..23
    float note = 48.0f;       // semitones, -119..120
    float harmonics = 0.5f;   // 0..1
    float timbre = 0.5f;      // 0..1
    float morph = 0.5f;       // 0..1
    float decay = 0.5f;       // 0..1
    float lpg_colour = 0.5f;  // 0..1
};

// A model's engine with its output gains and its already-enveloped flag
// (2: no engine at that index).
struct EngineSlot {
    SynthEngine* engine = nullptr;
    float out_gain = 0.0f;
    std::uint8_t already_enveloped = 2;
    float aux_gain = 0.0f;
};

// Whether `model` (0..23) has an engine of its own in this build; the others
// render silence.
// Thread: UI (allocates)
bool synth_model_built(std::size_t model);

class Voice {
public:
    // Builds every engine with its buffers for blocks of `block_size` frames.
    // Thread: UI (allocates)
    Voice(std::size_t block_size, float sample_rate);
    ~Voice();

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Starting state of every engine, the model quantizer and the gate.
    // Thread: UI
    void init();

    // The engine and gains of model `index`; no engine for an index past 23.
    // Thread: audio
    EngineSlot engine_slot(std::size_t index) noexcept;

    // One block into `out` and `aux` (block_size frames each). `trigger` is
    // the gate (1 while a note is held), `level` the note's velocity level.
    // Thread: audio
    void render(const Patch& patch, float trigger, float level, std::span<float> out,
                std::span<float> aux) noexcept;

    std::size_t block_size() const noexcept { return block_size_; }
    float sample_rate() const noexcept { return sample_rate_; }
    unsigned current_model() const noexcept { return current_model_; }
    // The record the model rendered from in the last block.
    const EngineParameters& last_parameters() const noexcept { return last_parameters_; }
    float lpg_level() const noexcept { return lpg_level_; }

private:
    std::uint8_t delay_and_detect_trigger(float trigger) noexcept;
    void switch_model(unsigned model) noexcept;
    void step_gate_envelope(const Patch& patch, float accent, float short_decay,
                            bool already_enveloped) noexcept;

    std::size_t block_size_;
    float sample_rate_;
    float sample_rate_recip_;
    float a0_;

    std::array<std::unique_ptr<SynthEngine>, ENGINE_OBJECT_COUNT> engines_;
    // The engines that take something from the voice on selection: the FM
    // bank of the model, the terrain and the wave bank saved at construction.
    treska::SixOpEngine* six_op_ = nullptr;
    treska::WaveTerrainEngine* terrain_ = nullptr;
    treska::WavetableEngine* wavetable_ = nullptr;
    const float* saved_terrain_ = nullptr;
    const std::int16_t* saved_waves_ = nullptr;

    unsigned current_model_ = 0;
    treska::HysteresisQuantizer model_quantizer_;

    std::array<float, 8> trigger_delay_{};
    std::size_t trigger_write_ = 0;
    bool trigger_armed_ = false;

    float lpg_level_ = 0.0f;
    float lpg_gain_ = 1.0f;
    float lpg_frequency_ = 0.5f;
    float lpg_hf_bleed_ = 0.0f;
    LpgState out_gate_;
    LpgState aux_gate_;

    EngineParameters last_parameters_;
};

}  // namespace quill
