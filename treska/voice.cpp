/*
 * Runs one synthesiser voice block by block, turning a patch, a trigger and a level into two
 * output channels. render delays the trigger, settles the model, hands clamped controls to that
 * model's engine, and then sends both channels through gates driven by one shared envelope. The
 * engines are built in the constructor and kept, so a model change creates no engine but reloads
 * its data and resets it. init has to come before the first render, because it passes the sample
 * rate to the engines.
 */
#include "treska/voice.hpp"

#include <algorithm>
#include <cmath>

#include "treska/drums/bass_drum_engine.hpp"
#include "treska/drums/hihat.hpp"
#include "treska/drums/snare_drum_engine.hpp"
#include "treska/engine/additive_engine.hpp"
#include "treska/engine/chord_engine.hpp"
#include "treska/engine/fm_engine.hpp"
#include "treska/engine/grain_engine.hpp"
#include "treska/engine/noise_engine.hpp"
#include "treska/engine/particle_engine.hpp"
#include "treska/engine/phase_distortion_engine.hpp"
#include "treska/engine/silent_engine.hpp"
#include "treska/engine/speech_engine.hpp"
#include "treska/engine/string_engine.hpp"
#include "treska/engine/swarm_engine.hpp"
#include "treska/engine/virtual_analog_engine.hpp"
#include "treska/engine/virtual_analog_vcf_engine.hpp"
#include "treska/engine/waveshaping_engine.hpp"
#include "treska/engine/wavetable_engine.hpp"
#include "treska/engine2/chiptune_engine.hpp"
#include "treska/engine2/six_op_engine.hpp"
#include "treska/engine2/string_machine_engine.hpp"
#include "treska/engine2/wave_terrain_engine.hpp"
#include "treska/fm/banks.hpp"
#include "treska/physical_modelling/modal_voice.hpp"
#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

using namespace treska;

// These two numbers have to match the cases in make_engine: render relies on them for unchecked
// static_casts to the engine types.
constexpr unsigned CHIP_MODEL = 7;
constexpr unsigned SPEECH_MODEL = 15;

std::unique_ptr<SynthEngine> make_engine(std::size_t model, std::size_t block_size) {
    switch (model) {
    case 0: return std::make_unique<VirtualAnalogVcfEngine>();
    case 1: return std::make_unique<PhaseDistortionEngine>(block_size);
    case 2: return std::make_unique<SixOpEngine>();
    case 5: return std::make_unique<WaveTerrainEngine>(block_size);
    case 6: return std::make_unique<StringMachineEngine>();
    case 7: return std::make_unique<ChiptuneEngine>();
    case 8: return std::make_unique<VirtualAnalogEngine>(block_size);
    case 9: return std::make_unique<WaveshapingEngine>();
    case 10: return std::make_unique<TwoOpFmEngine>();
    case 11: return std::make_unique<GranularEngine>();
    case 12: return std::make_unique<AdditiveEngine>();
    case 13: return std::make_unique<WavetableEngine>();
    case 14: return std::make_unique<ChordEngine>();
    case 15: return std::make_unique<SpeechEngine>(block_size);
    case 16: return std::make_unique<SwarmEngine>();
    case 17: return std::make_unique<NoiseEngine>(block_size);
    case 18: return std::make_unique<ParticleEngine>(block_size);
    case 19: return std::make_unique<StringEngine>(block_size);
    case 20: return std::make_unique<ModalEngine>(block_size);
    case 21: return std::make_unique<BassDrumEngine>();
    case 22: return std::make_unique<SnareDrumEngine>();
    case 23: return std::make_unique<HiHatEngine>(block_size);
    default: return std::make_unique<SilentEngine>();
    }
}

void reset_gate(LpgState& gate) noexcept {
    gate = LpgState{};
}

}  // namespace

bool synth_model_built(std::size_t model) {
    if (model >= SYNTH_MODEL_COUNT) return false;
    const auto engine = make_engine(model, 24);
    return dynamic_cast<const SilentEngine*>(engine.get()) == nullptr;
}

// ---- construction and init ------------------------------------------------

