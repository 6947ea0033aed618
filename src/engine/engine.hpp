// The real-time sound engine.
//
// Built on the user-interface thread by whoever opens an output (a device or
// an offline driver), then owned by that output's callback and called from the
// audio thread only. It meets the rest of the program only through its rings
// and the shared block of atomics:
//
//   drain_commands   once per device buffer, before any frame of it
//   process_block    whenever frame_index is 24: clocks, trigs, render
//   render_block     the voices and the mix of one 24-frame block
//
// Nothing here allocates, frees, locks or waits after construction, with one
// documented exception: an object retired while the retire ring and all 32
// spare slots are full is freed on the audio thread and counted in
// EngineShared::retire_overflows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/deferred_svf.hpp"
#include "engine/engine_command.hpp"
#include "engine/engine_rings.hpp"
#include "engine/engine_shared.hpp"
#include "engine/play_snapshot.hpp"
#include "engine/record_buffer.hpp"
#include "engine/sample_machines.hpp"
#include "engine/thread_check.hpp"
#include "engine/track_voice.hpp"
#include "engine/mix_block.hpp"
#include "fx/fx_state.hpp"
#include "params/counts.hpp"
#include "util/num.hpp"

namespace quill {

inline constexpr std::size_t SPARE_RETIRED_SLOTS = 32;
inline constexpr std::size_t PENDING_TRIG_SLOTS = 4;
inline constexpr std::uint32_t RNG_SEED = 0x12345678;

// A trig delayed by micro timing.
struct PendingTrig {
    bool armed = false;
    double delay = 0.0;  // frames from the block start
    std::uint8_t step = 0;
};

struct RecordSource {
    std::int64_t mode = RECORD_NONE;
    std::int64_t index = 0;
};

// The 24 frames of one channel of a block.
using BlockBuffer = std::array<float, BLOCK_FRAMES>;

class Engine {
public:
    // Thread: UI (allocates everything the audio thread will need)
    Engine(std::unique_ptr<PlaySnapshot> initial, float rate, CommandConsumer commands,
           RetireProducer retired, RecordProducer records, std::shared_ptr<EngineShared> shared,
           std::optional<MidiProducer> midi_out);

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Applies every queued command in arrival order, then publishes `playing`.
    // Thread: audio
    void drain_commands() noexcept;

    // One 24-frame block into out_left/out_right; frame_index becomes 0.
    // Thread: audio
    void process_block() noexcept;

    // Renders the voices and the mix of one block into `left` and `right`,
    // which it clears first.
    // Thread: audio
    void render_block(BlockBuffer& left, BlockBuffer& right) noexcept;

    // Hands an object back to the user-interface thread to be freed there.
    // Thread: audio
    void retire(RetireEntry entry) noexcept;
    // Moves parked entries into the retire ring, oldest slot first.
    // Thread: audio
    void flush_retired() noexcept;
    // Moves a finished recording into the record ring when there is room.
    // Thread: audio
    void publish_recording() noexcept;

    // Stops the transport: the queued pattern becomes current, notes end,
    // pending MIDI note-offs go out, positions are published as stopped.
    // Thread: audio
    void stop_all() noexcept;

    // The held keyboard note of a track that should sound, by its LEGATO and
    // NOTE PRIORITY values.
    // Thread: audio
    std::optional<HeldNote> held_note(std::size_t track) const noexcept;

    // Starts a note on a track's voice; from a step it takes that step's locks.
    // Thread: audio
    void trigger_voice(std::size_t track, bool from_step, std::size_t step,
                       std::optional<std::int16_t> note,
                       std::optional<std::int16_t> velocity) noexcept;

    // Sends the changed controller values of a MIDI-machine track; BANK, SBNK
    // and PROG only when forced (a note trig starts).
    // Thread: audio
    void midi_machine_output(std::size_t track, bool force) noexcept;

    // Pushes one message into the MIDI ring; dropped when the ring is full or
    // absent.
    // Thread: audio
    void send_midi(PackedMidi message) noexcept;

    // The value of parameter `id` for a voice: its lock when the current trig
    // locked it, else the playing track's value, plus the voice's modulation.
    // Thread: audio
    float param_value(std::size_t track, std::size_t id) const noexcept;
    // param_value clamped to lo..hi and rounded.
    // Thread: audio
    std::int32_t param_int(std::size_t track, std::size_t id, std::int32_t lo,
                           std::int32_t hi) const noexcept;

