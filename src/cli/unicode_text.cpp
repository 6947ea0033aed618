/*
 * Trims UTF-8 text and changes its case one code point at a time, with byte-wise helpers for ASCII
 * alone. Both Unicode case functions decode the whole text first and encode the result piece by
 * piece. ASCII letters are converted directly, while other characters use the C library's
 * wide-character functions with one shared locale, and stay as they are when that locale could not
 * be opened. Mappings from one character to several are handled before those calls.
 */
#include "cli/unicode_text.hpp"

#include "cli/unicode_upper_table.hpp"
#include "util/utf8.hpp"

#include <cstdint>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace quill {
namespace {

// Decodes one character at the front of s (len 0 when ill-formed).
Utf8Char decode_one(std::string_view s) noexcept { return utf8_decode(s, 0); }

std::vector<char32_t> decode_all(std::string_view s) {
    std::vector<char32_t> out;
    while (!s.empty()) {
        const Utf8Char d = decode_one(s);
        // An ill-formed byte yields one replacement character and is skipped alone, so the loop
        // always advances and decoding resumes at the next byte.
        out.push_back(d.len == 0 ? UTF8_REPLACEMENT : d.c);
        s.remove_prefix(d.len == 0 ? 1 : d.len);
    }
    return out;
}

// The C.UTF-8 locale carries the Unicode simple case mappings; it is built into glibc.
// Without it only ASCII letters are lowered.
locale_t unicode_ctype() noexcept {
    // Opened on the first call and kept for the rest of the run. A failure is kept too, as a null
    // locale, which callers must test before using it.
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

bool is_unicode_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) noexcept {
    while (!s.empty()) {
        const Utf8Char d = decode_one(s);
        if (d.len == 0 || !is_unicode_white_space(d.c)) break;
        s.remove_prefix(d.len);
    }
    while (!s.empty()) {
        // Step back to the start of the last character.
        std::size_t start = s.size() - 1;
        // Continuation bytes have the form 10xxxxxx. The walk stops after at most three steps
        // back, since a UTF-8 character has no more than four bytes.
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 &&
               s.size() - start < 4)
            --start;
        const Utf8Char d = decode_one(s.substr(start));
        // The decoded character must reach exactly to the end of s. This also ends the loop on
        // ill-formed input, where len is 0 and nothing would be removed.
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
            // Looks only at the direct neighbours, in the decoded input rather than the output.
            // The last sigma of "ΟΔΟΣ" follows a letter and ends the text, so it becomes ς; a
            // sigma standing alone becomes σ.
            const bool after_letter = i > 0 && is_cased_letter(cs[i - 1]);
            const bool before_letter = i + 1 < cs.size() && is_cased_letter(cs[i + 1]);
            append_utf8(out, after_letter && !before_letter ? char32_t{0x3C2} : char32_t{0x3C3});
        } else {
            append_utf8(out, simple_lower(c));
        }
    }
    return out;
}

std::string to_upper_unicode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char32_t c : decode_all(s)) {
        if (c < 0x80) {
            append_utf8(out, (c >= U'a' && c <= U'z') ? c - 32 : c);
        } else if (const std::u32string_view several = special_upper_case(c); !several.empty()) {
            // Comes before towupper_l, which returns a single character and so could not turn "ß"
            // into "SS".
            for (const char32_t u : several) append_utf8(out, u);
        } else {
            const locale_t loc = unicode_ctype();
            append_utf8(out, loc == locale_t{} ? c : static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)));
        }
    }
    return out;
}

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    // Bytes of multi-byte UTF-8 characters lie outside a-z, so those characters stay whole.
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
    // Changing ASCII case never changes the length, so texts of different length cannot match.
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
