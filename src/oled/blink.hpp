// The blink clock of the device screen. Blinking elements show in phase 0 and
// hide in phase 1, 300 ms each unless a screen gives its own period.
#pragma once

#include <cstdint>
#include <optional>

namespace quill {

// A fixed clock in seconds as milliseconds: NaN or negative gives 0, too large
// saturates.
std::uint64_t blink_ms_from_seconds(double seconds) noexcept;

// A wall-clock reading (seconds and nanoseconds since 1970-01-01 00:00 UTC) as
// whole milliseconds, the fraction truncated; 0 before 1970.
std::uint64_t unix_ms(std::int64_t seconds, std::int64_t nanoseconds) noexcept;

// The system's wall clock (CLOCK_REALTIME) as unix_ms.
std::uint64_t realtime_ms() noexcept;

// The frame's blink time: the fixed clock when there is one, else the wall
// clock reading the frame took.
std::uint64_t blink_ms(std::optional<double> blink_time, std::uint64_t wall_ms) noexcept;

// floor(ms / period_ms) mod 2; a period of 0 counts as 1.
int blink_phase(std::uint64_t ms, std::uint64_t period_ms = 300) noexcept;

}  // namespace quill
