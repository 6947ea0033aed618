// Starting notes on track voices, the held-note priority and stopping.
#include <algorithm>
#include <cstdint>

#include "engine/engine.hpp"
#include "params/param_ids.hpp"
#include "params/value_tables.hpp"
#include "util/num.hpp"

namespace quill {

// Chooses which held key should sound, or nothing when none is held. The settings come from the
// pattern track's own values, so step locks have no influence, and the result is a copy that stays
// valid when the list changes.
std::optional<HeldNote> Engine::held_note(std::size_t track) const noexcept {
    const TrackVoice& v = *voices[track];
    // The bound keeps the range inside the array whatever held_count says.
    const std::size_t n = std::min<std::uint64_t>(v.held_count, MAX_HELD_NOTES);
    if (n == 0) return std::nullopt;
    const auto& values = current->tracks[track].values;
    const auto* begin = v.held_notes.data();
    const auto* end = begin + n;
    if (values[pid::LEGATO] == 1 && values[pid::NOTE_PRIORITY] == 1) {
        // Lowest note; the earliest of equal ones.
        return *std::min_element(begin, end,
                                 [](const HeldNote& a, const HeldNote& b) { return a.note < b.note; });
    }
    if (values[pid::LEGATO] == 1 && values[pid::NOTE_PRIORITY] == 2) {
        // Highest note; the latest of equal ones.
        const HeldNote* best = begin;
        // The `>=` lets a later equal note replace an earlier one: from 60, 64, 64 the third entry
        // is returned.
        for (const HeldNote* h = begin; h != end; ++h)
            if (h->note >= best->note) best = h;
        return *best;
    }
    // Without legato, or with another priority value, the last entry of the list wins.
    return *(end - 1);
}

// Builds the voice's locks in layers and then starts either a sound or MIDI notes. A later layer
// overwrites an earlier one: step locks, then the preview values, then the note and velocity
// passed in. Everything read through param_int must wait until the layers are complete.
void Engine::trigger_voice(std::size_t track, bool from_step, std::size_t step,
                           std::optional<std::int16_t> note,
                           std::optional<std::int16_t> velocity) noexcept {
    TrackVoice& v = *voices[track];
    const EngineTrack& pattern_track = current->tracks[track];

    // Lock set-up.
    v.clear_locks();
    v.env_bypass = false;
    v.looping = false;
    v.retrig.active = false;
    if (from_step && step < pattern_track.steps.size()) {
        for (const Lock& lock : pattern_track.steps[step].locks)
            if (lock.id < PARAM_COUNT) v.locks[lock.id] = LockSlot{true, lock.value};
    }
    if (preview_values) {
        // A preview locks every parameter, so nothing from the step's own locks survives it.
        for (std::size_t p = 0; p < PARAM_COUNT; ++p) v.locks[p] = LockSlot{true, (*preview_values)[p]};
    }
    if (note) v.locks[pid::NOTE] = LockSlot{true, *note};
    if (velocity) v.locks[pid::VEL] = LockSlot{true, *velocity};

    if (pattern_track.machine != Machine::Midi) {
        start_sound(track, from_step, step);  // trigger.cpp
        return;
    }

    // MIDI machine: controller values first, then the notes.
    midi_machine_output(track, true);
    const std::int32_t ch = param_int(track, pid::CHAN, 0, 16);
    // Channel 0 is off. Leaving here keeps the note-offs already queued, each with the channel its
    // note was sent on.
    if (ch == 0) return;
    const auto channel = static_cast<std::uint8_t>(ch - 1);
    const std::int32_t root = param_int(track, pid::NOTE, 0, 127);
    const std::int32_t vel = param_int(track, pid::VEL, 1, 127);
    const std::int32_t len = param_int(track, pid::LEN, 0, 21);
    // The length is in frames, as midi_note_off_queue counts it: a table entry of 2 at 6000 frames
    // per step lasts 12000 frames.
    const double duration = double(NOTE_LENGTHS[std::size_t(len)]) * frames_per_step();

    std::array<std::uint8_t, 4> notes{};
    std::size_t count = 0;
    notes[count++] = static_cast<std::uint8_t>(root);
    for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t d = param_int(track, pid::NOT2 + k, -24, 24);
        // An offset of 0 means no extra note. Sums outside the MIDI range are clamped, so root 120
        // with offset 12 plays 127.
        if (d != 0) notes[count++] = static_cast<std::uint8_t>(clamp_int(root + d, 0, 127));
    }

    // Old notes must end before the new ones begin; otherwise a note-off left over from the same
    // pitch would cut the new note short.
    send_pending_note_offs(v);
    for (std::size_t i = 0; i < count; ++i) {
        send_midi(PackedMidi::three(std::uint8_t(0x90 | channel), notes[i], std::uint8_t(vel)));
        // The queue has just been emptied and at most four notes follow; the test keeps the writes
        // within the array.
        if (v.midi_note_off_count < MAX_MIDI_NOTE_OFFS)
            v.midi_note_offs[v.midi_note_off_count++] = MidiNoteOff{duration, channel, notes[i]};
    }
}

// Ends the voice's queued notes at once, whatever time they have left. Clearing the count
// afterwards keeps midi_note_off_queue from sending the same note-offs again.
void Engine::send_pending_note_offs(TrackVoice& v) noexcept {
    for (std::size_t i = 0; i < v.midi_note_off_count; ++i) {
        const MidiNoteOff& off = v.midi_note_offs[i];
        send_midi(PackedMidi::three(std::uint8_t(0x80 | (off.channel & 0x0F)), off.note, 0));
    }
    v.midi_note_off_count = 0;
}

void Engine::stop_all() noexcept {
    count_in_steps = 0;
    started = false;
    running = false;
    pattern_step = 0;
    skip_step.fill(-1);
    // A pattern still waiting for its change takes over at the stop instead of staying queued.
    if (queued) make_current(std::move(queued), true);
    for (auto& v : voices) {
        v->gate_left = 0.0;
        v->retrig.active = false;
        // Sounding MIDI notes end with the transport, not after their remaining frames.
        send_pending_note_offs(*v);
    }
    for (auto& slots : pending_trigs) slots.fill(PendingTrig{});
    fill_armed = 0;
    // -1 is the value for no step, the same one EngineShared starts with.
    store(shared->master_step, -1);
    store(shared->steps_played, 0u);
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        store(shared->playing_step[t], -1);
        store(shared->raw_step[t], -1);
    }
}

}  // namespace quill
