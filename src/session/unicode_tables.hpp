// Character classes of the session notation, as sorted, disjoint ranges of
// code points transcribed from the Unicode Character Database (15.0.0).
//
// Printable: assigned, and not a control, format, surrogate, private-use or
// separator character, U+0020 SPACE excepted. The writer escapes every other
// character, and every grapheme-extending one (combining accents and the like),
// so that a stored text shows each character on its own. The reader takes
// identifiers by XID_Start and XID_Continue.
#pragma once

#include <algorithm>
#include <iterator>
#include <span>

namespace quill::session {

struct CodeRange {
    char32_t first;
    char32_t last;  // inclusive
};

std::span<const CodeRange> printable_ranges() noexcept;
std::span<const CodeRange> grapheme_extend_ranges() noexcept;
std::span<const CodeRange> xid_start_ranges() noexcept;
std::span<const CodeRange> xid_continue_ranges() noexcept;

// True when `c` lies in one of the ranges.
inline bool in_ranges(std::span<const CodeRange> ranges, char32_t c) noexcept {
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                     [](char32_t v, const CodeRange& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

inline bool is_printable(char32_t c) noexcept {
    if (c < 0x80) return c >= 0x20 && c < 0x7F;
    return in_ranges(printable_ranges(), c);
}

inline bool is_grapheme_extend(char32_t c) noexcept { return c >= 0x300 && in_ranges(grapheme_extend_ranges(), c); }

// The first character of an identifier: a letter in the Unicode sense, or "_".
inline bool is_ident_start(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return in_ranges(xid_start_ranges(), c);
}

// A further character of an identifier: letters, digits, "_" and the marks
// that continue them.
inline bool is_ident_continue(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return in_ranges(xid_continue_ranges(), c);
}

}  // namespace quill::session
