// Erasing the +Rivur (FORMAT) and measuring it (STORAGE). Links are never
// followed: a link is removed as an entry of its own, and its target stays.
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "factory/refs/factory_refs.hpp"
#include "model/folders.hpp"
#include "model/migrate.hpp"
#include "model/project_slots.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {


bool is_real_folder(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

std::vector<fs::path> entries_of(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    return entries;
}

// Removes one entry: a folder that is not a link with all it holds, anything
// else as a file.
bool remove_entry(const fs::path& entry) {
    std::error_code ec;
    if (is_real_folder(entry)) {
        fs::remove_all(entry, ec);
        return !ec;
    }
    return fs::remove(entry, ec) && !ec;
}

bool same_place(const fs::path& a, const fs::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Only the project slot files of a projects folder that the environment names
// (it may be any folder); sub-folders and other files stay.
std::size_t remove_slot_files(const fs::path& folder) {
    std::size_t removed = 0;
    for (const fs::path& entry : entries_of(folder)) {
        if (is_real_folder(entry)) continue;
        if (!project_slot_of_path(entry) && !is_old_slot_file_name(entry.filename().string())) continue;
        std::error_code ec;
        if (fs::remove(entry, ec) && !ec) ++removed;
    }
    return removed;
}

}  // namespace

std::size_t wipe_folder(const fs::path& folder) {
    if (!is_real_folder(folder)) return 0;
    std::size_t removed = 0;
    for (const fs::path& entry : entries_of(folder))
        if (remove_entry(entry)) ++removed;
    return removed;
}

std::uint64_t folder_size(const fs::path& folder) {
    // Each entry is looked at through its folder's open handle: the kind
    // comes with the listing, and a file's size costs one lookup of its own
    // name instead of a walk along its whole path.
    std::uint64_t total = 0;
    std::vector<fs::path> pending{folder};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        DIR* const dir = ::opendir(current.c_str());
        if (!dir) continue;
        const int fd = ::dirfd(dir);
        for (;;) {
            const dirent* const entry = ::readdir(dir);
            if (!entry) break;  // the end, or a failed read, which ends the listing
            const char* const name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            const unsigned char listed = entry->d_type;
            if (listed == DT_DIR) {
                pending.push_back(current / name);
                continue;
            }
            if (listed != DT_REG && listed != DT_UNKNOWN) continue;  // links and special files
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISDIR(st.st_mode)) pending.push_back(current / name);
                else if (S_ISREG(st.st_mode)) total += static_cast<std::uint64_t>(st.st_size);
            } else if (listed == DT_UNKNOWN && ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
                // The kind cannot be read: the entry counts the size its name gives.
                total += static_cast<std::uint64_t>(st.st_size);
            }
        }
        ::closedir(dir);
    }
    return total;
}

std::size_t format_drive(bool projects_presets_kits, bool samples) {
    const fs::path projects = projects_dir();
    const fs::path presets = presets_dir();
    const fs::path kits = kits_dir();
    std::size_t count = 0;
    if (projects_presets_kits) {
        count += std::getenv("QUILL_PROJECTS_DIR") ? remove_slot_files(projects) : wipe_folder(projects);
        count += wipe_folder(presets);
        count += wipe_folder(kits);
    }
    if (samples) {
        const fs::path factory = factory_dir();
        for (const fs::path& entry : entries_of(drive_root())) {
            if (same_place(entry, projects) || same_place(entry, presets) || same_place(entry, kits) ||
                same_place(entry, factory))
                continue;
            if (is_real_folder(entry)) count += wipe_folder(entry);
            else if (remove_entry(entry)) ++count;
        }
    }
    return count;
}

}  // namespace quill