Voice::Voice(std::size_t block_size, float sample_rate)
    : block_size_(block_size),
      sample_rate_(sample_rate),
      sample_rate_recip_(1.0f / sample_rate),
      a0_(55.0f / sample_rate) {
    // Several models can map to one engine object. The lowest-numbered of them builds it, and
    // later ones find it present and leave it alone.
    for (std::size_t model = 0; model < SYNTH_MODEL_COUNT; ++model) {
        auto& engine = engines_[engine_object_of(model)];
        if (!engine) engine = make_engine(model, block_size);
    }
    // A dynamic_cast yields null when the object is of another type, which is why these pointers
    // are tested before use.
    six_op_ = dynamic_cast<SixOpEngine*>(engines_[engine_object_of(2)].get());
    terrain_ = dynamic_cast<WaveTerrainEngine*>(engines_[engine_object_of(5)].get());
    wavetable_ = dynamic_cast<WavetableEngine*>(engines_[engine_object_of(13)].get());
    // Gives the saved data a starting value taken from the engines themselves, so switch_model has
    // something to hand back at the first change to these models.
    if (terrain_) saved_terrain_ = terrain_->user_terrain();
    if (wavetable_) saved_waves_ = wavetable_->waves();
    model_quantizer_.init(static_cast<std::int32_t>(SYNTH_MODEL_COUNT), 0.05f, true);
}

Voice::~Voice() = default;

void Voice::init() {
    // Slot order, so the shared six-operator object is set up three times.
    for (std::size_t model = 0; model < SYNTH_MODEL_COUNT; ++model) {
        engines_[engine_object_of(model)]->init(sample_rate_);
    }
    model_quantizer_.init(static_cast<std::int32_t>(SYNTH_MODEL_COUNT), 0.05f, true);
    reset_gate(out_gate_);
    reset_gate(aux_gate_);
    // A closed envelope with an open gate: gain 1, frequency 0.5 and no bleed, the same values
    // step_gate_envelope sets for an engine that shapes its own level.
    lpg_level_ = 0.0f;
    lpg_gain_ = 1.0f;
    lpg_frequency_ = 0.5f;
    lpg_hf_bleed_ = 0.0f;
}

// ---- engine_slot ------------------------------------------------------------

EngineSlot Voice::engine_slot(std::size_t index) noexcept {
    if (index >= SYNTH_MODEL_COUNT) return EngineSlot{};
    const ModelRow& row = MODEL_TABLE[index];
    return EngineSlot{engines_[engine_object_of(index)].get(), row.out_gain,
                      row.already_enveloped, row.aux_gain};
}

// ---- render -----------------------------------------------------------------

// Writes this block's gate into the 8-block memory and acts on the value of
// 7 blocks earlier: it arms above 0.3 and disarms below 0.1.
std::uint8_t Voice::delay_and_detect_trigger(float trigger) noexcept {
    // Write, step down, then read: after the step the index points at the oldest entry, which the
    // next block overwrites. Reading before the step would return the value just written and lose
    // the delay.
    trigger_delay_[trigger_write_] = trigger;
    trigger_write_ = (trigger_write_ + trigger_delay_.size() - 1) % trigger_delay_.size();
    const float delayed = trigger_delay_[trigger_write_];

    const bool was_high = trigger_armed_;
    if (trigger_armed_ && delayed < 0.1f) {
        trigger_armed_ = false;
    } else if (!trigger_armed_ && delayed > 0.3f) {
        trigger_armed_ = true;
    }
    // was_high holds the state before this block, which separates a new trigger from a held one.
    // Delayed values of 0, 0.4, 0.2 and 0.05 give low, rising edge, high and low, since 0.2 lies
    // between the two thresholds and changes nothing.
    if (!trigger_armed_) return TRIGGER_LOW;
    return was_high ? TRIGGER_HIGH : TRIGGER_RISING_EDGE;
}

void Voice::switch_model(unsigned model) noexcept {
    // Models 2 to 4 use banks 0 to 2 on one shared engine object, so the bank has to be loaded at
    // each change of model. The data goes in before the reset below.
    if (model >= 2 && model <= 4 && six_op_) six_op_->load_fm_bank(FM_BANKS[model - 2]);
    if (model == 5 && terrain_) terrain_->set_user_terrain(saved_terrain_);
    if (model == 13 && wavetable_) wavetable_->set_waves(saved_waves_);
    engine_slot(model).engine->reset();
    out_gate_.peak = 0.5f;
    current_model_ = model;
}

