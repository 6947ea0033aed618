// Small edits on the steps and values of a list of tracks, as the example
// projects are built from them. Steps are numbered from 1, as the musician counts
// them; a track or step that the list does not have is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "model/track.hpp"

namespace quill {

// The tracks of the demo kit that the example projects edit (0-based).
namespace kit_track {
inline constexpr std::size_t KICK = 0, SNARE = 1, TOM = 2, PERC = 4, HAT_1 = 5, HAT_2 = 6, BASS = 8,
                             LEAD = 9, CHORD = 10, GHOST = 11, NOISE = 16 - 1;
}  // namespace kit_track

// The COND value of the trig condition "LST": only the last play of a song row.
inline constexpr std::int16_t TRIG_COND_LAST = 7;

// The trig on 1-based `step` of `track`, or nullptr when there is none.
Trig* step_of(std::span<Track> tracks, std::size_t track, std::size_t step) noexcept;

// Switches the trigs on; their locks and other fields stay.
void trig_on(std::span<Track> tracks, std::size_t track, std::initializer_list<std::size_t> steps);

// Switches the trigs on and sets their lock of `id` to `value` (replaced in place,
// else appended).
void trig_on_locked(std::span<Track> tracks, std::size_t track, std::initializer_list<std::size_t> steps,
                    std::uint8_t id, std::int16_t value);

// Makes the steps first..last (inclusive) of `track` the empty trig.
void empty_steps(std::span<Track> tracks, std::size_t track, std::size_t first, std::size_t last);

// The track's own value of parameter `id` (what it plays where no lock applies).
void set_value(std::span<Track> tracks, std::size_t track, std::size_t id, std::int16_t value);

// Steps to_first.. of `to` become full copies of steps from_first.. of `from`
// (`count` of them). `to` may be `from` when the two ranges do not overlap.
void copy_steps(Track& to, std::size_t to_first, const Track& from, std::size_t from_first, std::size_t count);

}  // namespace quill
