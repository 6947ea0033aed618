/*
 * Reads the text of option values into indexes, id and value pairs, keys, lists and actions.
 * Tracks, steps and patterns are typed counting from 1 and returned counting from 0, while
 * parameter ids, rows and plain integers keep the typed number. Text that does not fit gives an
 * empty optional, which the composite readers pass on instead of putting in a default. Number
 * readers trim white space around their text before reading, but key names and action items are
 * taken as they stand.
 */
#include "cli/value_syntax.hpp"

#include "cli/numbers.hpp"
#include "cli/unicode_text.hpp"

namespace quill {
namespace {

// The range test must come before the subtraction, because 0 - 1 would wrap to the largest size_t.
// With hi 16, "1" gives 0 and "16" gives 15, while 0 and 17 are refused.
std::optional<std::size_t> in_range_minus_one(std::optional<std::size_t> n, std::size_t hi) {
    if (!n || *n < 1 || *n > hi) return std::nullopt;
    return *n - 1;
}

bool all_digits(std::string_view s) noexcept {
    // Without this an empty text, such as what remains of a lone "+", would count as a number.
    if (s.empty()) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// Panel keys with a fixed lower-case word, matched exactly.
struct FixedKeyWord {
    std::string_view word;
    CliKeyKind kind;
};
constexpr std::array<FixedKeyWord, 19> FIXED_KEY_WORDS = {{
    {"kb", CliKeyKind::Keyboard},    {"no", CliKeyKind::No},
    {"up", CliKeyKind::Up},          {"trk", CliKeyKind::Trk},
    {"ptn", CliKeyKind::Ptn},        {"rec", CliKeyKind::Rec},
    {"yes", CliKeyKind::Yes},        {"func", CliKeyKind::Func},
    {"song", CliKeyKind::Song},      {"play", CliKeyKind::Play},
    {"stop", CliKeyKind::Stop},      {"down", CliKeyKind::Down},
    {"left", CliKeyKind::Left},      {"page", CliKeyKind::Page},
    {"right", CliKeyKind::Right},    {"tempo", CliKeyKind::Tempo},
    {"sampling", CliKeyKind::Samples}, {"settings", CliKeyKind::Settings},
    {"presetkit", CliKeyKind::PresetKit},
}};

bool is_knob_letter(char c) noexcept { return (c >= 'A' && c <= 'H') || c == 'L'; }

}  // namespace

std::optional<std::size_t> parse_track(std::string_view text) {
    return in_range_minus_one(read_unsigned<std::size_t>(trim_unicode(text)), CLI_TRACKS);
}

std::optional<CliTrackStep> parse_track_step(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Each side of the first colon is trimmed on its own, so "2 : 5" reads as track index 1 and
    // step index 4 when both are within the limits.
    const auto track = parse_track(text.substr(0, colon));
    const auto step = in_range_minus_one(
        read_unsigned<std::size_t>(trim_unicode(text.substr(colon + 1))), CLI_STEPS);
    if (!track || !step) return std::nullopt;
    return CliTrackStep{*track, *step};
}

std::optional<CliIdValue> parse_id_value(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto id = read_unsigned<std::size_t>(trim_unicode(text.substr(0, eq)));
    // The value must fit 16 bits, -32768 to 32767. The id limit below is inclusive.
    const auto value = read_signed<std::int16_t>(trim_unicode(text.substr(eq + 1)));
    if (!id || *id > CLI_MAX_PARAM_ID || !value) return std::nullopt;
    return CliIdValue{*id, *value};
}

std::optional<std::size_t> parse_pattern_id(std::string_view text) {
    // The upper-case copy lets "b3" work like "B3". It must outlive s, which only views it.
    const std::string id = to_upper_ascii(trim_unicode(text));
    const std::string_view s = id;
    const std::string_view unsigned_digits = s.starts_with('+') ? s.substr(1) : s;
    if (all_digits(unsigned_digits))
        return in_range_minus_one(read_unsigned<std::size_t>(s), CLI_PATTERNS);
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'H') return std::nullopt;
    const auto number = in_range_minus_one(read_unsigned<std::size_t>(s.substr(1)), 16);
    if (!number) return std::nullopt;
    // Each letter covers 16 patterns: "B3" gives 1 * 16 + 2 = 18, the same index as the plain
    // number 19. The range runs from 0 for A1 to 127 for H16.
    return static_cast<std::size_t>(s[0] - 'A') * 16 + *number;
}

std::optional<CliKey> parse_key_name(std::string_view word) {
    if (word.empty()) return std::nullopt;
    for (const FixedKeyWord& k : FIXED_KEY_WORDS)
        if (k.word == word) return CliKey{k.kind, 0};
    // "t5" gives trig index 4. A word starting with t that is no number from 1 to 16 is not
    // refused here but still compared with the page words.
    if (word.size() >= 2 && word[0] == 't') {
        const auto n = read_unsigned<std::uint8_t>(word.substr(1));
        if (n && *n >= 1 && *n <= 16)
            return CliKey{CliKeyKind::Trig, static_cast<std::uint8_t>(*n - 1)};
    }
    // Unlike the words above, page words match in either case. The key stores the position in
    // PAGE_WORDS, so reordering that array changes what the stored number means.
    for (std::size_t i = 0; i < PAGE_WORDS.size(); ++i)
        if (equals_ignore_ascii_case(word, PAGE_WORDS[i]))
            return CliKey{CliKeyKind::PageKey, static_cast<std::uint8_t>(i)};
    return std::nullopt;
}

std::vector<std::string_view> split_list(std::string_view value) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t comma = value.find(',');
        // Without a comma, find gives npos and substr takes the whole rest. Empty pieces are kept:
        // "a,,b" gives three pieces and an empty value gives one. The pieces view the caller's
        // text and must not outlive it.
        pieces.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos) return pieces;
        value.remove_prefix(comma + 1);
    }
}

