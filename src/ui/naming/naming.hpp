// Name entry: the naming screen, where every name of the device is typed
// with the panel keys. The buffer and the target are App::name_buffer and
// App::name_target (ui/app/menu_state.hpp); App::naming_key routes the keys
// (naming_keys.cpp), App::save_sampled_take names a recorded take
// (sampled_take.cpp).
//
// YES and NO act by the target:
//   SampleName                          App::save_sampled_take / the TRIM screen
//   KitSave, PresetSave, RenameSlot,
//   Search                              App::confirm_name / App::leave_library_naming
//   RenameFile, NewFolder               rename_sample_file, make_sample_folder
//                                       (ui/samples) / the SAMPLES screen
//   Setting                             App::rename_from_settings / App::leave_naming
// Thread: UI, all of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app/menu_state.hpp"

namespace quill {

struct App;

// The characters of name entry in their order, which is also the character
// grid of 4 rows of 15 (index = row × 15 + column); the space is the last.
inline constexpr std::size_t NAME_GRID_ROWS = 4;
inline constexpr std::size_t NAME_GRID_COLUMNS = 15;
inline constexpr std::array<char32_t, NAME_GRID_ROWS * NAME_GRID_COLUMNS> NAME_CHARS{
    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'Å', U'Ä', U'Ö', U'Ü',
    U'ß', U'Æ', U'Ø', U'Ç', U'Ñ', U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9',
    U'~', U'!', U'@', U'#', U'$', U'%', U'^', U'&', U'(', U')', U'_', U'+', U'-', U'=', U' ',
};
inline constexpr std::size_t NAME_SPACE_INDEX = NAME_CHARS.size() - 1;

// The index in NAME_CHARS of a character; the space's for any other.
std::size_t name_char_index(char32_t c) noexcept;

// FUNC pressed: the grid moves to the cell of the character under the cursor
// (the space's at the end of the text or for a character outside the set);
// nothing is picked yet.
void naming_char_cell(NameBuffer& buffer);
// FUNC released: a character picked on the grid replaces the one under the
// cursor, or is appended at the end of a text shorter than 15; the cursor
// stays.
void naming_enter_picked(NameBuffer& buffer);
// FUNC + YES: a space at the cursor while the text is shorter than 15.
void naming_insert_space(NameBuffer& buffer);
// UP (+1) and DOWN (-1): the character under the cursor steps through
// NAME_CHARS, or one is appended at the end of a text shorter than 15.
void naming_step_char(NameBuffer& buffer, int step);

// SETTINGS: a name of 2 to 4 syllables (consonant, vowel) drawn from the wall
// clock in nanoseconds since 1970 (none: before 1970).
std::u32string random_name(std::optional<std::uint64_t> wall_ns);

// Opens the naming screen for a target with the first 15 characters of
// `text` (bytes that are not UTF-8 read as U+FFFD), the cursor and the grid
// at 0.
void open_naming(App& app, NameTarget target, std::string_view text);

}  // namespace quill
