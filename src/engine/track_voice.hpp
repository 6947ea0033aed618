// The runtime state of one track inside the engine.
//
// Built on the user-interface thread together with the engine; from then on
// touched by the audio thread only. The renderers' own state (filters, LFOs)
// joins this record with the renderers.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "dsp/filter_state.hpp"
#include "dsp/lfo.hpp"
#include "engine/envelope_state.hpp"
#include "model/sample_source.hpp"
#include "params/counts.hpp"
#include "params/machine.hpp"
#include "treska/voice.hpp"

namespace quill {

inline constexpr std::size_t BLOCK_FRAMES = 24;
inline constexpr std::size_t MAX_HELD_NOTES = 16;
inline constexpr std::size_t MAX_MIDI_NOTE_OFFS = 16;
inline constexpr std::size_t MIDI_CONTROLLER_SLOTS = 23;
inline constexpr std::int16_t MIDI_NOTHING_SENT = -32768;
inline constexpr std::size_t PERFORM_SOURCES = 6;
inline constexpr double GATE_FOREVER = std::numeric_limits<double>::infinity();

// One parameter lock of the current trig of a voice.
struct LockSlot {
    bool set = false;
    std::int16_t value = 0;
};

struct Grain {
    double start = 0.0;
    double age = 0.0;
    bool active = false;
};

// Modulation inputs of the synthesis voice: model, note, frequency, harmonics,
// timbre, morph, trigger (1 = gate high), level, and which of frequency,
// timbre, morph, trigger and level are patched.
struct SynthMod {
    float model = 0.0f, note = 0.0f, frequency = 0.0f, harmonics = 0.0f, timbre = 0.0f,
          morph = 0.0f, trigger = 0.0f, level = 0.0f;
    bool frequency_patched = false, timbre_patched = false, morph_patched = false,
         trigger_patched = false, level_patched = false;
};

// The synthesis patch as the engine keeps it.
struct SynthPatch {
    std::uint64_t model = 0;
    float note = 48.0f, harmonics = 0.5f, timbre = 0.5f, morph = 0.5f;
    float frequency_mod_amount = 0.0f, timbre_mod_amount = 0.0f, morph_mod_amount = 0.0f;
    float decay = 0.5f, lpg_colour = 0.5f;
};

struct Retrig {
    std::uint64_t step = 0;
    double next = 0.0, elapsed = 0.0, end = 0.0, interval = 0.0;
    float fade = 0.0f;
    bool active = false;
};

struct HeldNote {
    std::int16_t note = 0;
    std::int16_t velocity = 0;
};

struct MidiNoteOff {
    double frames_left = 0.0;
    std::uint8_t channel = 0;  // 0..15
    std::uint8_t note = 0;
};

struct TrackVoice {
    // Thread: UI (allocates the synthesis voice)
    explicit TrackVoice(float rate);

    TrackVoice(const TrackVoice&) = delete;
    TrackVoice& operator=(const TrackVoice&) = delete;

    std::array<LockSlot, PARAM_COUNT> locks{};
    std::array<Grain, 2> grains{};
    SynthMod synth_mod;
    std::unique_ptr<Voice> voice;
    SynthPatch synth_patch;
    std::array<float, BLOCK_FRAMES> synth_out{};
    std::array<float, BLOCK_FRAMES> synth_aux{};
    SharedSample sample;
    double pos = 0.0, rate_ratio = 1.0, start = 0.0, end = 0.0, loop_start = 0.0;
    double stretch_speed = 1.0;
    std::uint64_t grain_next = 0;
    double grain_countdown = 0.0;
    double werp_clock = 0.0;
    double gate_left = 0.0;  // infinite while a key holds the note
    std::array<float, PARAM_COUNT> modulation{};
    bool modulated = false;  // some entry of `modulation` is not 0
    // The ids that modulation was added to since it was last cleared: the
    // others are 0 (the LFOs' and the performance sources' destinations).
    std::array<std::uint8_t, 3 + 4 * PERFORM_SOURCES> modulated_ids{};  // three LFOs, four per source
    std::size_t modulated_count = 0;
    double base_pitch = 0.0, glide = 0.0, glide_step = 0.0, pitch_bend = 0.0, last_pitch_bend = 0.0;
    std::array<float, PERFORM_SOURCES> perform{};
    std::array<HeldNote, MAX_HELD_NOTES> held_notes{};  // oldest first
    std::uint64_t held_count = 0;
    std::array<MidiNoteOff, MAX_MIDI_NOTE_OFFS> midi_note_offs{};
    std::uint64_t midi_note_off_count = 0;
    EnvelopeState amp_env;
    float filter_env_delay_left = 0.0f;
    EnvelopeState filter_env;
    bool filter_env_pending = false;
    float velocity_gain = 1.0f;
    std::array<float, 2> srr_hold{};
    float srr_count = 0.0f;
    float note = 60.0f;
    float velocity_mod = 0.0f;
    std::array<std::int16_t, MIDI_CONTROLLER_SLOTS> midi_sent{};
    Retrig retrig;
    bool reverse = false, playing = false, env_bypass = false, looping = false,
         loop_from_param = false, ended = false, gate_on = false, retrigger = false,
         has_played = false;
    Machine machine = Machine::Oneshot;

