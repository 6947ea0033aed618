/*
 * Turns either a fixed time or the wall clock into milliseconds, from which blink_phase derives a
 * 0 or 1.
 */
#include "oled/blink.hpp"

#include <ctime>
#include <limits>

#include "util/num.hpp"

namespace quill {

std::uint64_t blink_ms_from_seconds(double seconds) noexcept {
    return sat_cast<std::uint64_t>(seconds * 1000.0);
}

std::uint64_t unix_ms(std::int64_t seconds, std::int64_t nanoseconds) noexcept {
    if (seconds < 0) return 0;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    const auto s = static_cast<std::uint64_t>(seconds);
    // Checked before multiplying, since s * 1000 could otherwise wrap.
    if (s > max / 1000) return max;
    const std::uint64_t frac = nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) / 1000000 : 0;
    const std::uint64_t whole = s * 1000;
    // Compares against the room left, because whole + frac itself could wrap.
    return frac > max - whole ? max : whole + frac;
}

std::uint64_t realtime_ms() noexcept {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
    return unix_ms(ts.tv_sec, ts.tv_nsec);
}

std::uint64_t blink_ms(std::optional<double> blink_time, std::uint64_t wall_ms) noexcept {
    return blink_time ? blink_ms_from_seconds(*blink_time) : wall_ms;
}

int blink_phase(std::uint64_t ms, std::uint64_t period_ms) noexcept {
    if (period_ms == 0) period_ms = 1;
    // At 650 ms with a period of 300, 650 / 300 is 2, so the phase is 0; at 350 ms it is 1.
    return static_cast<int>((ms / period_ms) % 2);
}

}  // namespace quill
