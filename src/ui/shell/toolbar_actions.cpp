// What the toolbar's buttons and switches do.
#include <algorithm>
#include <memory>
#include <variant>

#include <fmt/format.h>

#include "help/help_folder.hpp"
#include "model/folders.hpp"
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
    Result<HelpOpening> opened = open_help_page();
    if (!opened) {
        app.set_status_message(opened.error());
        return;
    }
    app.set_status_message("The help opens in your web browser");
    // An opener that finds no browser ends soon with a failure; one that ran a
    // browser may run as long as the browser does.
    app.help_opener = [opening = std::move(*opened), until = app.clock_now() + HelpOpening::FAILURE_WINDOW,
                       &app]() -> App::OpenerState {
        if (std::optional<std::string> failure = opening.failure()) return {true, std::move(*failure)};
        return {opening.opener.exit_code().has_value() || app.clock_now() > until, {}};
    };
}

namespace {

// Replaces the project at once, or asks first when it holds unsaved work.
void replace_or_ask(App& app, App::Replacement with) {
    if (!app.has_unsaved_changes()) return install_replacement(app, with);
    app.replace_dialog = std::move(with);
    app.map_target.reset();
}

}  // namespace

void toolbar_new_demo(App& app) { replace_or_ask(app, {App::ReplaceWith::DemoSong, {}}); }

void toolbar_empty(App& app) { replace_or_ask(app, {App::ReplaceWith::Empty, {}}); }

void install_replacement(App& app, App::Replacement with) {
    switch (with.with) {
    case App::ReplaceWith::Empty: return install_empty_project(app);
    case App::ReplaceWith::DemoSong: return install_demo_song(app);
    case App::ReplaceWith::File:
        app.replace_dialog.reset();
        return open_project_file(app, with.file);
    }
}

void install_demo_song(App& app) {
    app.replace_dialog.reset();
    app.send_command(cmd::StopPlayback{});
    app.set_project(build_demo_song(DEFAULT_DEMO_SONG));
    app.select_song(0);
    app.project_path.reset();
    app.set_status_message("The demo song is loaded. Press PLAY (Space) to hear it");
}

void install_empty_project(App& app) {
    app.replace_dialog.reset();
    app.send_command(cmd::StopPlayback{});
    app.set_project(Project::create());
    app.sample_buffers.clear();
    app.project_path.reset();
    app.dirty = true;
}

void toolbar_open(App& app) {
    FileDialogRequest request;
    request.title = "Open a project";
    request.filters = {FileFilter{"Quillbeat project", {"json"}}};
    request.folder = projects_dir();
    app.ask_for_files(request, [](App& a, std::vector<std::filesystem::path> chosen) {
        replace_or_ask(a, {App::ReplaceWith::File, std::move(chosen.front())});
    });
}

void open_project_file(App& app, const std::filesystem::path& path) {
    // Read beside the interface (a project file may be hundreds of
    // megabytes); installed in the frame that takes it over.
    App::FileFailure failed = App::status_failure("Open failed: ");
    app.start_file_work(
        [path, failed]() -> App::FileFinish {
            auto project = std::make_shared<Result<Project>>(or_out_of_memory("", [&]() -> Result<Project> {
                Result<std::string> text = read_text_file(path);
                if (!text) return Error{text.error()};
                return Project::from_json(*text);
            }));
            if (!*project) return failed(project->error());
            return [path, project](App& app) {
                if (!app.finish_on_own_project()) return;  // another project opened meanwhile stays
                const std::size_t missing = app.set_project(std::move(**project));
                app.project_path = path;
                if (missing > 0) app.set_status_message(fmt::format("Opened, but {} sample file(s) are missing", missing));
                else app.set_status_message("Opened " + path.string());
            };
        },
        failed);
}

void toolbar_load_samples(App& app) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::OpenMany;
    request.title = "Load samples (the first one goes to the active track)";
    request.filters = {FileFilter{"Audio", {"wav", "aif", "aiff", "flac", "mp3", "ogg"}}};
    request.folder = drive_root();
    app.ask_for_files(request, [](App& a, std::vector<std::filesystem::path> chosen) { load_sample_files(a, chosen); });
}

namespace {

// Puts the decoded files into slots, in the order chosen, and the first one on
// the active track; the frame that takes the decoding over does this.
void place_samples(App& app, const std::vector<std::filesystem::path>& paths, std::vector<SampleFileResult>& decoded) {
    std::vector<std::string> errors;
    std::optional<std::uint64_t> first;
    for (std::size_t i = 0; i < paths.size() && i < decoded.size(); ++i) {
        const std::string text = paths[i].string();
        if (const std::string* error = std::get_if<std::string>(&decoded[i])) {
            errors.push_back(text + ": " + *error);
            continue;
        }
        const std::optional<std::uint64_t> slot = slot_for_path(app.project, text);
        if (!slot) {
            errors.push_back(fmt::format("the {} sample slots are full", MAX_SAMPLE_SLOT));
            continue;
        }
        SampleData& data = std::get<SampleData>(decoded[i]);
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

}  // namespace

void load_sample_files(App& app, const std::vector<std::filesystem::path>& paths) {
    // Decoded beside the interface (a file may decode to an hour of sound):
    // the frames go on, and the input that comes meanwhile acts after the
    // samples are in their slots.
    auto decoded = std::make_shared<std::vector<SampleFileResult>>();
    auto place = [paths, decoded]() -> App::FileFinish {
        return [paths, decoded](App& a) {
            if (a.finish_on_own_project()) place_samples(a, paths, *decoded);  // another project opened meanwhile stays
        };
    };
    app.start_file_work(
        [paths, decoded, place, loader = app.sample_loader, rate = app.sample_rate]() -> App::FileFinish {
            for (const std::filesystem::path& path : paths)
                decoded->push_back(loader ? loader->load_file(path.string(), rate)
                                          : SampleFileResult(std::string("no sample loader")));
            return place();
        },
        // The files decoded before the error go into their slots; the error
        // is that of the file it came with and of those not decoded yet.
        [paths, decoded, place](const std::string& error) -> App::FileFinish {
            while (decoded->size() < paths.size()) decoded->push_back(SampleFileResult(error));
            return place();
        });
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
