// Small UTF-8 helpers for cutting texts by characters (code points).
// Invalid input never fails: each byte that does not start a well-formed
// sequence counts as one character and reads as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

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

// One decoded character: its code point and its length in bytes (0 when ill-formed).
struct Utf8Char {
    char32_t c;
    std::size_t len;
};

// Decodes the character at s[pos]; len 0 when the bytes there are not well-formed.
constexpr Utf8Char utf8_decode(std::string_view s, std::size_t pos) noexcept {
    const std::size_t len = utf8_sequence_length(s, pos);
    if (len == 0) return {0, 0};
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (len == 1) return {b0, 1};
    char32_t c = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
    return {c, len};
}

// True when the whole text is well-formed UTF-8.
constexpr bool valid_utf8(std::string_view s) noexcept {
    for (std::size_t pos = 0; pos < s.size();) {
        // Runs of ASCII: 32 bytes at a time while none has its high bit, then
        // eight at a time.
        if (!std::is_constant_evaluated()) {
            while (s.size() - pos >= 32) {
                std::uint64_t w[4];
                std::memcpy(w, s.data() + pos, sizeof w);
                if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) break;
                pos += 32;
            }
        }
        while (s.size() - pos >= 8) {
            std::uint64_t w = 0;
            for (std::size_t k = 0; k < 8; ++k) w |= std::uint64_t(static_cast<unsigned char>(s[pos + k])) << (8 * k);
            if (w & 0x8080808080808080ull) break;
            pos += 8;
        }
        if (pos >= s.size()) break;
        const std::size_t len = utf8_sequence_length(s, pos);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

// Appends the UTF-8 encoding of a code point (at most U+10FFFF, no surrogate).
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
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

// The whole of s as valid UTF-8 (invalid bytes become U+FFFD).
inline std::string utf8_lossy(std::string_view s) { return utf8_prefix(s, s.size()); }

}  // namespace quill
