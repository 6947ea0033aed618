#include "ui/toolkit_sdl/sdl_window.hpp"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "ui/toolkit_sdl/gl_programs.hpp"
#include "ui/toolkit_sdl/sdl_keys.hpp"
#include "ui/toolkit_sdl/sdl_window_impl.hpp"
#include "ui/toolkit_sdl/x11_answer.hpp"
#include "ui/toolkit_sdl/x11_hints.hpp"
#include "ui/toolkit_sdl/x11_pointer.hpp"
#include "util/num.hpp"
#include "util/own_environment.hpp"

namespace quill::toolkit {

namespace {

// A SIGHUP not yet taken by a window's input. SDL makes SIGINT and SIGTERM a
// close request; this makes SIGHUP one too.
std::atomic<bool> hangup_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

extern "C" void note_hangup(int) { hangup_pending.store(true); }

}  // namespace

void prepare_window_process() {
    // A display server that hangs up while the X library writes to it would end
    // the process with SIGPIPE; ignored, the write fails with EPIPE instead and
    // the opening is tried again (the sound server's sockets gain the same).
    // The programs we start get the default back.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGHUP would end the process at once, without the closing save; one the
    // program was started with ignored (nohup) stays ignored.
    struct sigaction hangup {};
    if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_DFL) {
        hangup.sa_handler = note_hangup;
        sigemptyset(&hangup.sa_mask);
        hangup.sa_flags = SA_RESTART;
        (void)::sigaction(SIGHUP, &hangup, nullptr);
    }
    // Read by Mesa when the first OpenGL context's screen is made.
    // Kept out of the programs the window starts (the file dialog, the
    // browser), which draw with their own OpenGL.
    set_for_this_process("LP_NUM_THREADS", "0");
    // A software OpenGL allocates and frees its vertex and scene memory every
    // frame. With the allocator's own limits the top of the heap can go back
    // to the system and be faulted in again each frame, which costs more than
    // the drawing; freed memory up to this much is kept for the next frame.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
}

namespace {

std::chrono::milliseconds window_open_limit() {
    if (const char* v = std::getenv(WINDOW_OPEN_LIMIT_VARIABLE); v && *v) {
        char* end = nullptr;
        const long ms = std::strtol(v, &end, 10);
        if (*end == '\0' && ms > 0) return std::chrono::milliseconds(ms);
    }
    return WINDOW_OPEN_LIMIT;
}

// Watches one opening of the window from a thread of its own. Each time the
// opening has not come back within its limit, the display is asked over a
// connection of the watch's own (sdl::X11Asker) whether it answers: one that
// does not within DISPLAY_ANSWER_WAIT ends the process, one that answers is
// waited for until the limit passes again (the first time this is said). The
// question goes out DISPLAY_ANSWER_WAIT before the limit passes, so that a
// display that does not answer is said when it passes. Without an X display
// to ask, the process ends when the limit passes.
class OpenWatch {
public:
    OpenWatch()
        : limit_(window_open_limit()), start_(Clock::now()), asker_(sdl::X11Asker::find(std::getenv("DISPLAY"))),
          thread_([this] { watch(); }) {}
    ~OpenWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_one();
        thread_.join();
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

private:
    using Clock = std::chrono::steady_clock;

    void watch() {
        Clock::time_point limit_passes = start_ + limit_;
        bool slow_said = false;
        for (;;) {
            Clock::time_point verdict = limit_passes;
            if (asker_) {
                const Clock::time_point ask_at = std::max(Clock::now(), limit_passes - DISPLAY_ANSWER_WAIT);
                if (wait_until(ask_at)) return;
                verdict = std::max(limit_passes, ask_at + DISPLAY_ANSWER_WAIT);
                const bool answered = asker_->answers(verdict, done_);
                if (done_) return;
                if (answered) {
                    if (wait_until(limit_passes)) return;
                    if (!slow_said) {
                        say_slow(limit_passes);
                        slow_said = true;
                    }
                    limit_passes = std::max(limit_passes, Clock::now()) + limit_;
                    continue;
                }
            } else if (wait_until(limit_passes)) {
                return;
            }
            std::fprintf(stderr, "Error: the display %s does not answer (the window did not open within %s)\n",
                         display_name(), waited_text(limit_passes).c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    // Waits until `t` or the end of the opening; whether the opening ended.
    bool wait_until(Clock::time_point t) {
        std::unique_lock lock(mutex_);
        return done_changed_.wait_until(lock, t, [this] { return done_.load(); });
    }

    void say_slow(Clock::time_point limit_passes) const {
        std::fprintf(stderr, "Warning: the window has not opened within %s; the display %s answers, so the "
                     "start goes on\n",
                     waited_text(limit_passes).c_str(), display_name());
        std::fflush(stderr);
    }

    // The wait up to `limit_passes`, a whole number of limits, as set:
    // "150 ms", "30 s", "5.06 s".
    std::string waited_text(Clock::time_point limit_passes) const {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit_passes - start_).count();
        char text[32];
        if (ms < 1000) std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(ms));
        else std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000.0);
        return text;
    }

    static const char* display_name() {
        const char* display = std::getenv("DISPLAY");
        return display && *display ? display : "(none)";
    }

    const std::chrono::milliseconds limit_;
    const Clock::time_point start_;
    const std::optional<sdl::X11Asker> asker_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<Window>> open_sdl_window(const WindowOptions& options) {
    prepare_window_process();
    OpenWatch watch;
    return sdl::SdlWindow::open(options);
}

namespace sdl {

namespace {

constexpr float POINTS_PER_WHEEL_NOTCH = 50.0f;
// Failed copies of parts of the back buffer, each within this many copies of
// the one before, after which the window keeps its picture in a framebuffer
// object instead.
constexpr int MAX_COPY_FAILURES = 3;
// Requests further away than this count as "a day from now".
constexpr double LONGEST_WAIT_SECONDS = 86400.0;

class SdlWaker final : public RepaintWaker {
public:
    explicit SdlWaker(std::shared_ptr<WakeState> state) : state_(std::move(state)) {}

