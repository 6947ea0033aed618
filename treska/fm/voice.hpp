// One voice of the six-operator engine: six operators routed by the patch's
// algorithm, an envelope per operator, a pitch envelope and an LFO. A voice
// holds one note at a time; the engine alternates notes between two voices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "treska/fm/envelope.hpp"
#include "treska/fm/operator.hpp"
#include "treska/fm/patch.hpp"

namespace quill::treska {

inline constexpr std::size_t FM_MAX_BLOCK = 24;

class FmVoice {
public:
    void init(float sample_rate) noexcept;

    // Takes `patch` unless this voice already holds one equal in every byte;
    // a new patch is derived (and the voice silent) in the next render.
    void set_patch(const FmPatch& patch) noexcept;
    // Back to holding no patch; the next patch is taken afresh.
    void clear_patch() noexcept;

    // Restarts the LFO for a new note: its delay always, its phase when the
    // patch asks for it.
    void restart_lfo() noexcept;

    void set_note_controls(float note, float accent, float morph) noexcept {
        note_ = note;
        accent_ = accent;
        morph_ = morph;
    }
    void set_timbre(float timbre) noexcept { timbre_ = timbre; }
    void set_gate(bool gate) noexcept { gate_ = gate; }

    // Runs the LFO for one block of n samples.
    void step_lfo(std::size_t n) noexcept;
    // Takes another voice's LFO outputs in place of running its own.
    void copy_lfo(const FmVoice& other) noexcept {
        lfo_pitch_mod_ = other.lfo_pitch_mod_;
        lfo_amp_mod_ = other.lfo_amp_mod_;
    }

    // Renders one block into `bus0` (the voice output bus, cleared by the caller).
    void render(std::span<float> bus0) noexcept;

    bool has_patch() const noexcept { return has_patch_; }
    bool patch_changed() const noexcept { return patch_changed_; }
    const FmPatch& patch() const noexcept { return patch_; }
    float lfo_pitch_mod() const noexcept { return lfo_pitch_mod_; }
    float lfo_amp_mod() const noexcept { return lfo_amp_mod_; }
    float lfo_phase() const noexcept { return lfo_phase_; }
    float lfo_increment() const noexcept { return lfo_increment_; }
    float operator_ratio(std::size_t k) const noexcept { return ratio_[k]; }

private:
    void derive_from_patch() noexcept;
    void render_operators(std::span<float> bus0, const std::array<float, 6>& frequency,
                          const std::array<float, 6>& target) noexcept;

    std::array<std::array<float, FM_MAX_BLOCK>, 2> bus_{};  // buses 1 and 2
    std::array<FmOperator, FM_OPERATOR_COUNT> operators_{};
    std::array<FmEnvelope, FM_OPERATOR_COUNT> envelopes_{};
    FmEnvelope pitch_envelope_;
    std::array<float, 2> feedback_history_{};

    FmPatch patch_{};
    bool has_patch_ = false;
    bool patch_changed_ = true;

    float sample_rate_ = 48000.0f;
    float sample_rate_recip_ = 1.0f / 48000.0f;
    float a0_ = 55.0f / 48000.0f;

    std::array<float, FM_OPERATOR_COUNT> ratio_{};
    std::array<float, FM_OPERATOR_COUNT> level_cap_{};
    std::array<float, FM_OPERATOR_COUNT> log_level_{};

    float velocity_level_ = 10.0f;
    float note_at_start_ = 48.0f;

    std::array<float, 2> lfo_delay_increment_{};  // below and above half of the delay
    float lfo_phase_ = 0.0f;
    float lfo_increment_ = 0.0f;
    float lfo_delay_ = 0.0f;
    float lfo_value_ = 0.0f;
    float lfo_random_ = 0.0f;
    std::uint8_t lfo_waveform_ = 0;
    bool lfo_restart_ = false;
    float amp_mod_depth_ = 0.0f;
    float pitch_mod_depth_ = 0.0f;
    float lfo_pitch_mod_ = 0.0f;
    float lfo_amp_mod_ = 0.0f;

    float note_ = 48.0f;
    float accent_ = 0.5f;
    float timbre_ = 0.5f;
    float morph_ = 0.5f;

    bool gate_ = false;
    bool previous_gate_ = false;
};

}  // namespace quill::treska
