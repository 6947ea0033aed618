/*
 * Renames one data folder and a set of slot files to their current names, each through
 * rename_or_report, which turns a failure into one line on `err`, so a bad entry does not stop the
 * rest. Both migrations look for the new name first and skip without a message when it is taken.
 */
#include "model/migrate.hpp"

#include "model/folders.hpp"
#include "model/project_slots.hpp"
#include "util/rename_no_replace.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace quill {

namespace fs = std::filesystem;

namespace {


// A failed look-up of any kind counts as nothing there.
bool exists_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void rename_or_report(const fs::path& from, const fs::path& to, std::ostream& err) {
    // An error code that converts to true means failure; success writes nothing.
    if (auto ec = rename_no_replace(from, to)) {
        err << "could not rename " << from.string() << " to " << to.string() << ": " << ec.message() << '\n';
        err.flush();
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_old_slot_file_name(std::string_view name) {
    // The size test runs first, so the three indexed reads stay inside the name. 0012.trellow.json
    // has 17 bytes and fails here.
    return name.size() == 3 + OLD_PROJECT_SUFFIX.size() && name.ends_with(OLD_PROJECT_SUFFIX) &&
           is_digit(name[0]) && is_digit(name[1]) && is_digit(name[2]);
}

void migrate_settings_dir(std::ostream& err) {
    const auto home = data_home_dir();
    if (!home) return;
    const fs::path old_dir = *home / "Trellow";
    const fs::path new_dir = *home / "Quillbeat";
    std::error_code ec;
    // A look-up error on the old folder also reads as no folder and ends the step.
    if (!fs::is_directory(old_dir, ec) || exists_quietly(new_dir)) return;
    rename_or_report(old_dir, new_dir, err);
}

void migrate_old_project_files(std::ostream& err) {
    const fs::path dir = projects_dir();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    // Only the top level, in the order the system lists it. A failed read ends
    // the listing (the iterator then equals the end).
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_old_slot_file_name(name)) continue;
        // Built from the entry's own parent, so the file stays in its folder; 007.trellow.json
        // keeps only 007.
        const fs::path target = it->path().parent_path() / (name.substr(0, 3) + std::string(PROJECT_FILE_SUFFIX));
        if (exists_quietly(target)) continue;
        rename_or_report(it->path(), target, err);
    }
}

}  // namespace quill