    void wake() noexcept override {
        // One queued wake-up is enough until the loop has seen it.
        if (state_->pending.exchange(true)) return;
        std::lock_guard lock(state_->mutex);
        if (!state_->alive) return;
        SDL_Event e{};
        e.type = state_->event_type;
        if (SDL_PushEvent(&e) != 1) state_->pending = false;
    }

private:
    std::shared_ptr<WakeState> state_;
};

Modifiers modifiers_of(Uint16 mod) noexcept {
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.command = m.ctrl;
    return m;
}

int button_index(Uint8 sdl_button) noexcept {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

int to_int(float v, int lo) noexcept { return std::max(lo, round_sat<int>(v)); }

void set_imgui_key_map(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
}

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

// --- Opening and closing -----------------------------------------------------

SdlWindow::SdlWindow(const WindowOptions& options) : options_(options), clear_(options.clear_color) {}

Result<std::unique_ptr<Window>> SdlWindow::open(const WindowOptions& options) {
    std::unique_ptr<SdlWindow> w(new SdlWindow(options));
    if (Status s = w->init(); !s) return Error{s.error()};
    return std::unique_ptr<Window>(std::move(w));
}

namespace {

bool set_in_environment(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

// Whether the environment names a display server to connect to.
bool display_named() { return set_in_environment("DISPLAY") || set_in_environment("WAYLAND_DISPLAY"); }

// Whether the Wayland library could find a server: one handed over as a
// socket, one named, or its default one ("wayland-0"), which lies in
// XDG_RUNTIME_DIR. With none named and no XDG_RUNTIME_DIR there is none to
// reach, yet each time SDL asks, the library prints that XDG_RUNTIME_DIR is
// not set; the window's own error already says that no display answered.
bool wayland_reachable() {
    if (set_in_environment("WAYLAND_SOCKET") || set_in_environment("WAYLAND_DISPLAY")) return true;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/';
}

// Leaves the Wayland driver out of SDL's video drivers (in SDL's own order)
// when no Wayland server can be reached; a driver asked for by name
// (SDL_VIDEODRIVER) stays as asked.
void skip_unreachable_wayland() {
    if (set_in_environment("SDL_VIDEODRIVER") || wayland_reachable()) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

Status SdlWindow::start_video() {
    // A display server that hangs up a new connection (one that resets as its
    // last client leaves, or is too busy to take it) is asked again, with
    // growing pauses, until DISPLAY_WAIT has passed.
    const Clock::time_point give_up = Clock::now() + DISPLAY_WAIT;
    std::chrono::milliseconds pause{20};
    for (;;) {
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // a click on the unfocused window acts at once
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");   // a desktop program: the screensaver stays on
        skip_unreachable_wayland();
        std::string failure;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            failure = sdl_error("cannot start the video system");
        } else {
            // Without a display SDL falls back to drivers that show nothing;
            // use them only when asked for by name.
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            const char* asked = SDL_getenv("SDL_VIDEODRIVER");  // the user's, not skip_unreachable_wayland's
            if (!((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))) {
                sdl_started_ = true;
                return {};
            }
            SDL_Quit();
            failure = "no display to open the window on (DISPLAY is not set or cannot be reached)";
        }
        if (!display_named() || Clock::now() + pause > give_up) return Error{std::move(failure)};
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{500});
    }
}

Status SdlWindow::init() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return Error{"a window is already open"};
    if (Status s = start_video(); !s) return s;
    if (options_.display_found) options_.display_found();

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const int x = options_.position ? round_sat<int>(options_.position->x) : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int y = options_.position ? round_sat<int>(options_.position->y) : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, to_int(options_.inner_size.x, 1),
                               to_int(options_.inner_size.y, 1),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Error{sdl_error("cannot open the window")};
    SDL_SetWindowMinimumSize(window_, to_int(options_.min_inner_size.x, 1), to_int(options_.min_inner_size.y, 1));
    if (options_.icon && options_.icon->view().well_formed()) {
        RgbaImage& icon = *options_.icon;
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                               icon.width * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(window_, s);
            SDL_FreeSurface(s);
        }
    }
    if (Status s = create_gl_context(); !s) return s;
    copier_ = SubBufferCopier::find(window_);
    load_framebuffer_functions();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_side_);
    plain_colour_ = std::make_unique<PlainColour>(glsl_version_);
    max_texture_side_ = std::max(max_texture_side_, 64);

    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no widget-memory file
    io.LogFilename = nullptr;
    io.BackendPlatformName = "quill_sdl";
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    set_imgui_key_map(io);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowMinSize = ImVec2(1.0f, 1.0f);
    fonts_ = build_fonts(*io.Fonts, options_.fonts, font_storage_);
    if (!ImGui_ImplOpenGL3_Init(glsl_version_)) return Error{"cannot set up the OpenGL renderer"};
    gl_backend_ = true;

    wake_ = std::make_shared<WakeState>();
    wake_->event_type = SDL_RegisterEvents(1);
    if (wake_->event_type == static_cast<Uint32>(-1)) return Error{sdl_error("cannot register the wake-up event")};