namespace {

// One bad element rejects the whole list. As split_list returns at least one piece, an empty value
// reaches the reader as an empty piece instead of giving an empty list.
template <typename T, typename ReadElement>
std::optional<std::vector<T>> parse_list(std::string_view value, ReadElement read) {
    std::vector<T> out;
    for (std::string_view piece : split_list(value)) {
        const std::optional<T> element = read(piece);
        if (!element) return std::nullopt;
        out.push_back(*element);
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::size_t>> parse_track_list(std::string_view value) {
    return parse_list<std::size_t>(value, parse_track);
}

std::optional<std::vector<std::size_t>> parse_pattern_list(std::string_view value) {
    return parse_list<std::size_t>(value, parse_pattern_id);
}

std::optional<std::vector<std::size_t>> parse_row_list(std::string_view value) {
    return parse_list<std::size_t>(value, [](std::string_view piece) {
        return read_unsigned<std::size_t>(trim_unicode(piece));
    });
}

std::optional<std::vector<std::int32_t>> parse_int_list(std::string_view value) {
    return parse_list<std::int32_t>(value, [](std::string_view piece) {
        return read_signed<std::int32_t>(trim_unicode(piece));
    });
}

// The forms are tried in a fixed order: wait, knob turn, key press, key release, key tap. So
// "+play" presses the key, "-play" releases it and "play" taps it.
std::optional<DoAction> parse_do_item(std::string_view item) {
    using namespace do_action;
    if (item == "wait") return WaitFrames{3};
    if (item.size() > 4 && item.starts_with("wait:")) {
        const auto frames = read_unsigned<std::uint32_t>(item.substr(5));
        if (!frames) return std::nullopt;
        return WaitFrames{*frames};
    }
    // Needs a letter, a sign and at least one more character. The sign stays in the text that is
    // read, so "L-2" turns knob L by -2. Once this form matches, a bad number fails the item
    // without trying it as a key name.
    if (item.size() >= 3 && is_knob_letter(item[0]) && (item[1] == '+' || item[1] == '-')) {
        const auto steps = read_signed<std::int32_t>(item.substr(1));
        if (!steps) return std::nullopt;
        return TurnKnob{item[0], *steps};
    }
    if (item.starts_with('+')) {
        const auto key = parse_key_name(item.substr(1));
        if (!key) return std::nullopt;
        return PressKey{*key};
    }
    if (item.starts_with('-')) {
        const auto key = parse_key_name(item.substr(1));
        if (!key) return std::nullopt;
        return ReleaseKey{*key};
    }
    const auto key = parse_key_name(item);
    if (!key) return std::nullopt;
    return TapKey{*key};
}

}  // namespace quill
