// The editing operations of the name buffer and the random name.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

// The grid cell of each character code 33..223; the space's for the others.
constexpr char32_t FIRST_LOOKUP = 33;
constexpr char32_t LAST_LOOKUP = 223;

// Built at compile time, so that name_char_index needs one range test and one table read instead
// of a search through NAME_CHARS.
constexpr std::array<std::uint8_t, LAST_LOOKUP - FIRST_LOOKUP + 1> make_lookup() {
    std::array<std::uint8_t, LAST_LOOKUP - FIRST_LOOKUP + 1> cells{};
    // The space goes in first: a cell left at 0 would turn a character outside the set, such as a
    // lower-case a, into A.
    for (auto& c : cells) c = static_cast<std::uint8_t>(NAME_SPACE_INDEX);
    for (std::size_t i = 0; i < NAME_CHARS.size(); ++i)
        if (NAME_CHARS[i] >= FIRST_LOOKUP && NAME_CHARS[i] <= LAST_LOOKUP)
            cells[NAME_CHARS[i] - FIRST_LOOKUP] = static_cast<std::uint8_t>(i);
    return cells;
}

constexpr auto NAME_CELLS = make_lookup();

constexpr std::string_view CONSONANTS = "BDFGKLMNPRSTVZ";
constexpr std::string_view VOWELS = "AEIOU";

std::uint64_t xorshift(std::uint64_t& x) noexcept {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Puts `c` under the cursor, or appends it at the end of a text shorter
// than the limit.
void put_at_cursor(NameBuffer& b, char32_t c) {
    if (b.cursor < b.chars.size()) b.chars[b.cursor] = c;
    else if (b.chars.size() < NAME_LIMIT) b.chars.push_back(c);
}

}  // namespace

// The range test must precede the subtraction, which would wrap below 33. The space itself is code
// 32 and gets its index, 59, from this test.
std::size_t name_char_index(char32_t c) noexcept {
    if (c < FIRST_LOOKUP || c > LAST_LOOKUP) return NAME_SPACE_INDEX;
    return NAME_CELLS[c - FIRST_LOOKUP];
}

// Division and remainder split the index into the cell: Å has index 26, so row 1, column 11.
void naming_char_cell(NameBuffer& b) {
    const std::size_t i = b.cursor < b.chars.size() ? name_char_index(b.chars[b.cursor]) : NAME_SPACE_INDEX;
    b.grid_row = i / NAME_GRID_COLUMNS;
    b.grid_col = i % NAME_GRID_COLUMNS;
    b.grid_picked = false;
}

void naming_enter_picked(NameBuffer& b) {
    // Without a move on the grid since FUNC went down, its release leaves the text as it was.
    if (!b.grid_picked) return;
    const std::uint64_t row = std::min<std::uint64_t>(b.grid_row, NAME_GRID_ROWS - 1);
    const std::uint64_t col = std::min<std::uint64_t>(b.grid_col, NAME_GRID_COLUMNS - 1);
    put_at_cursor(b, NAME_CHARS[row * NAME_GRID_COLUMNS + col]);
    b.grid_picked = false;
}

void naming_insert_space(NameBuffer& b) {
    if (b.chars.size() >= NAME_LIMIT) return;
    // Inserting beyond the end is undefined, so a cursor past the text counts as its end.
    const std::size_t at = std::min<std::uint64_t>(b.cursor, b.chars.size());
    b.chars.insert(b.chars.begin() + static_cast<std::ptrdiff_t>(at), U' ');
}

void naming_step_char(NameBuffer& b, int step) {
    const std::size_t c = b.cursor < b.chars.size() ? name_char_index(b.chars[b.cursor]) : NAME_SPACE_INDEX;
    const auto n = static_cast<std::int64_t>(NAME_CHARS.size());
    // The remainder of a negative number is negative in C++, hence the second round: from A, step
    // -1 gives -1, then 59, the space. At the end of the text the start is the space, so +1
    // appends A.
    const std::int64_t next = ((static_cast<std::int64_t>(c) + step) % n + n) % n;
    put_at_cursor(b, NAME_CHARS[static_cast<std::size_t>(next)]);
}

std::u32string random_name(std::optional<std::uint64_t> wall_ns) {
    // A state of 0 would stay 0 through xorshift, so a clock reading of 0 seeds with 1. The same
    // seed gives the same name.
    std::uint64_t x = wall_ns ? *wall_ns + 1 : 7;
    const std::uint64_t syllables = 2 + xorshift(x) % 3;
    std::u32string name;
    for (std::uint64_t i = 0; i < syllables; ++i) {
        name.push_back(static_cast<char32_t>(CONSONANTS[xorshift(x) % CONSONANTS.size()]));
        name.push_back(static_cast<char32_t>(VOWELS[xorshift(x) % VOWELS.size()]));
    }
    return name;
}

void open_naming(App& app, NameTarget target, std::string_view text) {
    NameBuffer b;
    for (std::size_t pos = 0; pos < text.size() && b.chars.size() < NAME_LIMIT;) {
        const Utf8Char c = utf8_decode(text, pos);
        b.chars.push_back(c.len == 0 ? UTF8_REPLACEMENT : c.c);
        // A length of 0 marks a bad byte; skipping one byte keeps the loop moving.
        pos += c.len == 0 ? 1 : c.len;
    }
    app.name_buffer = std::move(b);
    app.name_target = std::move(target);
    app.screen = Screen::Naming;
}

}  // namespace quill