    ui_ = std::make_unique<ImguiUi>(
        fonts_, RepaintSink{[this] { request_repaint(); }, [this](double s) { request_repaint_after(s); }},
        max_texture_side_);
    focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    start_ = last_frame_ = Clock::now();
    repaint_at_ = start_;
    SDL_StopTextInput();
    return {};
}

Status SdlWindow::create_gl_context() {
    struct Version {
        int major, minor, profile;
        const char* glsl;
    };
    static constexpr Version VERSIONS[] = {
        {3, 2, SDL_GL_CONTEXT_PROFILE_CORE, "#version 150"},
        {3, 0, 0, "#version 130"},
    };
    for (const Version& v : VERSIONS) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, v.profile);
        gl_ = SDL_GL_CreateContext(window_);
        if (gl_) {
            glsl_version_ = v.glsl;
            break;
        }
    }
    if (!gl_) return Error{sdl_error("cannot create an OpenGL 3 context")};
    if (SDL_GL_MakeCurrent(window_, gl_) != 0) return Error{sdl_error("cannot use the OpenGL context")};
    SDL_GL_SetSwapInterval(1);  // where the display has a vertical sync; ignored elsewhere
    return {};
}

SdlWindow::~SdlWindow() {
    if (wake_) {
        std::lock_guard lock(wake_->mutex);
        wake_->alive = false;
    }
    ui_.reset();
    copier_.reset();  // gives back the X error handler while SDL's display is open
    if (fb_ && target_) fb_->del(1, &target_);
    if (target_texture_) glDeleteTextures(1, &target_texture_);
    if (fb_ && tile_atlas_) fb_->del(1, &tile_atlas_);
    if (tile_atlas_texture_) glDeleteTextures(1, &tile_atlas_texture_);
    if (fb_ && tile_source_) fb_->del(1, &tile_source_);
    if (tile_source_texture_) glDeleteTextures(1, &tile_source_texture_);
    if (white_texture_) glDeleteTextures(1, &white_texture_);
    texel_copier_.reset();
    plain_colour_.reset();
    if (imgui_) {
        ImGui::SetCurrentContext(imgui_);
        if (gl_backend_) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(imgui_);
    }
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

std::shared_ptr<RepaintWaker> SdlWindow::waker() { return std::make_shared<SdlWaker>(wake_); }

// --- Input -------------------------------------------------------------------

void SdlWindow::collect(const SDL_Event& e) {
    ImGuiIO& io = ImGui::GetIO();
    input_waiting_ = true;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent k;
        k.logical = logical_key_name(e.key.keysym.sym);
        k.physical = physical_key_name(e.key.keysym.scancode);
        k.pressed = e.type == SDL_KEYDOWN;
        k.repeat = k.pressed && e.key.repeat != 0;
        k.modifiers = modifiers_of(e.key.keysym.mod);
        next_.keys.push_back(k);
        modifiers_ = k.modifiers;
        const int code = e.key.keysym.scancode;
        if (code >= 0 && code < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[code] = k.pressed;
        break;
    }
    case SDL_MOUSEMOTION: {
        const Vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        if (pointer_) next_.pointer.delta = next_.pointer.delta + (p - *pointer_);
        pointer_ = p;
        // The main-window procedure: mouse focus. SDL's button state knows only
        // presses made inside this window; before a raise the X server is asked
        // for the buttons held, so that a drag begun in another program that
        // crosses the window does not take the keyboard.
        PointerMotion m{e.motion.state != 0, e.motion.x, e.motion.y};
        const FocusState f{mouse_focus_, (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0, focused_};
        if (should_raise_on_motion(m, last_motion_, f)) {
            m.button_held = buttons_held_on_display(window_).value_or(false);
            if (should_raise_on_motion(m, last_motion_, f)) raise_and_focus();
        }
        last_motion_ = m;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        pointer_ = Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        const int i = button_index(e.button.button);
        if (i < 0) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const auto idx = static_cast<std::size_t>(i);
        buttons_[idx] = down;
        if (down) {
            next_.pointer.pressed[idx] = true;
            latched_[idx] = true;
        } else {
            next_.pointer.released[idx] = true;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        float dx = e.wheel.preciseX;
        float dy = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        next_.pointer.scroll = next_.pointer.scroll + Vec2{dx, dy} * POINTS_PER_WHEEL_NOTCH;
        io.MouseWheel += dy;
        io.MouseWheelH += dx;
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            next_.focus_changed = true;
            io.AddFocusEvent(focused_);
            if (!focused_) modifiers_ = {};
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer_.reset();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            close_requested_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            must_draw_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        close_requested_ = true;
        break;
    default:
        if (e.type == wake_->event_type) wake_->pending = false;
        break;
    }
}

void SdlWindow::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) collect(e);
    if (hangup_pending.exchange(false)) close_requested_ = true;
    if (copier_ && copier_->take_failure()) {
        // The window shows a part of the picture: draw and show it whole, and
        // where copies keep failing, keep the picture in a framebuffer object.
        copy_failures_ = copies_since_failure_ <= MAX_COPY_FAILURES ? copy_failures_ + 1 : 1;
        copies_since_failure_ = 0;
        if (copy_failures_ >= MAX_COPY_FAILURES) use_framebuffer_object();
        back_width_ = back_height_ = 0;
        refresh_buffers_ = true;
        must_draw_ = true;
        input_waiting_ = true;
    }
}

// --- Frame loop --------------------------------------------------------------

void SdlWindow::request_repaint() {
    const auto now = Clock::now();
    if (!repaint_at_ || now < *repaint_at_) repaint_at_ = now;
}

void SdlWindow::request_repaint_after(double seconds) {
    if (!(seconds > 0.0)) {  // NaN and negatives: at once
        request_repaint();
        return;
    }
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::min(seconds, LONGEST_WAIT_SECONDS)));
    const auto at = Clock::now() + delay;
    if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
}

