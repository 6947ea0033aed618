// Where the program's fonts are looked for. The three files of the font table are
// taken from $WINDIR/Fonts when WINDIR is set, else from the system font folders
// (/usr/share/fonts, /usr/local/share/fonts, ~/.local/share/fonts, searched
// through). A file found nowhere is left out: the toolkit's defaults remain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/toolkit/window.hpp"

namespace quill::toolkit {

// The folders searched, in order, for the given environment values (empty for unset).
std::vector<std::filesystem::path> font_folders(std::string_view windir, std::string_view home);

// The first file named `file_name` in the folders (searched through below each),
// or none.
std::optional<std::filesystem::path> find_font_file(const std::vector<std::filesystem::path>& folders,
                                                    std::string_view file_name);

// The font table ("segoe_ui" heads the proportional family, "consolas" the
// monospace family, "consolas_bold" the family "oled"), with the files found in
// the folders of the process's environment; rows whose file is not found are left out.
std::vector<FontFile> program_fonts();
std::vector<FontFile> program_fonts(const std::vector<std::filesystem::path>& folders);

// The largest font file read, far above any font in use (one with the CJK
// scripts takes about 20 MB).
inline constexpr std::uint64_t MAX_FONT_FILE_BYTES = std::uint64_t{64} << 20;

// The bytes of the font file at `path`: only a regular file (a link to one is
// followed) of at most MAX_FONT_FILE_BYTES is read, so that a FIFO or a device
// put in the place of a file found earlier is refused without waiting on it.
// Empty when the file is refused or cannot be read.
std::vector<unsigned char> read_font_file(const std::filesystem::path& path);

}  // namespace quill::toolkit
