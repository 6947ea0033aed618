// Small UTF-8 helpers for cutting texts by characters (code points).
// Invalid input never fails: each byte that does not start a well-formed
// sequence counts as one character and reads as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill {

inline constexpr char32_t UTF8_REPLACEMENT = 0xFFFD;

// Length in bytes of the well-formed sequence at s[pos], or 0 when the bytes
// there are not one (bad lead byte, truncated, overlong, surrogate, > U+10FFFF).
constexpr std::size_t utf8_sequence_length(std::string_view s, std::size_t pos) noexcept {
    if (pos >= s.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;       // no overlongs
        else if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;       // no overlongs
        else if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() - pos < len) return 0;
    if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    return len;
}

// The first max_chars characters of s as valid UTF-8 (invalid bytes become U+FFFD).
inline std::string utf8_prefix(std::string_view s, std::size_t max_chars) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < max_chars && pos < s.size(); ++n) {
        const std::size_t len = utf8_sequence_length(s, pos);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            pos += 1;
        } else {
            out.append(s.substr(pos, len));
            pos += len;
        }
    }
    return out;
}

}  // namespace quill