void SdlWindow::wait_for_frame() {
    pump();
    const auto min_gap = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::clamp(options_.min_frame_interval, 0.0, 1.0)));
    for (;;) {
        const auto now = Clock::now();
        std::optional<Clock::time_point> due;
        if (close_requested_) return;
        if (input_waiting_) due = now;
        if (repaint_at_ && (!due || *repaint_at_ < *due)) due = repaint_at_;
        SDL_Event e;
        if (due) {
            due = std::max(*due, last_frame_ + min_gap);
            if (now >= *due) return;
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
            if (SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<long long>(ms, 1, 1000 * 1000)))) collect(e);
        } else if (SDL_WaitEvent(&e)) {
            collect(e);
        }
        pump();
    }
}

Ui& SdlWindow::begin_frame() {
    pump();
    const auto now = Clock::now();
    InputFrame f = std::move(next_);
    next_ = InputFrame{};
    f.time = std::chrono::duration<double>(now - start_).count();
    f.dt = static_cast<float>(std::chrono::duration<double>(now - last_frame_).count());
    last_frame_ = now;
    repaint_at_.reset();
    input_waiting_ = false;

    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    frame_width_ = dw;
    frame_height_ = dh;
    const float ppp = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    f.modifiers = modifiers_;
    f.focused = focused_;
    f.pointer.position = pointer_;
    f.pointer.down = buttons_;
    f.close_requested = close_requested_;
    f.screen_size = {static_cast<float>(w), static_cast<float>(h)};
    f.pixels_per_point = ppp > 0.0f ? ppp : 1.0f;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(f.screen_size.x, f.screen_size.y);
    io.DisplayFramebufferScale = ImVec2(f.pixels_per_point, f.pixels_per_point);
    io.DeltaTime = std::max(f.dt, 1e-5f);
    io.MousePos = pointer_ ? ImVec2(pointer_->x, pointer_->y) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t i = 0; i < 3; ++i) io.MouseDown[i] = buttons_[i] || latched_[i];
    latched_ = {};
    io.KeyShift = modifiers_.shift;
    io.KeyCtrl = modifiers_.ctrl;
    io.KeyAlt = modifiers_.alt;
    io.KeySuper = false;

    ImGui_ImplOpenGL3_NewFrame();
    prepare_textures();
    ImGui::NewFrame();
    ui_->begin(std::move(f));
    in_frame_ = true;
    return *ui_;
}

// The one-texel white texture, and the font atlas stored as B, G, R, A: the
// order a software OpenGL keeps the window's pixels in, which it samples for
// less than the other. The texels are the same.
void SdlWindow::prepare_textures() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (white_texture_ != 0 && atlas.TexID == atlas_texture_) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (white_texture_ == 0) {
        const unsigned char white[4] = {255, 255, 255, 255};
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
        white_texture_ = t;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    if (atlas.TexID && pixels && w > 0 && h > 0) {
        std::vector<unsigned char> bgra(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
        for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(atlas.TexID)));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    }
    atlas_texture_ = atlas.TexID;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void SdlWindow::load_framebuffer_functions() {
    auto f = std::make_unique<FramebufferFunctions>();
    if (f->load()) fb_ = std::move(f);
}

// A texture of width x height, nearest sampled, asked for as B, G, R, A, and a
// framebuffer object drawing into it; `rebind` is bound afterwards. False, with
// neither kept, where the framebuffer is not complete.
bool SdlWindow::make_texture_framebuffer(int width, int height, unsigned int rebind, unsigned int& framebuffer,
                                         unsigned int& texture) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    sample_nearest();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    fb_->gen(1, &framebuffer);
    fb_->bind(GL_FRAMEBUFFER, framebuffer);
    fb_->texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ok = fb_->status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    fb_->bind(GL_FRAMEBUFFER, rebind);
    if (!ok) {
        fb_->del(1, &framebuffer);
        glDeleteTextures(1, &texture);
        framebuffer = texture = 0;
    }
    return ok;
}

// The framebuffer object of the drawable's size, made or remade as needed.
// False when there is none (the frame is then drawn into the window).
bool SdlWindow::ensure_target(int width, int height) {
    if (!fb_) return false;
    if (target_ && width == target_width_ && height == target_height_) return true;
    if (target_) fb_->del(1, &target_);
    if (target_texture_) glDeleteTextures(1, &target_texture_);
    target_ = target_texture_ = 0;
    damage_.invalidate();
    if (!make_texture_framebuffer(width, height, 0, target_, target_texture_)) {
        fb_.reset();  // draw into the window from now on
        return false;
    }
    target_width_ = width;
    target_height_ = height;
    return true;
}

namespace {

template <typename T>
void append_bytes(std::vector<unsigned char>& out, const T* data, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

// Everything that decides the picture of a frame, as bytes: the drawable's size,
// the clear colour, the texture changes and the draw lists. Comparing them
// costs less than finding the changed tiles, and most frames change nothing.
void describe_frame(std::vector<unsigned char>& out, const ImDrawData& d, int width, int height, Color clear,
                    std::uint64_t texture_changes) {
    out.clear();
    const int size[2] = {width, height};
    append_bytes(out, size, 2);
    append_bytes(out, &clear, 1);
    append_bytes(out, &texture_changes, 1);
    for (int i = 0; i < d.CmdListsCount; ++i) {
        const ImDrawList& list = *d.CmdLists[i];
        append_bytes(out, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size));
        append_bytes(out, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            append_bytes(out, &cmd.ClipRect, 1);
            append_bytes(out, &cmd.TextureId, 1);
            const unsigned int counts[3] = {cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount};
            append_bytes(out, counts, 3);
        }
    }
}

}  // namespace

