// Engine construction, retirement and the small helpers that every source
// file of the engine shares.
#include "engine/engine.hpp"

#include <cmath>
#include <utility>

#include "util/num.hpp"

namespace quill {

Engine::Engine(std::unique_ptr<PlaySnapshot> initial, float rate_hz, CommandConsumer commands_in,
               RetireProducer retired_in, RecordProducer records_in,
               std::shared_ptr<EngineShared> shared_in, std::optional<MidiProducer> midi_in)
    : current(std::move(initial)),
      commands(std::move(commands_in)),
      retired(std::move(retired_in)),
      shared(std::move(shared_in)),
      records(std::move(records_in)),
      midi_out(std::move(midi_in)),
      rate(rate_hz) {
    if (!current) current = std::make_unique<PlaySnapshot>();
    for (auto& v : voices) v = std::make_unique<TrackVoice>(rate);
    first_cycle.fill(true);
    early_played.fill(false);
    last_condition.fill(2);
    skip_step.fill(-1);
    page_counter.fill(-1);
    track_pos.fill(0);
    next_step.fill(0.0);
    step_len.fill(1.0);
}

// ---- retirement -------------------------------------------------------------

void Engine::retire(RetireEntry entry) noexcept {
    flush_retired();
    if (retired.push(std::move(entry))) return;
    for (auto& slot : spare_retired) {
        if (!slot) {
            slot.emplace(std::move(entry));
            return;
        }
    }
    // Ring and every spare slot full: the only case in which the audio
    // thread frees memory. `entry` is released on return.
    shared->retire_overflows.fetch_add(1, std::memory_order_relaxed);
}

void Engine::flush_retired() noexcept {
    for (auto& slot : spare_retired) {
        if (!slot) continue;
        if (!retired.push(std::move(*slot))) return;  // left untouched in its slot
        slot.reset();
    }
}

void Engine::publish_recording() noexcept {
    if (finished_recording && records.push(std::move(finished_recording)))
        finished_recording.reset();
}

// ---- shared helpers ---------------------------------------------------------

void Engine::send_midi(PackedMidi message) noexcept {
    if (midi_out) (void)midi_out->push(message);
}

float Engine::tempo() const noexcept { return playable_tempo(current->bpm); }

double Engine::frames_per_step() const noexcept {
    return double(rate) * 60.0 / double(tempo()) * 0.25;
}

}  // namespace quill