void Voice::step_gate_envelope(const Patch& patch, float accent, float short_decay,
                               bool already_enveloped) noexcept {
    // The level is cleared as well, so that a later model using the gate starts from a closed
    // envelope and not from an old level.
    if (already_enveloped) {
        lpg_level_ = 0.0f;
        lpg_gain_ = 1.0f;
        lpg_frequency_ = 0.5f;
        lpg_hf_bleed_ = 0.0f;
        return;
    }
    const float colour = clamp_nan(patch.lpg_colour, 0.0f, 1.0f);
    const float decay = clamp_nan(patch.decay, 0.0f, 1.0f);
    const float v = lpg_level_;
    // The fall is fast near full level and slow near the bottom. At 48 kHz with decay 0.5 and
    // colour 0, short_decay is 0.00625 and release is 0.00125 - 0.00625 = -0.005, so the
    // coefficient is 0.00625 at level 1 and approaches 0.00125 as the level nears 0.
    const float release = sample_rate_recip_ * 480.0f *
                              semitones_to_ratio(12.0f * colour - 72.0f * decay) -
                          short_decay;
    const float error = accent - v;
    const float v2 = v * v;
    const float v4 = v2 * v2;
    // A rise covers 60 % of the remaining distance per block: from 0 towards an accent of 1 the
    // level goes 0.6, 0.84, 0.936.
    const float coefficient = error > 0.0f ? 0.6f : short_decay + release * (1.0f - v4);
    const float level = v + coefficient * error;
    lpg_level_ = level;
    lpg_gain_ = level;
    // Frequency and bleed use v, the level before this step, so they trail the gain by one block.
    // With colour 0 the frequency runs from 0.003 when closed to 0.303 at full level.
    lpg_frequency_ = 0.003f + 0.3f * v4 + 0.04f * colour;
    const float closed = (1.0f - v) * (1.0f - v);
    // Colour 0 gives no bleed and colour 1 gives full bleed at any level. At colour 0.5 it is 0.25
    // when closed and 0.125 when fully open.
    lpg_hf_bleed_ = colour * colour * (colour * (1.0f - closed) + closed);
}

void Voice::render(const Patch& patch, float trigger, float level, std::span<float> out,
                   std::span<float> aux) noexcept {
    // One call renders at most one block; whatever is left of either buffer is silenced, even when
    // their lengths differ.
    const std::size_t n = std::min({out.size(), aux.size(), block_size_});
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
    std::fill(aux.begin() + static_cast<std::ptrdiff_t>(n), aux.end(), 0.0f);

    // The delay is counted in calls, so this has to run exactly once per block.
    const std::uint8_t trigger_byte = delay_and_detect_trigger(trigger);

    const auto base = narrow_clamp<std::int32_t>(patch.model);
    // With an input of 0 the quantiser sees only the whole model number, and its 0.05 hysteresis
    // cannot hold that back: going from 2 to 5 gives 5.45, which truncates to 5. Its real work
    // here is the clamp to the valid models, which lets the slot's engine be used without a check.
    const auto model = static_cast<unsigned>(model_quantizer_.process(0.0f, base));
    if (model != current_model_) switch_model(model);

    const float d = clamp_nan(patch.decay, 0.1f, 1.0f);
    const float short_decay = sample_rate_recip_ * 4800.0f * treska::semitones_to_ratio(-96.0f * d);
    // Bends the level so that quiet values are lifted: 0.3 becomes 0.65 and 1 stays 1, while
    // negative levels end at 0.
    const float accent = clamp_nan(1.3f * level / (std::fabs(level) + 0.3f), 0.0f, 1.0f);

    EngineParameters& p = last_parameters_;
    p.note = clamp_nan(patch.note, -119.0f, 120.0f);
    p.timbre = clamp_nan(patch.timbre, 0.0f, 1.0f);
    p.morph = clamp_nan(patch.morph, 0.0f, 1.0f);
    p.harmonics = clamp_nan(patch.harmonics, 0.0f, 1.0f);
    p.accent = accent;
    p.a0 = a0_;
    p.trigger = trigger_byte;

    const EngineSlot slot = engine_slot(model);
    if (model == CHIP_MODEL) static_cast<treska::ChiptuneEngine*>(slot.engine)->set_decay(0.05f);
    if (model == SPEECH_MODEL) {
        auto* speech = static_cast<treska::SpeechEngine*>(slot.engine);
        speech->set_prosody_amount(0.0f);
        speech->set_word_speed(0.0f);
    }
    std::uint8_t already_enveloped = slot.already_enveloped;
    slot.engine->render(p, out.data(), n, aux.data(), n, already_enveloped);

    const bool bypass = already_enveloped != 0;
    // Has to precede the two calls below, which read the gain, frequency and bleed it sets. Both
    // channels share that envelope but keep separate gate states and output gains.
    step_gate_envelope(patch, accent, short_decay, bypass);
    lpg_process(out_gate_, slot.out_gain, bypass, lpg_gain_, lpg_frequency_, lpg_hf_bleed_,
                out.first(n));
    lpg_process(aux_gate_, slot.aux_gain, bypass, lpg_gain_, lpg_frequency_, lpg_hf_bleed_,
                aux.first(n));
}

}  // namespace quill