void SdlWindow::end_frame() {
    if (!in_frame_) return;
    ui_->end();
    ImGui::Render();
    in_frame_ = false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    misfit_ = dw != frame_width_ || dh != frame_height_;
    if (misfit_) {
        // The window took another size during the frame (a size command given
        // in it): the frame is laid out for the size it had before. Drawn at
        // the new size it would land off its place, and tiles counted as drawn
        // would stay blank. It is left out; the next frame, at once, draws the
        // new size whole.
        skipped_ = true;
        must_draw_ = true;
        drawn_.clear();
        damage_.invalidate();
        request_repaint();
        return;
    }
    // A frame that would draw the picture on the screen again is left out, and
    // of the others only what changed is drawn: with a software OpenGL, drawing
    // pixels is what a frame costs.
    describe_frame(drawing_, *ImGui::GetDrawData(), dw, dh, clear_, ui_->texture_changes());
    if (!must_draw_ && drawing_ == drawn_) {
        skipped_ = true;
        return;
    }
    drawn_.swap(drawing_);
    const std::uint64_t clear = static_cast<std::uint64_t>(clear_.r) | static_cast<std::uint64_t>(clear_.g) << 8 |
                                static_cast<std::uint64_t>(clear_.b) << 16 | static_cast<std::uint64_t>(clear_.a) << 24;
    std::vector<PixelRect> rects = damage_.update(*ImGui::GetDrawData(), dw, dh, clear,
                                                  [this](ImTextureID t) { return ui_->texture_version(t); });
    skipped_ = rects.empty() && !must_draw_;
    if (skipped_) return;
    render(std::move(rects));
}

void SdlWindow::render(std::vector<PixelRect> rects) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const ImDrawData& data = *ImGui::GetDrawData();
    const bool unit_scale = data.FramebufferScale.x == 1.0f && data.FramebufferScale.y == 1.0f &&
                            data.DisplayPos.x == 0.0f && data.DisplayPos.y == 0.0f;
    const PixelRect whole{0, 0, dw, dh};
    if (copier_) {
        // The back buffer holds the picture of the last drawn frame at its size.
        const bool kept = dw == back_width_ && dh == back_height_;
        if (refresh_buffers_ || (back_width_ != 0 && !kept)) {
            // GLX takes a new size of the window for its buffers after a swap,
            // and this window swaps only here: the back buffer still holds the
            // picture on the screen, which the swap shows again.
            SDL_GL_SwapWindow(window_);
            refresh_buffers_ = false;
        }
        if (!unit_scale || !kept) rects.assign(1, whole);
        if (unit_scale && kept) draw_changed(rects, dw, dh, 0);
        else if (unit_scale) draw_parts(rects, dw, dh);
        else draw_whole(dw, dh);
        back_width_ = dw;
        back_height_ = dh;
        if (must_draw_) to_show_.assign(1, whole);
        else to_show_.assign(rects.begin(), rects.end());
    } else {
        const bool had_target = target_ != 0 && dw == target_width_ && dh == target_height_;
        if (!ensure_target(dw, dh) || !unit_scale || !had_target) rects.assign(1, whole);
        if (!target_) {
            draw_whole(dw, dh);
        } else {
            fb_->bind(GL_FRAMEBUFFER, target_);
            if (unit_scale && had_target) draw_changed(rects, dw, dh, target_);
            else if (unit_scale) draw_parts(rects, dw, dh);
            else draw_whole(dw, dh);
            fb_->bind(GL_READ_FRAMEBUFFER, target_);
            fb_->bind(GL_DRAW_FRAMEBUFFER, 0);
            fb_->blit(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            fb_->bind(GL_FRAMEBUFFER, 0);
        }
    }
    must_draw_ = false;
    skipped_ = false;
}

