#include "model/folders.hpp"

#include <cstdio>
#include <cstdlib>

namespace quill {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<fs::path> data_home_dir() {
    // APPDATA is taken as it is, even when empty.
    if (auto appdata = env("APPDATA")) return fs::path(*appdata);
    // The base directory rules of XDG: an empty or relative value is ignored.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg);
    if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home) / ".local" / "share";
    return std::nullopt;
}

fs::path settings_dir() {
    if (auto home = data_home_dir()) return *home / "Quillbeat";
    return fs::path(".") / "Quillbeat";
}

// recorded_dir is the base of the +Rivur paths: the root is its parent.
fs::path recorded_dir() { return settings_dir() / "drive" / "recorded"; }

fs::path drive_root() { return recorded_dir().parent_path(); }

fs::path projects_dir() {
    // Used unchanged when set; an empty value names the working folder.
    if (auto dir = env("QUILL_PROJECTS_DIR")) return fs::path(*dir);
    return drive_root() / "projects";
}

fs::path presets_dir() { return drive_root() / PRESETS_FOLDER; }

fs::path kits_dir() { return drive_root() / KITS_FOLDER; }

// settings.json lies in the data folder beside keymap.json, not in the +Rivur.
fs::path settings_path() { return drive_root().parent_path() / "settings.json"; }

std::string next_recording_name(const fs::path& folder) {
    for (int n = 1; n <= 999; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "REC%03d", n);
        std::error_code ec;
        if (!fs::exists(folder / (std::string(name) + ".wav"), ec)) return name;
    }
    return "REC";
}

}  // namespace quill
