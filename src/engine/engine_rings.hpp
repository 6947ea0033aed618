// The rings between the user interface and the engine, with their capacities.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine_command.hpp"
#include "engine/packed_midi.hpp"
#include "engine/record_buffer.hpp"
#include "engine/spsc_ring.hpp"

namespace quill {

// The two command capacities are alternatives: the caller hands one of them to new_commands, while
// the other rings have a single size fixed in their own functions.
inline constexpr std::uint64_t COMMAND_RING_CAPACITY = 256;
inline constexpr std::uint64_t OFFLINE_COMMAND_RING_CAPACITY = 16;
inline constexpr std::uint64_t RETIRE_RING_CAPACITY = 256;
inline constexpr std::uint64_t RECORD_RING_CAPACITY = 4;
inline constexpr std::uint64_t MIDI_RING_CAPACITY = 4096;

using CommandProducer = RingProducer<EngineCommand>;
using CommandConsumer = RingConsumer<EngineCommand>;
using RetireProducer = RingProducer<RetireEntry>;
using RetireConsumer = RingConsumer<RetireEntry>;
using RecordProducer = RingProducer<std::unique_ptr<RecordBuffer>>;
using RecordConsumer = RingConsumer<std::unique_ptr<RecordBuffer>>;
using MidiProducer = RingProducer<PackedMidi>;
using MidiConsumer = RingConsumer<PackedMidi>;

// Thread: UI (allocate)
inline RingEnds<EngineCommand> new_commands(std::uint64_t capacity) {
    return SpscRing<EngineCommand>::create(capacity);
}
// Both ends come back together in one RingEnds, to be split between the side that writes and the
// side that reads.
inline RingEnds<RetireEntry> new_retired() {
    return SpscRing<RetireEntry>::create(RETIRE_RING_CAPACITY);
}
// The entries are unique pointers, so a buffer has one owner at a time and passes through the ring
// by move.
inline RingEnds<std::unique_ptr<RecordBuffer>> new_records() {
    return SpscRing<std::unique_ptr<RecordBuffer>>::create(RECORD_RING_CAPACITY);
}
// One trigger of a MIDI machine can add 23 controller messages and 4 note-ons, besides the
// note-offs it flushes, so this ring is by far the largest.
inline RingEnds<PackedMidi> new_midi() { return SpscRing<PackedMidi>::create(MIDI_RING_CAPACITY); }

}  // namespace quill
