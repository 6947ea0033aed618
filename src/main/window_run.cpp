#include "main/window_run.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "audio/audio_rtaudio.hpp"
#include "audio/bounded_audio_host.hpp"
#include "audio/midi/bounded_midi_layer.hpp"
#include "audio/midi/midi_rtmidi.hpp"
#include "cli/parse_command_line.hpp"
#include "png/png.hpp"
#include "ui/app/app.hpp"
#include "session/storage_file.hpp"
#include "ui/session_store/file_storage.hpp"
#include "ui/session_store/instance_lock.hpp"
#include "ui/session_store/session_saver.hpp"
#include "ui/shell/window_shell.hpp"
#include "ui/toolkit/fonts.hpp"
#include "ui/toolkit_sdl/sdl_window.hpp"
#include "util/out_of_memory.hpp"

namespace quill {

extern const unsigned char WINDOW_ICON_PNG[];
extern const std::size_t WINDOW_ICON_PNG_SIZE;

namespace {

constexpr std::string_view WINDOW_KEY = "window";
constexpr float LARGEST_SIDE = 16384.0f;
constexpr float FARTHEST_POSITION = 100000.0f;

std::optional<toolkit::RgbaImage> window_icon() {
    Result<toolkit::RgbaImage> icon = png::decode_png({WINDOW_ICON_PNG, WINDOW_ICON_PNG_SIZE});
    if (!icon) return std::nullopt;  // the window goes without
    return std::move(*icon);
}

toolkit::WindowOptions window_options(const CliOptions& options, const KeyValueStorage& storage) {
    toolkit::WindowOptions o;
    o.title = "Quillbeat";
    const CliSize size = window_inner_size(options);
    o.inner_size = {size.width, size.height};
    o.min_inner_size = {800, 740};
    o.icon = window_icon();
    o.fonts = toolkit::program_fonts();
    o.clear_color = toolkit::Color::premultiplied(8, 8, 8, 180);
    if (!options.screenshot) {
        if (const auto text = storage.get(WINDOW_KEY))
            if (const auto place = read_window_place(*text)) {
                o.position = place->position;
                if (!options.size) o.inner_size = place->size;
            }
    }
    return o;
}

void remember_window(toolkit::Window& window, KeyValueStorage& storage) {
    const toolkit::WindowState s = window.state();
    if (s.minimised || s.maximised || s.fullscreen) return;  // the last ordinary place stays
    storage.set(WINDOW_KEY, window_place_text({s.inner.min, s.inner.size()}));
}

}  // namespace

std::optional<WindowPlace> read_window_place(std::string_view text) {
    std::istringstream in{std::string(text)};
    float x = 0, y = 0, w = 0, h = 0;
    if (!(in >> x >> y >> w >> h)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    const auto usable = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!usable(x, -FARTHEST_POSITION, FARTHEST_POSITION) || !usable(y, -FARTHEST_POSITION, FARTHEST_POSITION) ||
        !usable(w, 800.0f, LARGEST_SIDE) || !usable(h, 740.0f, LARGEST_SIDE))
        return std::nullopt;
    return WindowPlace{{x, y}, {w, h}};
}

std::string window_place_text(const WindowPlace& place) {
    char text[96];
    std::snprintf(text, sizeof text, "%.0f %.0f %.0f %.0f", place.position.x, place.position.y, place.size.x,
                  place.size.y);
    return text;
}

int run_window(const CliOptions& options, std::string argument_text) {
    toolkit::prepare_window_process();  // before the sound server's thread starts
    std::shared_ptr<FileStorage> storage = FileStorage::open();
    // A second program on this data folder reads the session but never
    // writes it (nor the storage file) over the first one's.
    const InstanceLock instance(storage_path().parent_path());
    // Every call into the sound server has a time limit (one that never answers
    // would hold the window for good), and the main output and the MIDI ports
    // open beside the window (App::create only starts them). The server is
    // asked while the window opens, once the display has answered: without a
    // display the program ends with that error alone, before the audio system
    // is looked for (and the ALSA library prints why it has no device).
    auto audio_host = std::make_unique<BoundedAudioHost>([] { return make_rtaudio_host(); });
    BoundedMidiLayer midi_layer(system_midi_layer());
    toolkit::WindowOptions window_settings = window_options(options, *storage);
    window_settings.display_found = [host = audio_host.get()] { host->prepare(); };
    Result<std::unique_ptr<toolkit::Window>> opened = toolkit::open_sdl_window(window_settings);
    if (!opened) {
        std::fprintf(stderr, "Error: %s\n", opened.error().c_str());
        return 1;
    }
    toolkit::Window& window = **opened;

    auto view = std::make_shared<shell::ShellView>(window);
    auto dialogs = std::make_shared<shell::DesktopFileDialogs>();
    AppContext context;
    context.repaint = std::make_shared<shell::WindowRepaint>(window);
    context.storage = storage;
    context.dialogs = dialogs;
    context.clock = std::make_shared<SystemClock>();
    context.window = view;
    context.view = view;
    context.audio_host = audio_host.get();
    context.midi_layer = &midi_layer;
    context.argument_text = std::move(argument_text);
    std::unique_ptr<App> app = App::create(std::move(context), options);
    view->set_app(app.get());

    if (!instance.held() && !app->screenshot_run()) app->set_status_message(ANOTHER_INSTANCE_MESSAGE);

    SessionSaver saver(*app, SaveWay::Beside);
    while (!window.close_requested() && !view->closing()) {
        window.wait_for_frame();
        if (window.close_requested()) break;
        shell::run_frame(window, *app, *view);
        if (instance.held()) saver.tick(app->clock_now());
    }

    int code = 0;
    if (instance.held()) {
        // The window's place goes into the storage before the closing save
        // writes it; without memory for it the place stored before stays.
        if (!app->screenshot_run() && ran_out_of_memory([&] { remember_window(window, *storage); }))
            std::fprintf(stderr, "Window place not saved: %s\n", OUT_OF_MEMORY);
        const SessionSaver::Closed closed = saver.close();
        if (!closed.saved) {
            std::fprintf(stderr, "%.*s%s\n", static_cast<int>(SESSION_NOT_SAVED.size()), SESSION_NOT_SAVED.data(),
                         closed.saved.error().c_str());
            code = 1;
        } else if (closed.path_left_out) {
            std::fprintf(stderr, "%s\n", closed.path_left_out->c_str());  // saved: the exit code stays 0
        }
    } else {
        // Nothing is saved; the work under way still ends in order.
        (void)app->finish_file_work_now(CLOSE_WAIT);
    }
    app.reset();  // the audio streams and MIDI ports close before the window
    // The window closes last, on the return: with a display that hangs, the
    // one step that waits for it; the session is saved by then.
    return code;
}

}  // namespace quill
