/*
 * Edits the start, end and loop points of one slice in place. A change of start, end or position
 * first asks which neighbours touch the slice, then limits the new value so that valid slices keep
 * at least one frame, and last hands the new boundary to the linked neighbours. Limits are worked
 * out in signed 64-bit numbers, so negative requests and differences need no special case before
 * narrowing.
 */
#include "slices/slice_edit.hpp"

#include "util/num.hpp"

#include <algorithm>

namespace quill {

namespace {

using i64 = std::int64_t;

std::uint32_t to_frame(i64 v) { return narrow_clamp<std::uint32_t>(v); }

// x limited to lo..hi; lo wins when the range is empty (a slice that is not valid).
i64 limit(i64 x, i64 lo, i64 hi) { return std::max(lo, std::min(x, hi)); }

bool linked_to_previous(std::span<const Slice> s, std::size_t i, bool linked) {
    return linked && i > 0 && s[i - 1].end == s[i].start;
}

bool linked_to_next(std::span<const Slice> s, std::size_t i, bool linked) {
    return linked && i + 1 < s.size() && s[i + 1].start == s[i].end;
}

i64 lowest_start(std::span<const Slice> s, std::size_t i, bool linked) {
    return linked_to_previous(s, i, linked) ? i64{s[i - 1].start} + 1 : 0;
}

i64 highest_end(std::span<const Slice> s, std::size_t i, bool linked, std::uint64_t upper) {
    // The next slice's end stays put, so stopping one frame before it leaves that slice one frame
    // long.
    if (linked_to_next(s, i, linked)) return i64{s[i + 1].end} - 1;
    return narrow_clamp<i64>(upper);
}

// The previous slice ends where slice i now starts.
void previous_follows(Slice& prev, std::uint32_t start) {
    prev.end = start;
    // lowest_start kept start above prev.start, so start - 1 still lies inside the shortened
    // slice.
    prev.loop = to_frame(std::min(i64{prev.loop}, i64{start} - 1));
}

// The next slice starts where slice i now ends.
void next_follows(Slice& next, std::uint32_t end) {
    next.start = end;
    next.loop = std::max(next.loop, end);
}

}  // namespace

void set_slice_loop(std::span<Slice> slices, std::size_t i, i64 value) {
    if (i >= slices.size()) return;
    Slice& s = slices[i];
    s.loop = to_frame(limit(value, s.start, i64{s.end} - 1));
}

void set_slice_start(std::span<Slice> slices, std::size_t i, i64 value, bool linked) {
    if (i >= slices.size()) return;
    // Asked before the edit: once s.start changes, the points no longer match and the neighbour
    // would be left behind.
    const bool follow = linked_to_previous(slices, i, linked);
    Slice& s = slices[i];
    s.start = to_frame(limit(value, lowest_start(slices, i, linked), i64{s.end} - 1));
    s.loop = std::max(s.loop, s.start);
    if (follow) previous_follows(slices[i - 1], s.start);
}

void set_slice_end(std::span<Slice> slices, std::size_t i, i64 value, bool linked, std::uint64_t upper) {
    if (i >= slices.size()) return;
    const bool follow = linked_to_next(slices, i, linked);
    const i64 highest = highest_end(slices, i, linked, upper);
    Slice& s = slices[i];
    const i64 after_start = i64{s.start} + 1;
    // The start wins over `upper`: with start 100 and upper 50, a value of 300 gives end 101.
    s.end = to_frame(value <= s.start ? after_start : std::min(value, std::max(highest, after_start)));
    s.loop = to_frame(std::min(i64{s.loop}, i64{s.end} - 1));
    if (follow) next_follows(slices[i + 1], s.end);
}

void move_slice(std::span<Slice> slices, std::size_t i, i64 amount, bool linked, std::uint64_t upper) {
    if (i >= slices.size()) return;
    const bool prev = linked_to_previous(slices, i, linked);
    const bool next = linked_to_next(slices, i, linked);
    Slice& s = slices[i];
    const i64 down = lowest_start(slices, i, linked) - s.start;
    // Linked slices 0..100, 100..200 and 200..300 give the middle one down = -99 and up = 99.
    const i64 up = std::max(highest_end(slices, i, linked, upper) - s.end, down);
    const i64 a = limit(amount, down, up);
    s.start = to_frame(s.start + a);
    s.end = to_frame(s.end + a);
    s.loop = to_frame(s.loop + a);
    if (prev) previous_follows(slices[i - 1], s.start);
    if (next) next_follows(slices[i + 1], s.end);
}

}  // namespace quill
