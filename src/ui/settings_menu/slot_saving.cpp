// Writing the open project into a slot, a song into the project's file, the
// write protection of a slot, the slot list, and the sample slots in use.
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "util/rename_no_replace.hpp"
#include "params/param_defs.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

void App::save_project_to_slot(std::size_t slot) {
    const fs::path path = project_slot_path(slot);
    // The project as it is, to put back when the write fails.
    const bool was_protected = project.protected_;
    const PatternList stored_before = project.patterns;
    if (project.current < project.patterns.size()) project.patterns.set(project.current, project.working_pattern());
    project.protected_ = false;

    const Status written = save_project_file(path, project);
    if (written) {
        project_path = path;
        saved_patterns = project.patterns;
        set_status_message_owned(fmt::format("Project saved to slot {:03}", slot + 1));
    } else {
        project.protected_ = was_protected;
        project.patterns = stored_before;
        set_status_message_owned(fmt::format("Save failed: {}", written.error()));
    }
    settings_detail::refresh_slots(*this);
}

void App::save_song_to_project() {
    if (!project_path) {
        set_status_message("Save the project first (SAVE PROJECT AS)");
        return;
    }
    const std::uint64_t c = project.song;
    Result<Project> file = load_project_file(*project_path);
    if (!file) {
        set_status_message_owned(fmt::format("Save failed: {}", file.error()));
        return;
    }
    if (c >= project.songs.size() || c >= file->songs.size()) return;
    file->songs[c] = project.songs[c];
    const Status written = save_project_file(*project_path, *file);
    if (written) set_status_message_owned(fmt::format("Song {} saved to the project", c + 1));
    else set_status_message_owned(fmt::format("Save failed: {}", written.error()));
}

Result<bool> toggle_slot_protection(std::size_t slot, Project project) {
    project.protected_ = !project.protected_;
    const Status written = save_project_file(project_slot_path(slot), project);
    if (!written) return Error{written.error()};
    return project.protected_;
}

std::vector<SlotSummary> read_slot_list() { return slot_list_of(project_slot_summaries()); }

Status set_aside_unreadable_slot(std::size_t slot) {
    const fs::path path = project_slot_path(slot);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return {};
    // A file read or written before is not read again.
    std::vector<std::optional<ProjectSlotSummary>> summary(slot + 1);
    read_project_slot_summaries(summary, slot, slot + 1);
    if (summary[slot]) return {};
    const Result<fs::path> aside = set_file_aside(path);
    if (!aside) return Error{aside.error()};
    return {};
}


}  // namespace quill
