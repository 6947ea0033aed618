// The engine's side of the command traffic: one handler per command kind.
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "engine/engine.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// The perform source whose value also drives the voice's pitch bend, besides being stored with the
// others.
constexpr std::uint64_t PITCH_BEND_SOURCE = 3;

bool valid_track(std::uint64_t t) noexcept { return t < TRACK_COUNT; }

std::int32_t pattern_id(const PlaySnapshot& s) noexcept {
    return narrow_clamp<std::int32_t>(s.pattern);
}

}  // namespace

// Applies the waiting commands in ring order. Handlers get the payload by reference so that they
// can move out of it. Whatever they leave inside is destroyed here on the audio thread, which is
// why they pass owned objects to retire().
void Engine::drain_commands() noexcept {
    audio_thread_.check();
    flush_retired();
    while (auto c = commands.pop()) {
        std::visit([this](auto& payload) { apply(payload); }, c->payload);
    }
    // Stored once after the whole batch, so a start and a stop drained together show only the
    // final state.
    store(shared->playing, std::uint8_t(running ? 1 : 0));
}

// Needs a non-null snapshot, since current is dereferenced right after the swap. The swap leaves
// the old snapshot in next, and that is what gets retired.
void Engine::make_current(std::unique_ptr<PlaySnapshot> next, bool publish_tag) noexcept {
    std::swap(current, next);
    store(shared->playing_pattern, pattern_id(*current));
    if (publish_tag) store(shared->playing_tag, current->queue_id);
    retire(std::move(next));
}

void Engine::send_transport(std::uint8_t status) noexcept {
    if (midi_out && (load(shared->midi_send_flags) & SEND_MIDI_TRANSPORT))
        send_midi(PackedMidi::one(status));
}

// ---- patterns ---------------------------------------------------------------

void Engine::apply(cmd::RefreshPattern& c) noexcept {
    if (!c.snapshot) return;
    // A refresh of the playing pattern applies at once, even while running. With nothing queued
    // and the transport halted, a snapshot of any pattern is taken. Example: running pattern 4
    // with 7 queued, a refresh of 4 replaces current, one of 7 replaces queued, and one of 9 is
    // retired unused.
    if (c.snapshot->pattern == current->pattern || (!queued && !running)) {
        make_current(std::move(c.snapshot), false);
    } else if (queued && queued->pattern == c.snapshot->pattern) {
        std::swap(queued, c.snapshot);
        retire(std::move(c.snapshot));
    } else {
        retire(std::move(c.snapshot));
    }
}

void Engine::apply(cmd::QueuePattern& c) noexcept {
    if (!c.snapshot) return;
    // While running, the snapshot waits in queued and displaces an earlier one. Otherwise, paused
    // included, it becomes current at once and its tag is published.
    if (running) {
        std::swap(queued, c.snapshot);
        if (c.snapshot) retire(std::move(c.snapshot));
    } else {
        make_current(std::move(c.snapshot), true);
    }
}

void Engine::apply(cmd::CancelQueuedPattern&) noexcept {
    if (queued) retire(std::move(queued));
}

// ---- transport --------------------------------------------------------------

void Engine::apply(cmd::StartOrPause&) noexcept {
    // Must come before the flags change, because they choose the message: start on the first
    // press, stop while running, continue when paused.
    send_transport(!started ? MIDI_START : running ? MIDI_STOP : MIDI_CONTINUE);
    if (started) {
        // Pausing flips only this flag. The step positions stay, so the next press resumes where
        // playback halted.
        running = !running;
        return;
    }
    started = true;
    running = true;
    // 2 bars of 16 steps give 32 count-in steps. The floor of 1 keeps a count-in when
    // steps_per_bar is 0. With no preroll the result is 0 and process_block() sequences at once.
    count_in_steps = preroll_bars * std::max<std::uint64_t>(current->steps_per_bar, 1);
    // The preroll serves one start only.
    preroll_bars = 0;
    restart_sequencer();
}

void Engine::restart_sequencer() noexcept {
    cycle.fill(0);
    pattern_step = 0;
    pattern_next = 0.0;
    count_in_step = 0;
    count_in_next = 0.0;
    first_cycle.fill(true);
    page_counter.fill(-1);
    track_pos.fill(0);
    next_step.fill(0.0);
    last_condition.fill(2);
    early_played.fill(false);
    // process_block() fires pending trigs even when stopped, so any left over here would sound in
    // the new run.
    for (auto& slots : pending_trigs) slots.fill(PendingTrig{});
}

