/*
 * Turns received names into file names and lists the paths to try for a new file. A name is first
 * made file-safe; when nothing usable remains, the caller turns to the numbered paths instead.
 * Both path functions only compute the n-th candidate and never look at the disk, so the caller
 * counts n up from 0 until a path is free or none is returned.
 */
#include "sds/sds_names.hpp"

#include <fmt/format.h>

#include <system_error>

#include "util/utf8.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view UNSAFE_CHARS = "<>:\"/\\|?*";
constexpr std::size_t MAX_NUMBERED_NAME = 9999;
constexpr std::size_t NUMBERED_NAMES = 1000;

bool unsafe(char32_t c) {
    // The test for c < 80 must precede the cast: U+013A cut to one byte would be 3A, a colon.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
           (c < 0x80 && UNSAFE_CHARS.find(static_cast<char>(c)) != std::string_view::npos);
}

bool white_space(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Removes white space at both ends (by characters; bytes that are not
// well-formed UTF-8 count as non-space).
std::string trim(const std::string& s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const Utf8Char ch = utf8_decode(s, begin);
        if (ch.len == 0 || !white_space(ch.c)) break;
        begin += ch.len;
    }
    std::size_t end = begin;  // end of the last non-space character
    for (std::size_t pos = begin; pos < s.size();) {
        const Utf8Char ch = utf8_decode(s, pos);
        const std::size_t len = ch.len == 0 ? 1 : ch.len;
        // Only a non-space moves the end, so inner spaces survive: "a b " ends at 3.
        if (ch.len == 0 || !white_space(ch.c)) end = pos + len;
        pos += len;
    }
    return s.substr(begin, end - begin);
}

bool ends_with_wav(const std::string& s) {
    // A bare ".wav" is kept, as removing it would leave no name.
    if (s.size() <= 4) return false;
    const std::string_view tail = std::string_view(s).substr(s.size() - 4);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return tail[0] == '.' && lower(tail[1]) == 'w' && lower(tail[2]) == 'a' && lower(tail[3]) == 'v';
}

}  // namespace

std::optional<std::string> sanitize_sample_name(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const Utf8Char ch = utf8_decode(name, pos);
        if (ch.len == 0) {  // not UTF-8: the byte stays as it is
            safe.push_back(name[pos]);
            pos += 1;
            continue;
        }
        if (unsafe(ch.c)) safe.push_back('_');
        else safe.append(name.substr(pos, ch.len));
        pos += ch.len;
    }
    if (ends_with_wav(safe)) safe.resize(safe.size() - 4);
    safe = trim(safe);
    while (!safe.empty() && safe.back() == '.') safe.pop_back();
    // Removing dots can bare a space: "kick ." becomes "kick ", then "kick".
    safe = trim(safe);
    if (safe.empty()) return std::nullopt;
    return safe;
}

std::optional<fs::path> sample_name_path(const fs::path& folder, std::string_view name, std::size_t n) {
    if (n == 0) return folder / fmt::format("{}.wav", name);
    // n = 9998 still gives _9999; the empty result after it ends the caller's search.
    if (n + 1 > MAX_NUMBERED_NAME) return std::nullopt;
    return folder / fmt::format("{}_{}.wav", name, n + 1);
}

std::optional<fs::path> numbered_sample_path(const fs::path& folder, std::uint16_t sample_number, std::size_t n) {
    if (n >= NUMBERED_NAMES) return std::nullopt;
    // Wraps round so that 1000 tries cover each number once: sample 998 tries SDS998, SDS999, then
    // SDS000.
    return folder / fmt::format("SDS{:03}.wav", (sample_number + n) % NUMBERED_NAMES);
}

std::string file_stem_text(const fs::path& path) { return path.stem().string(); }

}  // namespace quill
