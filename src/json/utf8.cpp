/*
 * Checks and produces UTF-8 one sequence at a time. The whole-text check walks the text by the
 * lengths that the single-sequence check returns and stops at the first 0. Encoding stands apart
 * and checks nothing, so its callers must pass a valid code point.
 */
#include "json/utf8.hpp"

namespace quill::json {

std::size_t utf8_sequence_length(std::string_view text, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) -> unsigned {
        return static_cast<unsigned char>(text[k]);
    };
    const std::size_t left = text.size() - i;
    // Read before any length check, so `i` must be less than text.size().
    const unsigned b0 = byte(i);
    if (b0 < 0x80) return 1;
    const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    // C0 and C1 could only start overlong two-byte forms, so the range begins at C2. `left` is
    // tested first, which keeps cont from reading past the end.
    if (b0 >= 0xC2 && b0 <= 0xDF) return (left >= 2 && cont(i + 1)) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
        const unsigned b1 = byte(i + 1);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
        if (b0 == 0xED && b1 > 0x9F) return 0;   // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        const unsigned b1 = byte(i + 1);
        if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && b1 > 0x8F) return 0;   // past U+10FFFF
        return 4;
    }
    return 0;
}

bool valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = utf8_sequence_length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace quill::json