void Engine::apply(cmd::StopPlayback&) noexcept {
    send_transport(MIDI_STOP);
    stop_all();
}

void Engine::apply(cmd::SkipStep& c) noexcept {
    if (valid_track(c.track)) skip_step[c.track] = narrow_clamp<std::int32_t>(c.step);
}

void Engine::apply(cmd::SetFill& c) noexcept { fill = c.on; }
// Arming alone does not show as an active fill: process_block() reports one at the value 2.
void Engine::apply(cmd::ArmFill&) noexcept { fill_armed = 1; }
void Engine::apply(cmd::SetPreroll& c) noexcept { preroll_bars = c.bars; }

// ---- recording --------------------------------------------------------------

void Engine::apply(cmd::StartRecording& c) noexcept {
    if (!c.buffer) return;
    // Comes before the stores below, since it clears the same two flags for the recording it ends.
    finish_recording();
    c.buffer->written = 0;
    store(shared->recorded_frames, 0u);
    store(shared->record_armed, std::uint8_t(c.buffer->armed ? 1 : 0));
    store(shared->recording, std::uint8_t(c.buffer->armed ? 0 : 1));
    recording = std::move(c.buffer);
}

void Engine::apply(cmd::StopRecording&) noexcept { finish_recording(); }

void Engine::apply(cmd::RearmRecording& c) noexcept {
    // Only a recording still waiting for its threshold may change. The length check keeps
    // record_block() from copying past the end of the buffers.
    if (!recording || !recording->armed || recording->written != 0 || c.length > recording->left.size()) return;
    RecordBuffer& rec = *recording;
    rec.source_mode = c.source_mode;
    rec.source_index = c.source_index;
    rec.length = c.length;
    rec.threshold = c.threshold;
}

void Engine::finish_recording() noexcept {
    // Gives an earlier finished recording one more chance to leave before its slot is needed
    // below.
    publish_recording();
    if (!recording) return;
    store(shared->recording, std::uint8_t{0});
    store(shared->record_armed, std::uint8_t{0});
    // A finished recording still waiting for the ring is given up.
    if (finished_recording) retire(std::move(finished_recording));
    finished_recording = std::move(recording);
    publish_recording();
}

// render_block() uses this only when no recording runs or the running one names no source of its
// own.
void Engine::apply(cmd::SetRecordSource& c) noexcept { record_source = {c.mode, c.index}; }

// ---- voices -----------------------------------------------------------------

void Engine::apply(cmd::TriggerTrack& c) noexcept {
    if (valid_track(c.track)) trigger_voice(c.track, false, 0, c.note, c.velocity);
}

void Engine::apply(cmd::PreviewSample& c) noexcept {
    if (!valid_track(c.track)) {
        // Not released here: the reference may be the last one.
        if (c.sample) retire(std::move(c.sample));
        return;
    }
    TrackVoice& v = *voices[c.track];
    v.clear_locks();
    v.machine = Machine::Oneshot;
    // Read before the swap, after which c.sample holds the voice's previous sample. No sample
    // counts as 0 frames.
    const double frames = c.sample ? double(c.sample->left.size()) : 0.0;
    std::swap(v.sample, c.sample);
    if (c.sample) retire(std::move(c.sample));
    // The end is limited first, then the start to that end. With 1000 frames, start 1200 and end
    // 5000, both become 1000 and the voice does not play.
    v.end = std::min(frames, double(c.end));
    v.start = v.pos = v.loop_start = std::min(double(c.start), v.end);
    v.rate_ratio = 1.0;
    v.reverse = false;
    v.velocity_gain = 1.0f;
    v.playing = v.end - v.start >= 1.0;
    v.env_bypass = true;
    v.looping = c.loop;
    v.loop_from_param = false;
    v.gate_on = true;
    v.gate_left = GATE_FOREVER;
}

void Engine::apply(cmd::StopPreview& c) noexcept {
    if (!valid_track(c.track)) return;
    TrackVoice& v = *voices[c.track];
    // The preview handler sets env_bypass, so a voice without it is left alone.
    if (!v.env_bypass) return;
    v.looping = v.playing = v.env_bypass = v.gate_on = false;
    v.gate_left = 0.0;
}