    // The playing tempo in BPM, within MIN_BPM..MAX_BPM.
    // Thread: audio
    float tempo() const noexcept;
    // Frames of one step at 1X.
    // Thread: audio
    double frames_per_step() const noexcept;

    // ---- step sequencer and voice triggering --------------------------------

    // Whether the trig of `step` on track `t` plays now: fill, condition,
    // probability (drawing from `rng`) and mute. Updates the condition memory.
    // Thread: audio
    bool trig_condition(std::size_t t, std::size_t step, std::uint32_t cycle, bool last) noexcept;

    // Plays one step's trig: a lock trig only loads its locks into the
    // voice, any other trig starts a note.
    // Thread: audio
    void play_step(std::size_t t, std::size_t step) noexcept;

    // ---- state (the audio thread's own; tests read it between calls) ----
    std::optional<SharedSample> lock_sample;  // present only while TriggerWithLocks applies
    std::array<std::array<PendingTrig, PENDING_TRIG_SLOTS>, TRACK_COUNT> pending_trigs{};
    RecordSource record_source;
    std::array<std::optional<RetireEntry>, SPARE_RETIRED_SLOTS> spare_retired{};
    std::array<std::unique_ptr<TrackVoice>, TRACK_COUNT> voices;  // built once
    std::array<bool, TRACK_COUNT> first_cycle{};
    std::array<bool, TRACK_COUNT> early_played{};
    std::array<std::uint8_t, TRACK_COUNT> last_condition{};  // 0 false, 1 true, 2 none yet
    std::unique_ptr<PlaySnapshot> current;                    // never empty
    CommandConsumer commands;
    RetireProducer retired;
    std::shared_ptr<EngineShared> shared;
    RecordProducer records;
    std::unique_ptr<RecordBuffer> recording;
    std::unique_ptr<RecordBuffer> finished_recording;
    std::uint64_t pattern_step = 0;
    double pattern_next = 0.0;
    std::unique_ptr<PlaySnapshot> queued;
    std::array<std::int32_t, TRACK_COUNT> skip_step{};
    BlockBuffer out_left{};
    BlockBuffer out_right{};
    std::uint64_t frame_index = BLOCK_FRAMES;
    std::optional<MidiProducer> midi_out;
    double midi_clock_acc = 0.0;
    std::uint64_t preroll_bars = 0;
    std::uint64_t count_in_steps = 0;
    std::uint64_t count_in_step = 0;
    double count_in_next = 0.0;
    std::unique_ptr<StereoConsumer> input_ring;
    std::unique_ptr<StereoProducer> usb_out_ring;
    std::unique_ptr<StereoConsumer> usb_in_ring;
    std::array<std::uint32_t, TRACK_COUNT> cycle{};
    std::array<std::int32_t, TRACK_COUNT> page_counter{};
    std::array<std::uint64_t, TRACK_COUNT> track_pos{};
    std::array<double, TRACK_COUNT> next_step{};
    std::array<double, TRACK_COUNT> step_len{};
    float rate = 48000.0f;
    std::uint32_t rng = RNG_SEED;
    float click_phase = 0.0f;
    float click_freq = 1000.0f;
    float click_amp = 0.0f;
    std::optional<std::array<std::int16_t, PARAM_COUNT>> preview_values;
    bool started = false;
    bool running = false;
    bool fill = false;
    std::uint8_t fill_armed = 0;  // 0 off, 1 armed, 2 active for the current cycle

    // ---- the mix: send-effect lines and compressor, built with the engine
    // (after `rate`, which sizes the lines) ----
    FxState fx_state{rate};
    CompState comp_state;
    // STRETCH's grain window at this rate (sample_machines.hpp).
    const std::vector<double> stretch_window = grain_window(rate);
    // Bypassed filter machines of the block's tracks, advanced after them.
    DeferredSvf deferred_svf;

private:
    // Checks in debug builds that the audio entry points run on one thread.
    ThreadCheck audio_thread_;

