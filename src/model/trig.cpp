/*
 * Reads and edits a trig's parameter locks by linear scans of its list.
 */
#include "model/trig.hpp"

namespace quill {

bool Trig::is_empty() const noexcept {
    return !on && !lock_trig && locks.empty() && micro == 0 && !preset;
}

std::optional<std::int16_t> Trig::lock(std::uint8_t id) const noexcept {
    for (const Lock& l : locks)
        if (l.id == id) return l.value;
    return std::nullopt;
}

void Trig::set_lock(std::uint8_t id, std::int16_t value) {
    for (Lock& l : locks) {
        if (l.id == id) {
            l.value = value;
            return;
        }
    }
    // Reached only when no entry has this id, so ids stay unique and lock() can stop at its first
    // match.
    locks.push_back(Lock{id, value});
}

}  // namespace quill