void Engine::apply(cmd::TriggerWithLocks& c) noexcept {
    if (!valid_track(c.track)) {
        if (c.sample) retire(std::move(c.sample));
        return;
    }
    // These values and the sample are set only around the trigger, so that later trigs do not see
    // them.
    preview_values = c.values;
    lock_sample.emplace(std::move(c.sample));
    trigger_voice(c.track, false, 0, std::nullopt, std::nullopt);
    preview_values.reset();
    if (lock_sample) {
        // The voice did not take the sample: hand it straight back.
        SharedSample untaken = std::move(*lock_sample);
        lock_sample.reset();
        if (untaken) retire(std::move(untaken));
    }
}

void Engine::apply(cmd::NoteOn& c) noexcept {
    if (!valid_track(c.track)) return;
    TrackVoice& v = *voices[c.track];
    auto* begin = v.held_notes.data();
    auto* end = begin + v.held_count;
    // A repeated note is removed and appended again, so each note is held once, newest last. Doing
    // this before the capacity check means a repeat never pushes out another note.
    auto* same = std::find_if(begin, end, [&](const HeldNote& h) { return h.note == c.note; });
    if (same != end) {
        std::move(same + 1, end, same);
        --v.held_count;
    }
    // When full, the oldest note gives way.
    if (v.held_count == MAX_HELD_NOTES) {
        std::move(begin + 1, begin + v.held_count, begin);
        --v.held_count;
    }
    v.held_notes[v.held_count++] = HeldNote{c.note, c.velocity};

    const auto held = held_note(c.track);
    if (held) {
        // If the voice sounds 60 and 64 arrives but held_note() still picks 60, the voice is not
        // retriggered as long as its gate is open.
        const bool sounding_kept = held->note != c.note && v.amp_env.stage != ENV_IDLE &&
                                   held->note == round_sat<std::int32_t>(v.note);
        if (!v.gate_on || !sounding_kept)
            trigger_voice(c.track, false, 0, held->note, held->velocity);
    }
    v.gate_left = GATE_FOREVER;
}

void Engine::apply(cmd::NoteOff& c) noexcept {
    if (!valid_track(c.track)) return;
    TrackVoice& v = *voices[c.track];
    auto* begin = v.held_notes.data();
    auto* end = begin + v.held_count;
    auto* it = std::find_if(begin, end, [&](const HeldNote& h) { return h.note == c.note; });
    // The note may already have been dropped from a full list.
    if (it == end) return;
    std::move(it + 1, end, it);
    --v.held_count;
    if (v.held_count == 0) {
        v.gate_left = 0.0;
        return;
    }
    // Releasing a held note that is not the one sounding leaves the voice as it is.
    if (c.note != round_sat<std::int32_t>(v.note)) return;
    // With 60 and 64 held and 64 sounding, releasing 64 retriggers 60 when LEGATO is 1. Otherwise
    // the gate closes although 60 is still down. At least one note is held here, as the empty case
    // returned above.
    if (current->tracks[c.track].values[pid::LEGATO] == 1) {
        const auto held = held_note(c.track);
        trigger_voice(c.track, false, 0, held->note, held->velocity);
        v.gate_left = GATE_FOREVER;
    } else {
        v.gate_left = 0.0;
    }
}

void Engine::apply(cmd::SetPerformValue& c) noexcept {
    if (!valid_track(c.track) || c.source >= PERFORM_SOURCES) return;
    TrackVoice& v = *voices[c.track];
    v.perform[c.source] = c.value;
    // The bend is scaled by the depth current at this moment: 0.5 with a depth of 12 gives 6.
    if (c.source == PITCH_BEND_SOURCE)
        v.pitch_bend = double(c.value) * double(current->tracks[c.track].values[pid::PITCH_BEND_DEPTH]);
}

// ---- rings ------------------------------------------------------------------

void Engine::apply(cmd::SetInputRing& c) noexcept {
    // An empty ring detaches the input, and read_input() then leaves its buffers untouched. The
    // replaced end is retired, not freed here.
    std::swap(input_ring, c.ring);
    if (c.ring) retire(std::move(c.ring));
}

void Engine::apply(cmd::SetUsbOutRing& c) noexcept {
    std::swap(usb_out_ring, c.ring);
    if (c.ring) retire(std::move(c.ring));
}

void Engine::apply(cmd::SetUsbInRing& c) noexcept {
    std::swap(usb_in_ring, c.ring);
    if (c.ring) retire(std::move(c.ring));
}

}  // namespace quill
