// Readers of the command line's value syntax: tracks and steps, parameter
// assignments, pattern ids, panel-key words, the --do script, lists, and the word
// tables of screens, pages, machines and library pop-ups.
//
// Every reader returns its value or nothing; the option that called it turns a
// failure into the option's message. "Trimmed" means Unicode white space removed at
// both ends. Input must be valid UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/cli_options.hpp"

namespace quill {

inline constexpr std::size_t CLI_TRACKS = 16;
inline constexpr std::size_t CLI_STEPS = 128;
inline constexpr std::size_t CLI_PATTERNS = 128;
inline constexpr std::size_t CLI_MAX_PARAM_ID = 195;  // 196 track parameters

// The words of --screen, in order.
inline constexpr std::array<std::string_view, 32> SCREEN_NAMES = {
    "tempo",      "length",     "sampling",     "trim",      "naming",    "assign",
    "sendfx",     "mixer",      "kbsetup",      "presetkit", "kitload",   "kitsave",
    "kitmanage",  "presetload", "presetsave",   "presetmanage", "pool",   "tags",
    "machine",    "quantize",   "sequencer",    "chain",     "song",      "allocate",
    "slicemenu",  "slicegrid",  "sliceedit",    "samples",   "drive",     "ram",
    "setup",      "settings",
};

// The words of --page; the position is the Page (Trig 0 ... Mod 5). The page keys
// of the --do script use the same words.
inline constexpr std::array<std::string_view, 6> PAGE_WORDS = {"trig", "src", "fltr",
                                                               "amp",  "fx",  "mod"};

// The words of --machine; the position is the Machine (Oneshot 0 ... Midi 7).
inline constexpr std::array<std::string_view, 8> MACHINE_WORDS = {
    "oneshot", "treska", "repitch", "grid", "slice", "stretch", "werp", "midi"};

// The --lib-pop words that open a library pop-up; any other word opens none.
inline constexpr std::array<std::string_view, 6> LIBRARY_POPUP_WORDS = {
    "sort", "ops", "bank", "filter", "copybank", "confirm"};

// Position of word in a word table, or nothing.
template <std::size_t N>
constexpr std::optional<std::size_t> word_index(const std::array<std::string_view, N>& table,
                                                std::string_view word) noexcept {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == word) return i;
    return std::nullopt;
}

// A trimmed, unsigned track number 1-16, as 0-15.
std::optional<std::size_t> parse_track(std::string_view text);

// "T:S", split at the first ":", both halves trimmed: track 1-16 and step 1-128,
// returned 0-based.
std::optional<CliTrackStep> parse_track_step(std::string_view text);

// "ID=V", split at the first "=", both halves trimmed: id 0-195 and a signed 16-bit value.
std::optional<CliIdValue> parse_id_value(std::string_view text);

// A pattern id: trimmed, then "1"-"128" or a bank letter A-H (any case) with 1-16
// ("A01", "a1", "H16"); returns 0-127.
std::optional<std::size_t> parse_pattern_id(std::string_view text);

// A key word of the --do script: "t1"-"t16", the page words in any ASCII case, and
// the fixed lower-case words of the other keys.
std::optional<CliKey> parse_key_name(std::string_view word);

// The list elements of a value cut at every ",", empty pieces included.
std::vector<std::string_view> split_list(std::string_view value);

// Lists of --tracks, --only-trigs and --mute (tracks 1-16 as 0-15), --chain
// (pattern ids), --menu (unsigned machine words) and --euc (signed 32-bit numbers).
// One bad element fails the list.
std::optional<std::vector<std::size_t>> parse_track_list(std::string_view value);
std::optional<std::vector<std::size_t>> parse_pattern_list(std::string_view value);
std::optional<std::vector<std::size_t>> parse_row_list(std::string_view value);
std::optional<std::vector<std::int32_t>> parse_int_list(std::string_view value);

// One item of a --do script, already trimmed and not empty: "wait", "wait:N", a knob
// turn "D+1" / "L-2", "+key" (press), "-key" (release) or "key" (tap).
std::optional<DoAction> parse_do_item(std::string_view item);

}  // namespace quill
