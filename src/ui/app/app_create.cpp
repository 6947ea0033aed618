// Start-up: the App the window framework gets once its window exists.
#include <memory>
#include <utility>

#include "factory/refs/sample_cache.hpp"
#include "model/project_files.hpp"
#include "sample/referenced_samples.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "ui/app/app.hpp"

namespace quill {

namespace {

// The engine, started on the demo project: the output opens beside the
// interface (audio_start.cpp), at once when the host answers at once.
void start_engine(App& app) {
    app.start_output_opening(true, false);
    app.project = Project::demo();
}

void read_stored_flags(App& app) {
    TOOLTIPS_ON = true;
    app.mouse_focus = true;
    if (!app.storage) return;
    TOOLTIPS_ON = storage_bool(*app.storage, "tooltips").value_or(true);
    app.mouse_focus = storage_bool(*app.storage, "mouse_focus").value_or(true);
}

void choose_project(App& app, const CliOptions& options) {
    if (options.demo) {
        app.set_project(Project::demo());
        app.set_status_message("Press PLAY (Space) to hear the demo beat");
    } else {
        app.set_project(build_demo_song(options.demo_song.value_or(DEFAULT_DEMO_SONG)));
        app.select_song(0);
        app.set_status_message("Press PLAY (Space) to hear the demo song");
    }
    const std::optional<std::string> demo_message = app.status_message;
    if (app.storage && !options.stage && !options.empty && !options.demo && !options.demo_song)
        app.restore_session();
    app.report_unread_storage();
    if (!options.empty && !options.stage) return;
    // With both, the empty project wins.
    app.set_project(options.empty ? Project::create() : build_series_project(*options.stage));
    app.project_path.reset();
    // Neither start has the demo song to hear.
    if (app.status_message == demo_message) app.status_message.reset();
}

void apply_command_line_edits(App& app, const CliOptions& options) {
    if (options.pattern) app.project.switch_pattern(*options.pattern);
    app.project.apply_cli_edits(options);
    if (!options.samp.empty()) {
        Project copy = app.project;
        app.set_project(std::move(copy));  // loads the new samples
        app.project_path.reset();
    }
}

// The saved copy of every pattern: the project's, or its file's when it has one.
void take_saved_patterns(App& app) {
    app.mark_patterns_saved();
    if (!app.project_path) return;
    Result<Project> file = load_project_file(*app.project_path);
    if (!file) return;
    Project& p = *file;
    app.saved_project = p;
    if (p.current < p.patterns.size()) p.patterns.set(p.current, p.working_pattern());
    app.saved_patterns = std::move(p.patterns);
}

}  // namespace

std::unique_ptr<App> App::create(AppContext context, const CliOptions& options) {
    auto app = std::make_unique<App>();
    app->ui_context = std::move(context.repaint);
    app->storage = std::move(context.storage);
    app->dialogs = std::move(context.dialogs);
    app->clock = context.clock ? std::move(context.clock) : std::make_shared<SystemClock>();
    app->window = std::move(context.window);
    app->view = std::move(context.view);
    app->sample_loader = context.samples ? std::move(context.samples)
                                         : std::make_shared<DecodingSampleLoader>(load_sample_cached);
    app->audio_host = context.audio_host;
    app->midi_layer = context.midi_layer;

    start_engine(*app);
    app->keymap = Keymap::load();
    app->settings_menu = SettingsMenu::create();
    read_stored_flags(*app);
    aspect_setting = DEFAULT_ASPECT_SETTING;
    // Known before the project choice: a screenshot run never writes the
    // stored session anywhere.
    if (options.screenshot) {
        app->screenshot_state.emplace();
        app->screenshot_state->name = *options.screenshot;
        app->screenshot_state->args = context.argument_text;
    }

    choose_project(*app, options);
    apply_command_line_edits(*app, options);
    app->start_midi_out();
    if (options.screenshot) app->project_path.reset();  // nothing refers to the user's file
    take_saved_patterns(*app);
    app->apply_settings();

    app->apply_panel_options(options);
    // The slot list's first opening finds the summaries read.
    app->slot_reading.start();
    app->dirty = true;
    return app;
}

SettingsMenu SettingsMenu::create() {
    SettingsMenu menu;
    menu.settings = Settings::load();
    return menu;
}

}  // namespace quill
