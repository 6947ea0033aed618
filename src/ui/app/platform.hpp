// What the App needs of the window around it, as small interfaces: the frame's
// key input, file dialogs, key-value storage, the clock, repaint requests and
// window commands. The window layer implements them over its toolkit; the test
// rig (tests/support/app_rig.hpp) has a double for each. Nothing here includes
// a window library.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quill {

struct App;
class AudioHost;
class MidiPortLayer;
class SampleLoader;

// --- Frame input ---

// The modifier flags of the toolkit: Alt, Ctrl, Shift and the two command
// flags (Mac command, command) that only some platforms set.
struct ModifierStates {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;

    bool operator==(const ModifierStates&) const = default;
};

// One key event of a frame. `key` is the logical key's name and `physical`
// the name of the key at that place on the keyboard, when the toolkit knows
// it; both are names of PC_KEY_NAMES (pc_keys.hpp).
struct KeyEvent {
    std::string key;
    std::optional<std::string> physical;
    bool pressed = true;  // false: released
    bool repeat = false;  // an auto-repeat of a held key
    ModifierStates modifiers;
};

// What the toolkit delivered for one frame, copied under its input lock: the
// key events in order, the modifier states at the end of the frame and
// whether the window has the keyboard focus.
struct FrameInput {
    std::vector<KeyEvent> events;
    ModifierStates modifiers;
    bool focused = true;
};

// --- File dialogs ---

struct FileFilter {
    std::string name;                     // "Quillbeat project"
    std::vector<std::string> extensions;  // without dots: "quillbeat.json", "json"
};

struct FileDialogRequest {
    enum class Kind { Open, OpenMany, Save };
    Kind kind = Kind::Open;
    std::string title;                    // empty: the system's own
    std::vector<FileFilter> filters;
    std::string file_name;                // proposed name (save dialogs)
    std::optional<std::filesystem::path> folder;
};

// A dialog's answer: the chosen path(s), none when the user cancelled, or why
// the dialog could not be shown.
struct FileDialogAnswer {
    std::vector<std::filesystem::path> paths;
    std::optional<std::string> error;     // for the status bar
};

// The system's file dialogs, shown beside the window: the frame polls for
// the answer while the window goes on. One dialog at a time.
// Thread: UI
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual void show(const FileDialogRequest& request) = 0;
    // The shown dialog's answer once the user has chosen or cancelled.
    virtual std::optional<FileDialogAnswer> poll() = 0;
    // Closes the shown dialog without an answer (the program ends), within
    // a short bound.
    virtual void close() = 0;
};

// --- Key-value storage ---

// The window framework's storage, kept between runs under the program's name.
// Values set stay in memory until flush(), which App::save calls after
// setting its keys.
// Thread: UI
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    // Stores a copy of `value`.
    virtual void set(std::string_view key, std::string_view value) = 0;
    // Writes every key to where the storage keeps them between runs; the
    // error's text when that failed (the keys stay in memory, the old copy
    // stays whole). A storage that lives in memory only has nothing to write.
    virtual Status flush() { return {}; }
    // Why the stored keys did not all read at start ("damaged", "not a regular
    // file", ...); nothing when they did. The keys that read are there.
    virtual std::optional<std::string> unread() const { return std::nullopt; }
};

// A boolean as the storage keeps it: "true" or "false" in the session's
// notation (blanks and comments around it allowed); nothing when the key is
// absent or holds anything else.
std::optional<bool> storage_bool(const KeyValueStorage& storage, std::string_view key);
std::string storage_bool_text(bool value);

// --- Clock ---

using SteadyTime = std::chrono::steady_clock::time_point;

// The readings the user interface takes: a monotonic instant for every
// duration, and the wall clock in milliseconds since 1970 (0 before 1970) and
// in nanoseconds since 1970 (wrapped to 64 bits; none before 1970).
// Thread: UI
class Clock {
public:
    virtual ~Clock() = default;
    virtual SteadyTime now() const = 0;
    virtual std::int64_t wall_ms() const = 0;
    virtual std::optional<std::uint64_t> wall_ns() const = 0;
};

// --- Repaint requests ---

// Asks the window for the next frame. request_repaint may be called from any
// thread (the MIDI input callback calls it); the toolkit keeps the earliest
// of the requests made for one frame.
class RepaintRequests {
public:
    virtual ~RepaintRequests() = default;
    // Thread: any
    virtual void request_repaint() = 0;
    // Thread: UI
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
};

// --- Screenshots ---

// One capture of the window in a screenshot run: where the PNG and the log
// line go, and what the writer lowers and wakes when it is done.
struct ScreenshotRequest {
    std::filesystem::path png_path;
    std::filesystem::path log_path;
    std::uint64_t time_ms = 0;  // milliseconds since 1970
    std::string args;           // the program's arguments, joined by blanks
    std::shared_ptr<std::atomic<std::uint64_t>> pending;
    std::shared_ptr<RepaintRequests> repaint;
};

// --- Window commands ---

// Commands to the main window that the App gives during a frame.
// Thread: UI
class WindowCommands {
public:
    virtual ~WindowCommands() = default;
    // Ctrl+Minus (-1) and Ctrl+Plus or Ctrl+Equals (+1) without a binding.
    virtual void zoom(int direction) = 0;
    // Out of the maximised state, at the inner size of a first start (Factory reset).
    virtual void restore_default_size() = 0;
    // Captures the frame being drawn and hands it with the request to
    // save_screenshot (ui/script/screenshot.hpp).
    virtual void screenshot(ScreenshotRequest request) { (void)request; }
    // Ends the run once this frame is done.
    virtual void close() {}
};

// The steps of a frame that draw or show windows. App::update calls them at
// their place in the frame's order; a run without a window has none.
// Thread: UI
class FrameView {
public:
    virtual ~FrameView() = default;
    // The toolbar, the status bar and the device panel.
    virtual void panels(App& app) = 0;
    // The window kept at its aspect (not in screenshot runs).
    virtual void window_geometry(App& app) = 0;
    // The key-map conflict dialog, then the confirmation dialog; they read
    // Enter and Escape among the frame's key events.
    virtual void dialogs(App& app, const FrameInput& input) = 0;
};

// Everything App::create is given by the window around it. Only `clock` and
// `audio_host` and `midi_layer` must be present; `storage` is absent when the
// framework keeps none; a missing sample loader means files are decoded and
// "factory:" references come from the installed library.
struct AppContext {
    std::shared_ptr<RepaintRequests> repaint;
    std::shared_ptr<KeyValueStorage> storage;
    std::shared_ptr<FileDialogs> dialogs;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<WindowCommands> window;
    std::shared_ptr<FrameView> view;
    std::shared_ptr<SampleLoader> samples;
    // Not owned; they outlive the App (its streams and ports refer to them).
    AudioHost* audio_host = nullptr;
    MidiPortLayer* midi_layer = nullptr;
    // The program's arguments after its path, joined by blanks (screenshot log).
    std::string argument_text;
};

// --- Plain implementations ---

// The steady clock and the system clock.
class SystemClock final : public Clock {
public:
    SteadyTime now() const override;
    std::int64_t wall_ms() const override;
    std::optional<std::uint64_t> wall_ns() const override;
};

// A storage that lives in memory only, for runs whose framework keeps none
// on disk.
class MemoryStorage final : public KeyValueStorage {
public:
    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace quill
