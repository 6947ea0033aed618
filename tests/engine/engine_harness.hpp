// A headless engine for tests: the engine, the user interface's handle on it,
// and helpers to drive it and read what comes back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio_handle.hpp"
#include "engine/engine.hpp"
#include "params/param_defs.hpp"

namespace quill {
inline void PrintTo(const PackedMidi& m, std::ostream* os) {
    *os << "midi[" << std::hex << unsigned(m.byte(0)) << ' ' << unsigned(m.byte(1)) << ' '
        << unsigned(m.byte(2)) << " /" << std::dec << unsigned(m.length()) << ']';
}
}  // namespace quill

namespace quill::test {

// A snapshot of `pattern`; `marker` tells snapshots apart (kept in row_len,
// which only song rows read).
inline std::unique_ptr<PlaySnapshot> snapshot(std::uint64_t pattern, std::uint64_t marker = 0) {
    auto s = std::make_unique<PlaySnapshot>();
    s->pattern = pattern;
    s->row_len = marker;
    return s;
}

inline std::uint64_t marker(const PlaySnapshot& s) { return s.row_len; }

// Makes track `t` a MIDI-machine track on `channel` (1..16).
inline void make_midi_track(PlaySnapshot& s, std::size_t t, std::int16_t channel) {
    s.tracks[t].machine = Machine::Midi;
    s.tracks[t].values[pid::CHAN] = channel;
}

// The rate the harness runs its engine at.
inline constexpr std::uint32_t HARNESS_RATE = 48000;

struct Harness {
    EngineConnection link;

    explicit Harness(std::unique_ptr<PlaySnapshot> initial = snapshot(0), bool with_midi = true,
                     std::uint64_t command_capacity = COMMAND_RING_CAPACITY)
        : link(connect_engine(std::move(initial), HARNESS_RATE, command_capacity, with_midi)) {}

    Engine& engine() { return *link.engine; }
    AudioHandle& ui() { return link.handle; }
    EngineShared& shared() { return *link.handle.shared; }
    TrackVoice& voice(std::size_t t) { return *link.engine->voices[t]; }

    bool send(EngineCommand c) { return ui().send_command(std::move(c)); }
    // Sends one command and drains it.
    void apply(EngineCommand c) {
        ASSERT_TRUE(send(std::move(c)));
        engine().drain_commands();
    }
    void blocks(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) engine().process_block();
    }
    std::vector<PackedMidi> midi() {
        std::vector<PackedMidi> out;
        while (auto m = ui().midi->pop()) out.push_back(*m);
        return out;
    }
    std::vector<RetireEntry> retired() {
        std::vector<RetireEntry> out;
        while (auto e = ui().retired.pop()) out.push_back(std::move(*e));
        return out;
    }
};

// A decoded sample of `frames` frames of a constant level.
inline SharedSample sample_of(std::size_t frames, float level = 0.25f) {
    auto s = std::make_shared<SampleData>();
    s->left.assign(frames, level);
    s->right.assign(frames, level);
    return s;
}

inline PackedMidi note_on(std::uint8_t ch, std::uint8_t note, std::uint8_t vel) {
    return PackedMidi::three(std::uint8_t(0x90 | ch), note, vel);
}
inline PackedMidi note_off(std::uint8_t ch, std::uint8_t note) {
    return PackedMidi::three(std::uint8_t(0x80 | ch), note, 0);
}

}  // namespace quill::test
