// One step of a track: on/lock-trig flags, parameter locks, micro timing, preset lock.
#pragma once

#include <cstdint>
#include <optional>

#include "model/small_vec.hpp"

namespace quill {

// One parameter lock: a parameter id and the value the trig plays it with. The id is
// any u8; ids from PARAM_COUNT up are kept in the data but name no parameter.
struct Lock {
    std::uint8_t id = 0;
    std::int16_t value = 0;

    bool operator==(const Lock&) const = default;
};

// Most trigs lock only a few parameters; those stay inline.
using LockList = SmallVec<Lock, 4>;

// A default-constructed Trig is the empty trig.
struct Trig {
    bool on = false;
    bool lock_trig = false;          // applies its locks but plays no note
    LockList locks;                  // in the order they were made, one per id
    std::int8_t micro = 0;           // in 1/24 of a step; negative = early
    std::optional<std::uint8_t> preset;  // index of a pool slot

    bool operator==(const Trig&) const = default;

    // True for the empty trig: off, no lock-trig flag, no locks, micro 0, no preset.
    bool is_empty() const noexcept;

    // The value of the lock of parameter `id`, if the trig has one.
    std::optional<std::int16_t> lock(std::uint8_t id) const noexcept;

    // Sets the lock of `id`: changes its value in place when present, else appends.
    void set_lock(std::uint8_t id, std::int16_t value);
};

}  // namespace quill
