#include "cli/unicode_text.hpp"

#include <cstdint>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace quill {
namespace {

struct Decoded {
    char32_t c;
    std::size_t len;  // bytes used; 0 when the sequence is ill-formed
};

// Decodes one character at the front of s, following the well-formed table of the
// Unicode standard (so overlongs, surrogates and values past U+10FFFF are refused).
Decoded decode_one(std::string_view s) noexcept {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = 0;
    char32_t c = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 0};
    }
    if (s.size() < len) return {0, 0};
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {0, 0};
        c = (c << 6) | (b & 0x3F);
    }
    return {c, len};
}

void append_utf8(std::string& out, char32_t c) {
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

std::vector<char32_t> decode_all(std::string_view s) {
    std::vector<char32_t> out;
    while (!s.empty()) {
        const Decoded d = decode_one(s);
        if (d.len == 0) {
            out.push_back(U'\uFFFD');
            s.remove_prefix(1);
        } else {
            out.push_back(d.c);
            s.remove_prefix(d.len);
        }
    }
    return out;
}

// The C.UTF-8 locale carries the Unicode simple case mappings; it is built into glibc.
// Without it only ASCII letters are lowered.
locale_t unicode_ctype() noexcept {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return loc;
}

char32_t simple_lower(char32_t c) noexcept {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    const locale_t loc = unicode_ctype();
    if (loc == locale_t{}) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
}

bool is_cased_letter(char32_t c) noexcept {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    const locale_t loc = unicode_ctype();
    if (loc == locale_t{}) return false;
    return iswupper_l(static_cast<wint_t>(c), loc) || iswlower_l(static_cast<wint_t>(c), loc);
}

}  // namespace

bool is_valid_utf8(std::string_view s) noexcept {
    while (!s.empty()) {
        const Decoded d = decode_one(s);
        if (d.len == 0) return false;
        s.remove_prefix(d.len);
    }
    return true;
}

std::string utf8_lossy(std::string_view s) {
    std::string out;
    for (char32_t c : decode_all(s)) append_utf8(out, c);
    return out;
}

bool is_unicode_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) noexcept {
    while (!s.empty()) {
        const Decoded d = decode_one(s);
        if (d.len == 0 || !is_unicode_white_space(d.c)) break;
        s.remove_prefix(d.len);
    }
    while (!s.empty()) {
        // Step back to the start of the last character.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 &&
               s.size() - start < 4)
            --start;
        const Decoded d = decode_one(s.substr(start));
        if (d.len != s.size() - start || !is_unicode_white_space(d.c)) break;
        s.remove_suffix(d.len);
    }
    return s;
}

std::string to_lower_unicode(std::string_view s) {
    const std::vector<char32_t> cs = decode_all(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (c == 0x130) {  // capital I with dot above lowers to i and a combining dot
            append_utf8(out, U'i');
            append_utf8(out, 0x307);
        } else if (c == 0x3A3) {  // capital sigma: final form at the end of a word
            const bool after_letter = i > 0 && is_cased_letter(cs[i - 1]);
            const bool before_letter = i + 1 < cs.size() && is_cased_letter(cs[i + 1]);
            append_utf8(out, after_letter && !before_letter ? char32_t{0x3C2} : char32_t{0x3C3});
        } else {
            append_utf8(out, simple_lower(c));
        }
    }
    return out;
}

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace quill
