// The user interface's side of an engine: its ends of the rings, the shared
// atomics and the rate, and, when the engine plays on a device, the stream
// that drives it and the device's name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio_stream.hpp"
#include "engine/engine.hpp"
#include "engine/engine_rings.hpp"
#include "engine/engine_shared.hpp"

namespace quill {

struct AudioHandle {
    CommandProducer commands;
    RetireConsumer retired;
    RecordConsumer records;
    std::shared_ptr<EngineShared> shared;
    std::optional<MidiConsumer> midi;  // taken over by the "midi-out" thread
    std::uint32_t sample_rate = 48000;
    std::string device_name{};
    // The device stream that owns the engine; empty for an offline engine.
    // Declared last so that it goes first: the engine stops before the user
    // interface's ring ends are dropped.
    std::unique_ptr<AudioStream> stream{};

    // Pushes a command into the command ring. False when the ring is full:
    // the command is then dropped here, and what it owns is released on the
    // calling thread.
    // Thread: UI
    bool send_command(EngineCommand command) noexcept;

    // Frees everything the engine has handed back.
    // Thread: UI
    void free_retired() noexcept;
};

// A new engine and the user interface's handle on it.
struct EngineConnection {
    std::unique_ptr<Engine> engine;
    AudioHandle handle;
};

// Builds the command ring (`command_capacity`), the retire, record and
// (optionally) MIDI rings and the shared atomics, and the engine on the
// initial snapshot; `playing_pattern` starts as the snapshot's pattern.
// Thread: UI (allocates)
EngineConnection connect_engine(std::unique_ptr<PlaySnapshot> initial, std::uint32_t rate,
                                std::uint64_t command_capacity, bool with_midi);

}  // namespace quill