void SdlWindow::draw_whole(int width, int height) {
    glViewport(0, 0, width, height);
    // The clear colour is premultiplied; the framebuffer shows it over black.
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SdlWindow::use_framebuffer_object() {
    copier_.reset();
    back_width_ = back_height_ = 0;
    to_show_.clear();
    damage_.invalidate();
    must_draw_ = true;
}

namespace {

// The side of the texture of tile pictures: 4096 tiles of 32 pixels.
constexpr int TILE_ATLAS_SIDE = 2048;

std::uint64_t tile_key(std::uint64_t hash, std::uint32_t tile, int width, int height) noexcept {
    std::uint64_t k = hash ^ (static_cast<std::uint64_t>(tile) * 0x9E3779B97F4A7C15ull);
    k = (k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ull;
    k ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
          static_cast<std::uint32_t>(height)) * 0x94D049BB133111EBull;
    return k ^ (k >> 32);
}

}  // namespace

// The texture of tile pictures, its framebuffer object and the copier of
// tiles, made once. False where the OpenGL cannot (then every changed tile is
// drawn). A new
// framebuffer size drops every picture. Like the framebuffer objects, the
// texture is asked for as B, G, R, A, the order a software OpenGL keeps the
// window's pixels in: copies between them then cost it less.
bool SdlWindow::ensure_tile_atlas(int width, int height) {
    if (!fb_ || tile_atlas_failed_) return false;
    if (!tile_atlas_) {
        // Errors left by earlier calls are not this texture's.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) continue;
        const int side = std::min(TILE_ATLAS_SIDE, max_texture_side_) / FrameDamage::TILE * FrameDamage::TILE;
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        const auto rebind = static_cast<unsigned int>(bound);
        bool ok = side >= FrameDamage::TILE &&
                  make_texture_framebuffer(side, side, rebind, tile_atlas_, tile_atlas_texture_);
        if (ok) texel_copier_ = TexelCopier::make(glsl_version_);
        if (ok && (glGetError() != GL_NO_ERROR || !texel_copier_)) {
            texel_copier_.reset();
            fb_->del(1, &tile_atlas_);
            glDeleteTextures(1, &tile_atlas_texture_);
            tile_atlas_ = tile_atlas_texture_ = 0;
            ok = false;
        }
        if (!ok) {
            tile_atlas_failed_ = true;
            return false;
        }
        tile_atlas_side_ = side;
        tile_cache_width_ = 0;
    }
    if (width != tile_cache_width_ || height != tile_cache_height_) {
        const auto per_row = static_cast<std::uint32_t>(tile_atlas_side_ / FrameDamage::TILE);
        tile_cache_.clear(per_row * per_row);
        tile_cache_width_ = width;
        tile_cache_height_ = height;
    }
    return true;
}

// Copies `count` tiles from `texture` (source_width x source_height) into the
// bound framebuffer (width x height) as one draw, each pixel taking its texel
// as it is. `from(i)` and `to(i)` give the i-th tile's rectangle in each, y
// down from the top.
template <typename From, typename To>
void SdlWindow::copy_tiles(std::size_t count, unsigned int texture, int source_width, int source_height, int width,
                           int height, From&& from, To&& to) {
    copies_.clear();
    for (std::size_t i = 0; i < count; ++i) copies_.emplace_back(from(i), to(i));
    texel_copier_->copy(texture, source_width, source_height, width, height, copies_);
}

// A framebuffer object of the drawable's size that the back buffer's drawn
// tiles are copied into, to be read as a texture. False where it cannot be made.
bool SdlWindow::ensure_tile_source(int width, int height) {
    if (tile_source_ && width == tile_source_width_ && height == tile_source_height_) return true;
    if (tile_source_) fb_->del(1, &tile_source_);
    if (tile_source_texture_) glDeleteTextures(1, &tile_source_texture_);
    tile_source_ = tile_source_texture_ = 0;
    if (!make_texture_framebuffer(width, height, 0, tile_source_, tile_source_texture_)) return false;
    tile_source_width_ = width;
    tile_source_height_ = height;
    return true;
}

// The changed tiles of a frame drawn into `target` (bound; 0: the back
// buffer), which holds the last frame's picture: those drawn before are copied
// from their kept pictures, the others drawn and their pictures kept. A tile's
// pixels follow from what its hash covers, so a copy leaves what drawing would.
// The back buffer is not read (each read costs a software OpenGL as much as
// drawing many tiles): its new tiles are drawn into a framebuffer object of
// ours, and kept and copied to it from there.
void SdlWindow::draw_changed(const std::vector<PixelRect>& rects, int width, int height, unsigned int target) {
    const std::vector<std::uint32_t>& changed = damage_.changed_tiles();
    if (changed.empty() || !ensure_tile_atlas(width, height) || changed.size() > tile_cache_.capacity() ||
        (target == 0 && !ensure_tile_source(width, height))) {
        fb_->bind(GL_FRAMEBUFFER, target);
        draw_parts(rects, width, height);
        return;
    }
    hits_.clear();
    misses_.clear();
    for (const std::uint32_t tile : changed) {
        const std::uint64_t key = tile_key(damage_.tile_hash(tile), tile, width, height);
        if (const std::int64_t slot = tile_cache_.find(key); slot >= 0)
            hits_.emplace_back(tile, static_cast<std::uint32_t>(slot));
        else
            misses_.emplace_back(tile, key);
    }
    const int per_row = tile_atlas_side_ / FrameDamage::TILE;
    const auto slot_rect = [&](std::uint32_t s, const PixelRect& tile) {
        const int x = static_cast<int>(s % static_cast<std::uint32_t>(per_row)) * FrameDamage::TILE;
        const int y = static_cast<int>(s / static_cast<std::uint32_t>(per_row)) * FrameDamage::TILE;
        return PixelRect{x, y, x + tile.x1 - tile.x0, y + tile.y1 - tile.y0};
    };
    const int side = tile_atlas_side_;
    if (!misses_.empty()) {
        const unsigned int drawn_into = target != 0 ? target : tile_source_;
        fb_->bind(GL_FRAMEBUFFER, drawn_into);
        if (hits_.empty() && target != 0) {
            draw_parts(rects, width, height);
        } else {
            missed_.assign(damage_.tile_count(), 0);
            for (const auto& m : misses_) missed_[m.first] = 1;
            draw_parts(damage_.rects_of(missed_, FrameDamage::MAX_RECTS), width, height);
        }
        // Every changed tile has a slot (there are no more than the cache
        // holds), and the hits, used last, are not given away.
        for (auto& m : misses_) m.second = tile_cache_.insert(m.second);
        // Kept by blits, which a software OpenGL does as copies of memory
        // (drawing copies costs it a shader run per pixel): tiles side by side
        // that went to slots side by side are one blit.
        glDisable(GL_SCISSOR_TEST);
        fb_->bind(GL_READ_FRAMEBUFFER, drawn_into);
        fb_->bind(GL_DRAW_FRAMEBUFFER, tile_atlas_);
        for (std::size_t i = 0; i < misses_.size();) {
            const PixelRect first = damage_.tile_rect(misses_[i].first);
            const auto first_slot = static_cast<std::uint32_t>(misses_[i].second);
            PixelRect from = first;
            std::size_t end = i + 1;
            for (; end < misses_.size(); ++end) {
                const PixelRect next = damage_.tile_rect(misses_[end].first);
                const auto slot = static_cast<std::uint32_t>(misses_[end].second);
                if (next.y0 != from.y0 || next.x0 != from.x1 || slot != first_slot + (end - i) ||
                    slot / static_cast<std::uint32_t>(per_row) != first_slot / static_cast<std::uint32_t>(per_row))
                    break;
                from.x1 = next.x1;
            }
            PixelRect to = slot_rect(first_slot, first);
            to.x1 = to.x0 + (from.x1 - from.x0);
            // OpenGL's rows count from the bottom.
            fb_->blit(from.x0, height - from.y1, from.x1, height - from.y0, to.x0, side - to.y1, to.x1, side - to.y0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
            i = end;
        }
        if (target == 0) {
            // The new tiles reach the back buffer straight from where they were drawn.
            fb_->bind(GL_DRAW_FRAMEBUFFER, 0);
            for (const PixelRect& r : damage_.rects_of(missed_, FrameDamage::MAX_RECTS))
                fb_->blit(r.x0, height - r.y1, r.x1, height - r.y0, r.x0, height - r.y1, r.x1, height - r.y0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    fb_->bind(GL_FRAMEBUFFER, target);
    if (!hits_.empty()) {
        copy_tiles(
            hits_.size(), tile_atlas_texture_, side, side, width, height,
            [&](std::size_t i) { return slot_rect(hits_[i].second, damage_.tile_rect(hits_[i].first)); },
            [&](std::size_t i) { return damage_.tile_rect(hits_[i].first); });
        copied_tiles_ += hits_.size();
    }
    glViewport(0, 0, width, height);
}

// Each rectangle is cleared and drawn again under a scissor, with the
// triangles that reach into it, in their order: every draw command's clip
// rectangle is narrowed to the scissor box it gives the renderer, cut to the
// rectangle, so that the pixels inside come out as a whole draw leaves them.
// The triangles kept take along only the vertices they use, and runs of plain
// coloured triangles (all corners on the font atlas's white pixel) read a
// one-texel white texture instead, and draw with a program that does not
// sample it at all: the same colour, at a fraction of what filtering the
// atlas costs a software OpenGL for every pixel.
void SdlWindow::draw_parts(const std::vector<PixelRect>& rects, int width, int height) {
    ImDrawData& data = *ImGui::GetDrawData();
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ImVec2 white_uv = atlas.TexUvWhitePixel;
    glViewport(0, 0, width, height);
    // The clear colour is premultiplied; the framebuffer shows it over black.
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    int most_vertices = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) most_vertices = std::max(most_vertices, data.CmdLists[l]->VtxBuffer.Size);
    kept_.resize(static_cast<std::size_t>(std::max(data.CmdListsCount, 0)));
    if (vertex_stamp_.size() < static_cast<std::size_t>(most_vertices)) {
        vertex_stamp_.assign(static_cast<std::size_t>(most_vertices), 0);
        vertex_slot_.resize(static_cast<std::size_t>(most_vertices));
        block_ = 0;
    }
    const auto plain = [&](const ImDrawVert& v) { return v.uv.x == white_uv.x && v.uv.y == white_uv.y; };
    const auto white = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(white_texture_));
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList& list = *data.CmdLists[l];
            PartBuffers& kept = kept_[static_cast<std::size_t>(l)];
            kept.indices.resize(0);
            kept.vertices.resize(0);
            kept.commands.resize(0);
            // Commands that share a vertex offset share a block of kept vertices
            // (indices are 16 bits wide: a block holds at most what ImGui's did).
            unsigned int block_source = ~0u;
            unsigned int block_start = 0;
            // Runs of plain triangles draw with the plain colour program.
            bool plain_run = false;
            const auto set_plain = [&](bool plain) {
                if (plain == plain_run || !plain_colour_) return;
                ImDrawCmd change;
                change.UserCallback = plain ? PlainColour::use : ImDrawCallback_ResetRenderState;
                change.UserCallbackData = plain_colour_.get();
                kept.commands.push_back(change);
                plain_run = plain;
            };
            for (const ImDrawCmd& own : list.CmdBuffer) {
                if (own.UserCallback) {
                    set_plain(false);
                    kept.commands.push_back(own);
                    continue;
                }
                if (own.VtxOffset != block_source) {
                    block_source = own.VtxOffset;
                    block_start = static_cast<unsigned int>(kept.vertices.Size);
                    if (++block_ == 0) {  // the stamps wrapped: none is current
                        std::fill(vertex_stamp_.begin(), vertex_stamp_.end(), 0u);
                        block_ = 1;
                    }
                }
                const PixelRect s = scissor_of(own.ClipRect, data.DisplayPos, data.FramebufferScale, height);
                const PixelRect c{std::max(s.x0, r.x0), std::max(s.y0, r.y0), std::min(s.x1, r.x1),
                                  std::min(s.y1, r.y1)};
                if (c.empty()) continue;
                // Where the rectangle holds the command's whole scissor box,
                // each of its triangles draws there as a whole draw draws it.
                const bool inside = c == s;
                ImDrawCmd cmd = own;
                cmd.ClipRect = ImVec4(static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.x1),
                                      static_cast<float>(c.y1));
                cmd.VtxOffset = block_start;
                cmd.ElemCount = 0;
                const bool on_atlas = own.TextureId == atlas.TexID && white_texture_ != 0;
                const ImDrawIdx* idx = list.IdxBuffer.Data + own.IdxOffset;
                const ImDrawVert* vtx = list.VtxBuffer.Data + own.VtxOffset;
                for (unsigned int i = 0; i + 2 < own.ElemCount; i += 3) {
                    const ImDrawVert &a = vtx[idx[i]], &b = vtx[idx[i + 1]], &d = vtx[idx[i + 2]];
                    if (!inside && !triangle_touches(a.pos, b.pos, d.pos, c)) continue;
                    const ImTextureID texture = on_atlas && plain(a) && plain(b) && plain(d) ? white : own.TextureId;
                    if (cmd.ElemCount > 0 && texture != cmd.TextureId) {
                        kept.commands.push_back(cmd);
                        cmd.ElemCount = 0;
                    }
                    if (cmd.ElemCount == 0) {
                        set_plain(texture == white);
                        cmd.IdxOffset = static_cast<unsigned int>(kept.indices.Size);
                        cmd.TextureId = texture;
                    }
                    for (unsigned int j = i; j < i + 3; ++j) {
                        const std::size_t v = own.VtxOffset + idx[j];
                        if (vertex_stamp_[v] != block_) {
                            vertex_stamp_[v] = block_;
                            vertex_slot_[v] = static_cast<ImDrawIdx>(static_cast<unsigned int>(kept.vertices.Size) -
                                                                     block_start);
                            kept.vertices.push_back(vtx[idx[j]]);
                        }
                        kept.indices.push_back(vertex_slot_[v]);
                    }
                    cmd.ElemCount += 3;
                }
                if (cmd.ElemCount > 0) kept.commands.push_back(cmd);
            }
            set_plain(false);
        }
        swap_parts(data);
        ImGui_ImplOpenGL3_RenderDrawData(&data);
        swap_parts(data);
    }
}

