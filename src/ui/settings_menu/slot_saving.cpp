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

void App::save_project_to_slot(std::size_t slot, bool set_aside_first) {
    fs::path path = project_slot_path(slot);
    // What is written: the project with its working pattern in its stored
    // slot, unprotected.
    Project written = project;
    if (written.current < written.patterns.size())
        written.patterns.set(written.current, written.working_pattern());
    written.protected_ = false;
    // The stored patterns as they are now, to tell later which of them
    // changed meanwhile.
    PatternList stored_before = project.patterns;
    FileFailure failed = settings_detail::told_and_listed("Save failed: ");
    start_file_work([path = std::move(path), slot, set_aside_first, written = std::move(written),
                     stored_before = std::move(stored_before), failed]() mutable -> FileFinish {
        // A slot that lists as free may hold a file that does not read.
        if (set_aside_first) {
            if (const Status aside = set_aside_unreadable_slot(path); !aside) return failed(aside.error());
        }
        const Status saved = save_project_file(path, written);
        if (!saved) return failed(saved.error());
        return [path = std::move(path), slot, written = std::move(written),
                stored_before = std::move(stored_before)](App& app) {
            // Another project opened meanwhile is not the one saved.
            if (app.finish_on_own_project()) {
                // The project takes the stored patterns written, but for
                // those changed meanwhile.
                PatternList& patterns = app.project.patterns;
                bool unchanged = patterns.size() == stored_before.size();
                for (std::size_t i = 0; unchanged && i < patterns.size(); ++i)
                    unchanged = patterns.shares(i, stored_before);
                const std::size_t c = written.current;
                if (unchanged) patterns = written.patterns;
                else if (patterns.shares(c, stored_before) && c < written.patterns.size())
                    patterns.set(c, written.patterns[c]);
                app.project.protected_ = false;
                app.project_path = path;
                app.saved_patterns = written.patterns;
                app.saved_project = written;
            }
            app.set_status_message_owned(fmt::format("Project saved to slot {:03}", slot + 1));
            settings_detail::refresh_slots(app);
        };
    }, failed);
}

void App::save_song_to_project() {
    if (!project_path) {
        set_status_message("Save the project first (SAVE PROJECT AS)");
        return;
    }
    const std::uint64_t c = project.song;
    std::optional<Song> song;
    if (c < project.songs.size()) song = project.songs[c];
    FileFailure failed = status_failure("Save failed: ");
    start_file_work([path = *project_path, c, song = std::move(song), failed]() -> FileFinish {
        Result<Project> file = load_project_file(path);
        if (!file) return failed(file.error());
        if (!song || c >= file->songs.size()) return {};
        file->songs[c] = *song;
        const Status written = save_project_file(path, *file);
        if (written) return App::status_finish(fmt::format("Song {} saved to the project", c + 1));
        return failed(written.error());
    }, failed);
}

Result<bool> toggle_slot_protection(const fs::path& path, Project project) {
    project.protected_ = !project.protected_;
    const Status written = save_project_file(path, project);
    if (!written) return Error{written.error()};
    return project.protected_;
}

std::vector<SlotSummary> read_slot_list() { return slot_list_of(project_slot_summaries()); }

Status set_aside_unreadable_slot(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return {};
    // A file read or written before is not read again.
    if (project_file_summary(path)) return {};
    const Result<fs::path> aside = set_file_aside(path);
    if (!aside) return Error{aside.error()};
    return {};
}


}  // namespace quill