    // ---- the renderers' own state: filter machine per channel, base-width
    // filter, the three LFOs ----
    FilterState filter_l;
    FilterState filter_r;
    BaseWidthFilter base_width;
    std::array<LfoState, 3> lfos = seeded_lfos();

    // Block-rate values kept until their parameters change (track_render.cpp).
    struct Memos {
        EnvelopeMemo amp, filter;
        FloatMemo pan_l, pan_r, quantum, drive, makeup;
        std::array<LfoMemo, 3> lfos;
        // The LFOs' own values (locks and track values of ids 33..56) of the
        // last block and what they gave.
        std::array<LockSlot, 24> lfo_locks{};
        std::array<std::int16_t, 24> lfo_track_values{};
        std::array<LfoValues, 3> lfo_values{};
        bool lfo_values_valid = false;
        // Where each LFO went with those values, and the tempo and rate of
        // that block (track_lfos.cpp).
        struct LfoRoute {
            float dep = 0.0f, span = 0.0f;  // DEP; the destination's depth span
            std::uint8_t id = 0;            // the destination, when `fixed` and `heard`
            std::uint8_t row = 0;           // the destination row
            bool heard = false;             // a destination with a depth
            bool fixed = false;             // the destination follows from the values alone
        };
        std::array<LfoRoute, 3> lfo_routes{};
        std::uint32_t lfo_tempo_bits = 0, lfo_rate_bits = 0;
        bool lfo_routes_valid = false;
        // The sample machines' speed that fits the sample to BARS (frames,
        // BARS, tempo and rate) and REPITCH's factor of its pitch.
        struct {
            std::uint64_t frames_bits = 0;
            std::int32_t bars = 0;
            std::uint32_t tempo_bits = 0, rate_bits = 0;
            double value = 0.0;
            bool valid = false;
        } bars_speed;
        struct {
            std::uint64_t pitch_bits = 0;
            double value = 0.0;
            bool valid = false;
        } pitch_factor;
        // The key tracking's share of the cutoff, from NOTE and KEY.T (raw
        // values, bit for bit).
        struct {
            std::uint32_t note_bits = 0, key_t_bits = 0;
            float value = 0.0f;
            bool valid = false;
        } keytrack;
        // The block values of the track effects and sends and the gain of
        // the track level, kept while their parameters (BR, OVER, SRR, ROUT,
        // OD.RT, BW.RT, DEL, REV, CHR, bit for bit), the level and whether
        // the track feeds the sends stay.
        struct {
            std::array<std::uint32_t, 9> inputs{};
            std::int16_t level = 0;
            bool sends = false, valid = false;
            float level_gain = 0.0f, quantum = 0.0f, drive = 0.0f, makeup = 1.0f, hold = 0.0f;
            float del = 0.0f, rev = 0.0f, chr = 0.0f;
            bool srr_after = false, od_after = false, machine_first = false;
        } mix;
    } memos;

    void clear_locks() noexcept {
        for (auto& l : locks) l = LockSlot{};
    }
};

}  // namespace quill