// Swaps the draw lists' buffers with those of the part (and back).
void SdlWindow::swap_parts(ImDrawData& data) {
    for (int l = 0; l < data.CmdListsCount; ++l) {
        ImDrawList& list = *data.CmdLists[l];
        PartBuffers& kept = kept_[static_cast<std::size_t>(l)];
        list.IdxBuffer.swap(kept.indices);
        list.VtxBuffer.swap(kept.vertices);
        list.CmdBuffer.swap(kept.commands);
    }
}

RgbaImage SdlWindow::read_frame() {
    RgbaImage img;
    img.width = frame_width_;  // the size the frame is laid out for
    img.height = frame_height_;
    if (img.width <= 0 || img.height <= 0) return {};
    unsigned int source = 0;  // the framebuffer object read, 0: the back buffer
    unsigned int scratch = 0, scratch_texture = 0;
    if (misfit_) {
        // A frame that no longer fits the window is drawn whole at its own
        // size apart from the window's buffers, which keep what they hold.
        if (fb_ && make_texture_framebuffer(img.width, img.height, 0, scratch, scratch_texture)) {
            fb_->bind(GL_FRAMEBUFFER, scratch);
            source = scratch;
        } else {
            back_width_ = back_height_ = 0;  // the back buffer holds no kept picture from now
        }
        draw_whole(img.width, img.height);
        if (scratch) fb_->bind(GL_FRAMEBUFFER, 0);
    } else {
        const bool from_target = !copier_ && target_ && img.width == target_width_ && img.height == target_height_;
        // Where neither the back buffer nor a framebuffer of our own keeps it,
        // the back buffer holds no picture after a left-out frame.
        const bool kept = copier_ && img.width == back_width_ && img.height == back_height_;
        if (skipped_ && !from_target && !kept) render({PixelRect{0, 0, img.width, img.height}});
        if (from_target) source = target_;
    }
    const auto row = static_cast<std::size_t>(img.width) * 4u;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(img.height));
    if (source) {
        fb_->bind(GL_READ_FRAMEBUFFER, source);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    if (source) fb_->bind(GL_READ_FRAMEBUFFER, 0);
    if (scratch) {
        fb_->del(1, &scratch);
        glDeleteTextures(1, &scratch_texture);
    }
    img.rgba.resize(flipped.size());
    for (int y = 0; y < img.height; ++y)
        std::copy_n(flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(img.height - 1 - y)),
                    row, img.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

void SdlWindow::present() {
    if (copier_) {
        // Never swapped: the back buffer keeps the picture for the next frame.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (!to_show_.empty()) {
            copier_->copy(to_show_, dh);
            ++copies_since_failure_;
        }
        to_show_.clear();
        return;
    }
    if (skipped_) return;  // the window keeps showing the same picture
    SDL_GL_SwapWindow(window_);
}

