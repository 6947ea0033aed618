// The block of atomics that the engine and the user interface share.
//
// Every field is an atomic of its own width, written by one side only (E: the
// engine, U: the user interface) and read by the other without locks. No
// ordering between fields is promised, so every reader takes each field as a
// separate value; all accesses use relaxed ordering. Shared by reference count
// between the Engine and the AudioHandle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "params/counts.hpp"

namespace quill {

// Initial routing masks: every track and every other source to the main mix,
// every send active.
inline constexpr std::uint64_t INITIAL_ROUTING_MASKS =
    0xFFFFull | (0x1Full << 16) | (0xFFFFull << 24) | (0x0Full << 40);
// Internal sound to the main output.
inline constexpr std::uint32_t ROUTING_MAIN_OUT_BIT = 1u << 17;
inline constexpr std::uint32_t SEND_MIDI_CLOCK = 1u << 0;
inline constexpr std::uint32_t SEND_MIDI_TRANSPORT = 1u << 1;

struct EngineShared {
    // Thread: UI (built before the engine)
    explicit EngineShared(std::int32_t start_pattern = 0) noexcept
        : playing_pattern(start_pattern) {
        for (auto& s : playing_step) s.store(-1, std::memory_order_relaxed);
        for (auto& s : raw_step) s.store(-1, std::memory_order_relaxed);
    }

    EngineShared(const EngineShared&) = delete;
    EngineShared& operator=(const EngineShared&) = delete;

    std::array<std::atomic<std::int32_t>, TRACK_COUNT> playing_step{};  // E, after the page mask
    std::array<std::atomic<float>, TRACK_COUNT> step_phase{};          // E, every block
    std::array<std::atomic<std::int32_t>, TRACK_COUNT> raw_step{};      // E, before the page mask
    std::atomic<float> input_level_l{0.0f};                             // E, record tap peak
    std::atomic<float> input_level_r{0.0f};                             // E
    std::atomic<std::uint64_t> routing_masks{INITIAL_ROUTING_MASKS};    // U
    std::atomic<std::int32_t> master_step{-1};                          // E
    std::atomic<std::int32_t> playing_pattern;                          // E
    std::atomic<std::uint32_t> retire_overflows{0};                     // E, increment
    std::atomic<float> output_level{0.0f};                              // E, every block
    std::atomic<std::uint32_t> recorded_frames{0};                      // E
    std::atomic<std::uint32_t> playing_tag{0};                          // E
    std::atomic<std::uint32_t> end_stops{0};                            // E, increment
    std::atomic<std::uint32_t> steps_played{0};                         // E
    std::atomic<float> comp_reduction{0.0f};                            // E, every block
    std::atomic<std::uint32_t> midi_send_flags{0};                      // U
    std::atomic<std::uint32_t> page_mask{0};                            // U
    std::atomic<std::uint32_t> routing{ROUTING_MAIN_OUT_BIT};           // U
    std::atomic<std::uint8_t> playing{0};                               // E, after every drain
    std::atomic<std::uint8_t> recording{0};                             // E
    std::atomic<std::uint8_t> record_armed{0};                          // E
    std::atomic<std::uint8_t> fill_active{0};                           // E, every block
    std::atomic<std::uint8_t> input_monitor{0};                         // U
};

// Relaxed load and store: the only kind of access the fields get.
template <class T>
inline T load(const std::atomic<T>& a) noexcept {
    return a.load(std::memory_order_relaxed);
}
template <class T>
inline void store(std::atomic<T>& a, std::type_identity_t<T> v) noexcept {
    a.store(v, std::memory_order_relaxed);
}

}  // namespace quill
