/*
 * Changes steps and values of tracks in place. The edits that take a list of steps find each trig
 * through step_of, so a missing step is passed over and the rest of the call still takes effect.
 */
#include "series/step_edits.hpp"

namespace quill {

Trig* step_of(std::span<Track> tracks, std::size_t track, std::size_t step) noexcept {
    if (track >= tracks.size() || step == 0 || step > tracks[track].steps.size()) return nullptr;
    return &tracks[track].steps[step - 1];
}

void trig_on(std::span<Track> tracks, std::size_t track, std::initializer_list<std::size_t> steps) {
    for (std::size_t s : steps)
        if (Trig* t = step_of(tracks, track, s)) t->on = true;
}

void trig_on_locked(std::span<Track> tracks, std::size_t track, std::initializer_list<std::size_t> steps,
                    std::uint8_t id, std::int16_t value) {
    for (std::size_t s : steps) {
        if (Trig* t = step_of(tracks, track, s)) {
            t->on = true;
            t->set_lock(id, value);
        }
    }
}

void empty_steps(std::span<Track> tracks, std::size_t track, std::size_t first, std::size_t last) {
    // A last step below the first clears nothing.
    for (std::size_t s = first; s <= last; ++s)
        if (Trig* t = step_of(tracks, track, s)) *t = Trig{};
}

void set_value(std::span<Track> tracks, std::size_t track, std::size_t id, std::int16_t value) {
    if (track < tracks.size() && id < tracks[track].values.size()) tracks[track].values[id] = value;
}

void copy_steps(Track& to, std::size_t to_first, const Track& from, std::size_t from_first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // With to_first 17 and from_first 1, i = 0 copies index 0 to index 16. A first step of 0
        // wraps round to a huge index, so the check below ends the copy at once.
        const std::size_t src = from_first - 1 + i, dst = to_first - 1 + i;
        if (src >= from.steps.size() || dst >= to.steps.size()) return;
        to.steps[dst] = from.steps[src];
    }
}

}  // namespace quill
