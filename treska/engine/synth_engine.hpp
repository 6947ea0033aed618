// The interface every synthesis model implements, and the record it renders from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quill {

// Trigger byte of EngineParameters; engines test the bits.
inline constexpr std::uint8_t TRIGGER_LOW = 0;
inline constexpr std::uint8_t TRIGGER_RISING_EDGE = 1;  // the gate rose in this block
inline constexpr std::uint8_t TRIGGER_UNPATCHED = 2;    // run free; the voice never sends it
inline constexpr std::uint8_t TRIGGER_HIGH = 4;         // the gate stays high

// Built afresh for every block; read-only for the engine.
struct EngineParameters {
    float note = 48.0f;       // semitones, -119..120
    float timbre = 0.5f;      // 0..1
    float morph = 0.5f;       // 0..1
    float harmonics = 0.5f;   // 0..1
    float accent = 0.0f;      // 0..1
    float a0 = 0.0f;          // 55 / sample rate
    std::uint8_t trigger = TRIGGER_LOW;
};

// One synthesis model. Engines keep every buffer from construction: render
// never allocates, frees, locks or fails.
class SynthEngine {
public:
    virtual ~SynthEngine() = default;

    // A separately owned copy with the whole state, buffers included.
    // Thread: UI (allocates)
    virtual std::unique_ptr<SynthEngine> clone_box() const = 0;

    // Starting state for `sample_rate`.
    virtual void init(float sample_rate) = 0;

    // Called each time the voice switches to this model.
    virtual void reset() {}

    // Fills `out` and `aux` with one block. `already_enveloped` arrives with the
    // slot's value; an engine that shapes its own amplitude may change it.
    // Thread: audio
    virtual void render(const EngineParameters& parameters, float* out, std::size_t out_size,
                        float* aux, std::size_t aux_size, std::uint8_t& already_enveloped) = 0;

protected:
    SynthEngine() = default;
    SynthEngine(const SynthEngine&) = default;
    SynthEngine& operator=(const SynthEngine&) = default;
};

// Implements clone_box for an engine that is copyable as a value.
template <typename Derived>
class ClonableEngine : public SynthEngine {
public:
    std::unique_ptr<SynthEngine> clone_box() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace quill