    // One handler per command kind.
    void apply(cmd::RefreshPattern& c) noexcept;
    void apply(cmd::StartOrPause& c) noexcept;
    void apply(cmd::StopPlayback& c) noexcept;
    void apply(cmd::TriggerTrack& c) noexcept;
    void apply(cmd::QueuePattern& c) noexcept;
    void apply(cmd::SkipStep& c) noexcept;
    void apply(cmd::StartRecording& c) noexcept;
    void apply(cmd::StopRecording& c) noexcept;
    void apply(cmd::SetRecordSource& c) noexcept;
    void apply(cmd::PreviewSample& c) noexcept;
    void apply(cmd::StopPreview& c) noexcept;
    void apply(cmd::SetFill& c) noexcept;
    void apply(cmd::ArmFill& c) noexcept;
    void apply(cmd::CancelQueuedPattern& c) noexcept;
    void apply(cmd::SetPreroll& c) noexcept;
    void apply(cmd::TriggerWithLocks& c) noexcept;
    void apply(cmd::NoteOn& c) noexcept;
    void apply(cmd::NoteOff& c) noexcept;
    void apply(cmd::SetInputRing& c) noexcept;
    void apply(cmd::SetUsbOutRing& c) noexcept;
    void apply(cmd::SetUsbInRing& c) noexcept;
    void apply(cmd::SetPerformValue& c) noexcept;
    void apply(cmd::RearmRecording& c) noexcept;

    void send_transport(std::uint8_t status) noexcept;
    void finish_recording() noexcept;
    void restart_sequencer() noexcept;
    // Makes `next` current, retiring the old one; publishes the pattern, and
    // the queue serial when `publish_tag` is set.
    void make_current(std::unique_ptr<PlaySnapshot> next, bool publish_tag) noexcept;
    void send_pending_note_offs(TrackVoice& v) noexcept;

    void midi_clock() noexcept;
    void midi_note_off_queue(TrackVoice& v) noexcept;
    void record_block(const BlockBuffer& tap_l, const BlockBuffer& tap_r) noexcept;
    void update_meters(const BlockBuffer& left, const BlockBuffer& right, bool has_tap,
                       const BlockBuffer& tap_l, const BlockBuffer& tap_r) noexcept;
    void read_input(StereoConsumer* ring, BlockBuffer& l, BlockBuffer& r) noexcept;

    // ---- step sequencer (sequencer.cpp) and voice triggering (trigger.cpp) ----
    void count_in_block(bool& start_now) noexcept;
    void sequence_block() noexcept;
    // One step of the pattern clock; false when the pattern stopped at the
    // end of a song row, which ends the block's sequencing.
    bool pattern_clock_step() noexcept;
    void restart_track(std::size_t t) noexcept;
    void track_clock_step(std::size_t t) noexcept;
    // Delays a trig by micro timing; plays it at once when no slot is free.
    void schedule_trig(std::size_t t, std::size_t step, double delay) noexcept;
    void fire_pending_trigs() noexcept;
    void fire_retrigs() noexcept;
    std::int32_t effective_micro(std::size_t t, std::int8_t micro) const noexcept;
    // Pitch, envelopes, retrig and source of a note on a sound machine.
    void start_sound(std::size_t track, bool from_step, std::size_t step) noexcept;
    void start_sample_source(std::size_t track, std::int32_t note, double pitch) noexcept;
    // Frames of a 0..127 time parameter value.
    double param_time(std::int32_t v) const noexcept;
    // Plays a whole sample in BARS bars of the current tempo at pitch 0.
    double bars_factor(std::size_t track, double frames) const noexcept;
    // ---- block render: the mix around the tracks ----
    void mix_input(MixBlock& bus) noexcept;
    void select_sidechain(MixBlock& bus, int scs) noexcept;
};

// Read for every parameter of every block: inline.
inline float voice_param_value(const TrackVoice& v, const EngineTrack& track, std::size_t id) noexcept {
    const LockSlot& lock = v.locks[id];
    const float base = lock.set ? float(lock.value) : float(track.values[id]);
    return base + v.modulation[id];
}

inline float Engine::param_value(std::size_t track, std::size_t id) const noexcept {
    return voice_param_value(*voices[track], current->tracks[track], id);
}

inline std::int32_t Engine::param_int(std::size_t track, std::size_t id, std::int32_t lo,
                                      std::int32_t hi) const noexcept {
    const float v = clamp_nan(param_value(track, id), float(lo), float(hi));
    return round_sat<std::int32_t>(v);
}

}  // namespace quill
