// The session in the App: App::save writes it with the two panel flags into
// the storage, App::restore_session brings it back at start-up.
//
// Storage keys: "session" (the Session record in the session notation),
// "tooltips" and "mouse_focus" ("true" or "false"), and "session_unrestored",
// which keeps the text of a session that does not read, or that could be
// neither restored nor copied into a project slot, so that the next save does
// not lose it. Nothing reads that key.
#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "factory/refs/factory_refs.hpp"
#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "ui/app/app.hpp"
#include "util/out_of_memory.hpp"
#include "util/rename_no_replace.hpp"

namespace quill {

namespace {

constexpr std::string_view OLD_KIT_NAME = "OLD KIT";
constexpr std::string_view UNRESTORED_KEY = "session_unrestored";

// The first project slot with no file at all; a file that exists, readable or
// not, is never written over.
std::optional<std::size_t> first_free_project_slot() {
    for (std::size_t slot = 0; slot < PROJECT_SLOT_COUNT; ++slot)
        if (project_slot_is_free(slot)) return slot;
    return std::nullopt;
}

}  // namespace

Status App::save(KeyValueStorage& storage) {
    if (screenshot_run()) return {};  // such runs never change what is stored

    // The Session holds its project by value. Rather than copying the whole
    // project, the live one is lent to it for the time of the write, with the
    // working pattern in its slot, and given back as it was, also should the
    // write throw.
    struct Lent {
        App& app;
        Session session;
        PatternList stored;  // the stored patterns as they were
        ~Lent() {
            session.project.patterns = std::move(stored);
            app.project = std::move(session.project);
        }
    };
    bool written = false;
    {
        // Copied before anything is lent (the patterns are shared, not copied).
        std::optional<std::filesystem::path> path = session_path();
        PatternList stored = project.patterns;
        Lent lent{*this, Session{std::move(project), std::move(path), track, page}, std::move(stored)};
        Project& p = lent.session.project;
        if (p.current < p.patterns.size()) p.patterns.set(p.current, p.working_pattern());
        written = static_cast<bool>(write_session(lent.session, session_text));
    }
    if (written) storage.set("session", session_text);  // else it keeps its old text
    store_flags(storage);
    return storage.flush();  // on failure the old file stays whole
}

std::optional<std::filesystem::path> App::session_path() const {
    if (project_path && !session_can_hold_path(*project_path)) return std::nullopt;
    return project_path;
}

void App::store_flags(KeyValueStorage& storage) const {
    storage.set("tooltips", write_flag(TOOLTIPS_ON));
    storage.set("mouse_focus", write_flag(mouse_focus));
}

void App::restore_session() {
    if (!storage) return;
    const std::optional<std::string> text = storage->get("session");
    if (!text) return;
    std::optional<session::ReadResult<Session>> read;
    if (ran_out_of_memory([&] { read = read_session(*text); })) read.reset();
    if (!read || !*read) {
        // The demo song stays; the text is kept for the user.
        if (!screenshot_run()) storage->set(UNRESTORED_KEY, *text);
        set_status_message("Last session not restored: it does not read (its text is kept as session_unrestored)");
        return;
    }
    Session& stored = *read->value;
    // Normalised at once, so that a copy put into a project file is as
    // readable as the session (a non-finite tempo becomes 120).
    stored.project.normalize();
    project.master = stored.project.master;

    if (uses_named_factory_samples(stored.project)) {
        // A project of the earlier, flat factory library: the demo song stays
        // and the project goes into a project file.
        const std::optional<std::size_t> slot = screenshot_run() ? std::nullopt : first_free_project_slot();
        if (slot) {
            Project copy = std::move(stored.project);
            if (copy.name.empty()) copy.name = OLD_KIT_NAME;
            if (save_project_file(project_slot_path(*slot), copy)) {
                set_status_message_owned(fmt::format(
                    "New demo kit: the demo song plays it. Your last session is project {:03} (OLD KIT)", *slot + 1));
                return;
            }
        }
        set_status_message("New demo kit: the demo song plays it");
        if (!screenshot_run()) storage->set(UNRESTORED_KEY, *text);
        return;
    }

    const std::size_t missing = set_project(std::move(stored.project));
    project_path = std::move(stored.path);
    saved_project.reset();  // the work may be in no file; its file, if any, tells at start-up's end
    track = std::min<std::uint64_t>(stored.track, TRACK_COUNT - 1);
    page = stored.page;
    if (missing > 0)
        set_status_message_owned(fmt::format("Restored last session, but {} sample file(s) are missing", missing));
    else
        set_status_message("Restored last session");
}

void App::report_unread_storage() {
    if (screenshot_run()) return;
    // Each file under the name its first replacement moves it to, as things
    // are now.
    const auto kept_as = [](const std::filesystem::path& path) {
        return file_aside_name(path).filename().string();
    };
    std::vector<std::string> told;
    if (const std::optional<std::string> why = storage ? storage->unread() : std::nullopt) {
        if (*why == STORAGE_DAMAGED)
            told.push_back(fmt::format("storage.json was damaged: what could be read is restored, the file is kept as {}",
                                       kept_as(storage_path())));
        else
            told.push_back(fmt::format("storage.json could not be read ({}): it is kept as {}", *why,
                                       kept_as(storage_path())));
    }
    if (Settings::unread())
        told.push_back(fmt::format("settings.json does not read: the defaults are used, and the file will be kept as {}",
                                   kept_as(settings_path())));
    if (Keymap::unread(settings_dir()))
        told.push_back(fmt::format("keymap.json does not read: the default keys are used, and the file will be kept as {}",
                                   kept_as(keymap_path(settings_dir()))));
    if (told.empty()) return;
    std::string text = std::move(told.front());
    for (std::size_t i = 1; i < told.size(); ++i) text += "; " + told[i];
    set_status_message_owned(std::move(text));
}

}  // namespace quill
