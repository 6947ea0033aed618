/*
 * Turns environment values into search folders, looks there for each table row's file, and returns
 * the rows found with their paths. The bytes are read in a separate later call, so a file may
 * change or vanish in between. File-system errors show up only as a missing row or empty bytes.
 */
#include "ui/toolkit/fonts.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "util/text_file.hpp"

namespace quill::toolkit {

namespace fs = std::filesystem;

std::vector<fs::path> font_folders(std::string_view windir, std::string_view home) {
    if (!windir.empty()) return {fs::path(windir) / "Fonts"};
    std::vector<fs::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
    // An empty home would give a path relative to the working directory.
    if (!home.empty()) out.push_back(fs::path(home) / ".local/share/fonts");
    return out;
}

std::optional<fs::path> find_font_file(const std::vector<fs::path>& folders, std::string_view file_name) {
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path direct = folder / file_name;
        // A file directly in the folder is found without walking the tree.
        if (fs::is_regular_file(direct, ec)) return direct;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) continue;
        for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
            // An error during the walk gives up this folder only; the next is still tried.
            if (ec) break;
            if (it->path().filename() == file_name && it->is_regular_file(ec)) return it->path();
        }
    }
    return std::nullopt;
}

std::vector<FontFile> program_fonts(const std::vector<fs::path>& folders) {
    struct Row {
        const char* name;
        const char* file;
        FontFamily family;
    };
    static constexpr Row TABLE[] = {
        {"segoe_ui", "segoeui.ttf", FontFamily::Proportional},
        {"consolas", "consola.ttf", FontFamily::Monospace},
        {"consolas_bold", "consolab.ttf", FontFamily::Oled},
    };
    std::vector<FontFile> out;
    for (const Row& row : TABLE)
        if (auto path = find_font_file(folders, row.file)) out.push_back({row.name, *path, row.family});
    return out;
}

std::vector<FontFile> program_fonts() {
    const char* windir = std::getenv("WINDIR");
    const char* home = std::getenv("HOME");
    // getenv returns null for an unset variable, and a string_view must not be built from null.
    return program_fonts(font_folders(windir ? windir : "", home ? home : ""));
}

std::vector<unsigned char> read_font_file(const fs::path& path) {
    Result<std::string> bytes = read_binary_file(path, MAX_FONT_FILE_BYTES);
    if (!bytes) return {};
    return {bytes->begin(), bytes->end()};
}

}  // namespace quill::toolkit
