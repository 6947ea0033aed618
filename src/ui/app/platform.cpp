/*
 * Converts stored text to optional booleans and back, reads the monotonic and real-time clocks,
 * and keeps key-value pairs in a vector searched linearly.
 */
#include "ui/app/platform.hpp"

#include <algorithm>
#include <ctime>

#include "session/session.hpp"

namespace quill {

std::optional<bool> storage_bool(const KeyValueStorage& storage, std::string_view key) {
    const auto text = storage.get(key);
    if (!text) return std::nullopt;
    // The session's notation: blanks and comments may surround the word.
    return read_flag(*text).value;
}

std::string storage_bool_text(bool value) { return value ? "true" : "false"; }

SteadyTime SystemClock::now() const { return std::chrono::steady_clock::now(); }

std::int64_t SystemClock::wall_ms() const {
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
    // Widened before multiplying, so a 32-bit time_t cannot overflow; the nanoseconds are cut, not
    // rounded: 2 s and 1,999,999 ns give 2001.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::optional<std::uint64_t> SystemClock::wall_ns() const {
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return std::nullopt;
    // The arithmetic is unsigned, so a large time wraps, where signed overflow would be undefined;
    // negative seconds must be turned away before the cast.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::optional<std::string> MemoryStorage::get(std::string_view key) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void MemoryStorage::set(std::string_view key, std::string_view value) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    // Overwriting in place keeps one entry per key; get returns the first match, so an appended
    // duplicate would never be read.
    if (it != entries_.end()) it->second.assign(value);
    else entries_.emplace_back(std::string(key), std::string(value));
}

}  // namespace quill
