// Widget ids: a 64-bit hash of a text and an optional number, the same in every
// frame, so a widget keeps its hover, press and memory from frame to frame.
// Ids are global to the window: "ctl" + "Trig(4)" names one key wherever it is drawn.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::toolkit {

using Id = std::uint64_t;

namespace detail {

inline constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t FNV_PRIME = 0x100000001b3ull;

constexpr std::uint64_t fnv1a(std::string_view text, std::uint64_t h) noexcept {
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= FNV_PRIME;
    }
    return h;
}

constexpr std::uint64_t fnv1a(std::uint64_t n, std::uint64_t h) noexcept {
    for (int i = 0; i < 8; ++i) {
        h ^= (n >> (8 * i)) & 0xFFu;
        h *= FNV_PRIME;
    }
    return h;
}

constexpr Id nonzero(std::uint64_t h) noexcept { return h == 0 ? 1 : h; }

}  // namespace detail

// The id of a text. Never 0 (0 means "no widget").
constexpr Id make_id(std::string_view text) noexcept { return detail::nonzero(detail::fnv1a(text, detail::FNV_OFFSET)); }

// The id of a text followed by a number (a knob's or a key's index).
constexpr Id make_id(std::string_view text, std::int64_t n) noexcept {
    return detail::nonzero(detail::fnv1a(static_cast<std::uint64_t>(n), detail::fnv1a(text, detail::FNV_OFFSET)));
}

// The id of two texts: "ctl" and a key's text form "Trig(4)".
constexpr Id make_id(std::string_view text, std::string_view more) noexcept {
    return detail::nonzero(detail::fnv1a(more, detail::fnv1a(text, detail::FNV_OFFSET) ^ 0xffu));
}

// The id of a text under a parent id ("map_tip" under a key's id, for example).
constexpr Id child_id(Id parent, std::string_view text) noexcept {
    return detail::nonzero(detail::fnv1a(text, detail::fnv1a(parent, detail::FNV_OFFSET ^ 0x9e3779b97f4a7c15ull)));
}

}  // namespace quill::toolkit
