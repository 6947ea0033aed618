// What the toolbar's buttons and switches do.
#include <algorithm>
#include <memory>
#include <variant>

#include <fmt/format.h>

#include "help/help_folder.hpp"
#include "params/counts.hpp"
#include "params/param_ids.hpp"
#include "series/demo_song.hpp"
#include "ui/shell/toolbar.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"

namespace quill::shell {

namespace {

// The slot a sample file goes to: the one already holding its path, else the
// first empty one, else a new one after the last; none when all are in use.
std::optional<std::uint64_t> slot_for_path(const Project& project, const std::string& path) {
    const auto& slots = project.samples;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] && slots[i]->path == path) return i + 1;
    for (std::size_t i = 0; i < slots.size() && i < MAX_SAMPLE_SLOT; ++i)
        if (!slots[i]) return i + 1;
    if (slots.size() < MAX_SAMPLE_SLOT) return slots.size() + 1;
    return std::nullopt;
}

}  // namespace

void toolbar_help(App& app) {
    const Status opened = open_help_page();
    app.set_status_message(opened ? std::string("The help opens in your web browser") : opened.error());
}

void toolbar_new_demo(App& app) {
    app.send_command(cmd::StopPlayback{});
    app.set_project(build_demo_song(DEFAULT_DEMO_SONG));
    app.select_song(0);
    app.project_path.reset();
    app.set_status_message("The demo song is loaded. Press PLAY (Space) to hear it");
}

void toolbar_empty(App& app) {
    app.send_command(cmd::StopPlayback{});
    app.set_project(Project::create());
    app.sample_buffers.clear();
    app.project_path.reset();
    app.dirty = true;
}

void toolbar_open(App& app) {
    if (!app.dialogs) return;
    FileDialogRequest request;
    request.filters = {FileFilter{"Quillbeat project", {"json"}}};
    if (const auto chosen = app.dialogs->open_file(request)) open_project_file(app, *chosen);
}

void open_project_file(App& app, const std::filesystem::path& path) {
    Result<Project> project = or_out_of_memory("", [&]() -> Result<Project> {
        Result<std::string> text = read_text_file(path);
        if (!text) return Error{text.error()};
        return Project::from_json(*text);
    });
    if (!project) {
        app.set_status_message("Open failed: " + project.error());
        return;
    }
    const std::size_t missing = app.set_project(std::move(*project));
    app.project_path = path;
    if (missing > 0) app.set_status_message(fmt::format("Opened, but {} sample file(s) are missing", missing));
    else app.set_status_message("Opened " + path.string());
}

void toolbar_load_samples(App& app) {
    if (!app.dialogs) return;
    FileDialogRequest request;
    request.title = "Load samples (the first one goes to the active track)";
    request.filters = {FileFilter{"Audio", {"wav", "aif", "aiff", "flac", "mp3", "ogg"}}};
    const std::vector<std::filesystem::path> chosen = app.dialogs->open_files(request);
    if (!chosen.empty()) load_sample_files(app, chosen);
}

void load_sample_files(App& app, const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> errors;
    std::optional<std::uint64_t> first;
    for (const std::filesystem::path& path : paths) {
        const std::string text = path.string();
        SampleFileResult decoded = app.sample_loader->load_file(text, app.sample_rate);
        if (const std::string* error = std::get_if<std::string>(&decoded)) {
            errors.push_back(text + ": " + *error);
            continue;
        }
        const std::optional<std::uint64_t> slot = slot_for_path(app.project, text);
        if (!slot) {
            errors.push_back(fmt::format("the {} sample slots are full", MAX_SAMPLE_SLOT));
            continue;
        }
        SampleData& data = std::get<SampleData>(decoded);
        SampleRef ref{data.name, text};
        app.set_pool_sample(*slot, std::move(ref), std::make_shared<const SampleData>(std::move(data)));
        if (!first) first = slot;
    }
    if (first) {
        Track& track = app.project.tracks[std::min<std::size_t>(app.track, TRACK_COUNT - 1)];
        track.machine = Machine::Oneshot;
        app.project.set_track_value(std::min<std::size_t>(app.track, TRACK_COUNT - 1), pid::SAMP,
                                    static_cast<std::int16_t>(*first));
        app.page = Page::Src;
        app.screen = Screen::Main;
        app.dirty = true;
        const auto& ref = app.project.samples[*first - 1];
        app.set_status_message(fmt::format("Sample on track {}: {}", app.track + 1, ref ? ref->name : ""));
    }
    if (!errors.empty()) {
        std::string message;
        for (const std::string& e : errors) message += (message.empty() ? "" : "; ") + e;
        app.set_status_message_owned(std::move(message));
    }
}

void toolbar_map_keys(App& app) {
    app.map_mode = !app.map_mode;
    app.map_target.reset();
}

void toolbar_reset_keys(App& app) {
    app.reset_keys_dialog = true;
    app.map_target.reset();
}

void toolbar_factory_reset(App& app) {
    app.factory_reset_dialog = true;
    app.map_target.reset();
}

void toolbar_toggle_tooltips(App& app) {
    TOOLTIPS_ON = !TOOLTIPS_ON;
    app.set_status_message(TOOLTIPS_ON ? "Tooltips are on" : "Tooltips are off");
}

void toolbar_toggle_focus(App& app) {
    app.mouse_focus = !app.mouse_focus;
    app.set_status_message(app.mouse_focus ? "Mouse focus is on" : "Mouse focus is off");
}

}  // namespace quill::shell
