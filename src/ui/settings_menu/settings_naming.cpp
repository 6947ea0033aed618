// Names typed for the SETTINGS and SETUP menus: opening the naming screen, and
// YES and NO there for a `Setting` target.
#include <fmt/format.h>

#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace settings_detail {

// Decodes the name into single characters, so NAME_LIMIT counts characters and not bytes. The
// target records what is being named, for rename_from_settings on YES and leave_naming on NO.
void open_naming(App& app, std::string_view name, SettingKind kind, std::uint64_t index) {
    NameBuffer& buffer = app.name_buffer;
    buffer = NameBuffer{};
    for (std::size_t pos = 0; pos < name.size() && buffer.chars.size() < NAME_LIMIT;) {
        const Utf8Char c = utf8_decode(name, pos);
        buffer.chars.push_back(c.len == 0 ? UTF8_REPLACEMENT : c.c);
        // A byte that does not decode has length 0; stepping over one byte keeps the loop from
        // standing still on it.
        pos += c.len == 0 ? 1 : c.len;
    }
    app.name_target = name_target::Setting{kind, index};
    app.screen = Screen::Naming;
}

}  // namespace settings_detail

namespace {

void rename_slot_file(App& app, std::uint64_t slot, const std::string& name) {
    if (slot >= PROJECT_SLOT_COUNT) return;
    const App::FileFailure failed = settings_detail::told_and_listed("Rename failed: ");
    // The work holds copies only and leaves the App alone; the function it returns is given the
    // App and makes the changes there.
    app.start_file_work([path = project_slot_path(slot), slot, name, failed]() -> App::FileFinish {
        Result<Project> read = load_project_file(path);
        if (!read) return failed(read.error());
        read->name = name;
        if (const Status written = save_project_file(path, *read); !written) return failed(written.error());
        return [slot, name](App& app) {
            // The open project takes the new name too, or its next save would put the old one back
            // into the file.
            if (settings_detail::is_open_project_slot(app, slot) && app.finish_on_own_project()) app.project.name = name;
            app.set_status_message_owned(fmt::format("Renamed to {}", name));
            settings_detail::refresh_slots(app);
        };
    }, failed);
}

}  // namespace

void App::rename_from_settings() {
    const auto* target = std::get_if<name_target::Setting>(&name_target);
    if (!target) return;
    const std::string name = naming_text(name_buffer);
    // An empty name returns before the target or screen changes, so typing can go on.
    if (name.empty()) {
        set_status_message("The name is empty");
        return;
    }
    // A copy, because the next line replaces the value that `target` points into.
    const name_target::Setting taken = *target;
    name_target = name_target::SampleName{};
    const std::uint64_t n = taken.index;
    if (taken.kind == SettingKind::TrackName) {
        if (n < project.tracks.size()) {
            project.tracks[n].name = name;
            dirty = true;
            set_status_message_owned(fmt::format("Track {} renamed to {}", n + 1, name));
        }
        screen = Screen::Setup;
        return;
    }
    screen = Screen::Settings;
    switch (taken.kind) {
    case SettingKind::PatternName:
        project.pname = name;
        dirty = true;
        break;
    case SettingKind::SongName:
        // The current song is the one renamed; the target's index plays no part here.
        if (project.song < project.songs.size()) {
            project.songs[project.song].name = name;
            dirty = true;
        }
        break;
    case SettingKind::ProjectName: {
        // Checked before the name is set, so a slot out of range leaves the project as it was.
        if (n >= PROJECT_SLOT_COUNT) break;
        project.name = name;
        // The slot may list as free and yet hold a file that does not read.
        save_project_to_slot(n, true);
        break;
    }
    // Changes the name inside the slot's file, whether or not that project is open.
    case SettingKind::ProjectSlotName:
        rename_slot_file(*this, n, name);
        break;
    default:
        break;
    }
}

void App::leave_naming() {
    const auto* target = std::get_if<name_target::Setting>(&name_target);
    if (!target) return;
    // Read before the target is replaced, since it decides which menu comes back.
    const bool track_name = target->kind == SettingKind::TrackName;
    name_target = name_target::SampleName{};
    screen = track_name ? Screen::Setup : Screen::Settings;
}

}  // namespace quill