// --- Window state and commands -------------------------------------------------

WindowState SdlWindow::state() const {
    WindowState s;
    int x = 0, y = 0, w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    s.inner = Rect::from_min_size({fx, fy}, {static_cast<float>(w), static_cast<float>(h)});
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
        s.outer = Rect{{fx - static_cast<float>(left), fy - static_cast<float>(top)},
                       {s.inner.max.x + static_cast<float>(right), s.inner.max.y + static_cast<float>(bottom)}};
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0)
        s.monitor_size = Vec2{static_cast<float>(bounds.w), static_cast<float>(bounds.h)};
    const Uint32 flags = SDL_GetWindowFlags(window_);
    s.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    s.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    s.fullscreen = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    s.focused = focused_;
    s.pixels_per_point = w > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    return s;
}

void SdlWindow::raise_and_focus() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void SdlWindow::set_inner_size(Vec2 size) { SDL_SetWindowSize(window_, to_int(size.x, 1), to_int(size.y, 1)); }

void SdlWindow::set_outer_position(Vec2 top_left) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(window_, round_sat<int>(top_left.x) + left, round_sat<int>(top_left.y) + top);
}

void SdlWindow::leave_maximised() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
}

void SdlWindow::leave_fullscreen() {
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_SetWindowFullscreen(window_, 0);
}

void SdlWindow::set_extra_size(std::int32_t width, std::int32_t height) {
    extra_width_ = width;
    extra_height_ = height;
    update_aspect_hints();
}

void SdlWindow::set_aspect(std::int32_t ten_thousandths) {
    aspect_ = ten_thousandths;
    update_aspect_hints();
}

void SdlWindow::update_aspect_hints() {
    const auto hints = aspect_size_hints(aspect_, extra_width_, extra_height_);
    if (hints_set_ && hints == hints_) return;
    apply_aspect_hints(window_, hints);
    hints_ = hints;
    hints_set_ = true;
}

}  // namespace sdl
}  // namespace quill::toolkit
