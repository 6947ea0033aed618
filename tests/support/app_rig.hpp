// The App on a test bench: a whole App (App::create) in a fresh data folder,
// with doubles for everything outside it, driven frame by frame.
//
//   AppRig rig;                        // demo song, engine replaced by a recorder
//   rig.frame();                       // one App::update
//   rig.kinds();                       // {CommandKind::RefreshPattern}: what was pushed
//
//   RigOptions o;
//   o.engine = RigEngine::Real;        // the real engine on a TestAudioHost device
//   o.cli.empty = true;                // any command line
//   o.settings.clock_recv = true;      // settings.json written before start-up
//   AppRig rig(o);
//
// Start-up and environment
//   - APPDATA points at a new, empty folder (data_dir()) for the rig's life, so
//     settings.json, keymap.json, projects and presets are the rig's own;
//     `prepare` runs before App::create to put files there. Its name ends
//     with `data_dir_suffix`.
//   - RigEngine::Recorded (default): App::create finds no output device; then
//     the rig gives the App an AudioHandle whose other ring ends it keeps:
//     pushed commands wait in the ring until commands()/take_commands() take
//     them (so a ring filled with 256 stays full), EngineShared is the rig's
//     to set (shared()), finished recordings go in with push_recording().
//   - RigEngine::Real: a TestAudioHost output device "Rig Out" (48000 Hz,
//     stereo f32) carries the engine; pump() runs its output callback on the
//     test thread (frame() pumps `pump_frames` after each update).
//   - RigEngine::None: no output device at all (commands are dropped).
//   - host(): the TestAudioHost; add input or USB devices in `prepare_host`
//     (before start-up) or at any time for devices opened later.
//   - midi_double(): the MidiPortDouble behind the App's MIDI ports. Name a
//     port in settings (midi_out "Rig MIDI Out" is listed) to open it;
//     `prepare_midi` sets it up before start-up.
//   - storage(): the framework's key-value storage, in memory, with `stored`
//     in it at start-up; with `storage_file` it is the program's own storage
//     file in the data folder (storage.json, which `prepare` may write).
//
// Input
//   - press/release/tap(kind, index) go to App::key_down / App::release_key,
//     turn(knob, detents) to App::turn_knob, at once.
//   - pc_down/pc_repeat/pc_up(key name) queue PC key events for the next
//     frame, with the modifiers set by hold_modifiers(); lose_focus() makes
//     the next frames unfocused until focus().
//   - midi(bytes) queues a received message stamped with the clock's now;
//     midi_at(bytes, time) with any stamp; the App takes them in its next frame.
//   - inputs(): every panel input that entered the controller, with the keys
//     is_key_down reported at that moment.
//
// Frames and time
//   - frame(dt): advances the clock by dt seconds, then runs one App::update,
//     then the session saver's tick, as the window's run loop does (a save
//     every 30 s of the clock); close() is the save when the window closes.
//   - clock(): the ManualClock; repaint(), window(), dialogs(): the doubles.
//   - status(): the status message ("" when none).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_test_host.hpp"
#include "audio/midi/midi_in_channel.hpp"
#include "audio/midi/midi_port_double.hpp"
#include "cli/cli_options.hpp"
#include "engine/engine_rings.hpp"
#include "model/settings.hpp"
#include "support/app_doubles.hpp"
#include "ui/app/app.hpp"
#include "ui/session_store/session_saver.hpp"

namespace quill::test_support {

enum class RigEngine { Recorded, Real, None };

struct RigOptions {
    RigEngine engine = RigEngine::Recorded;
    CliOptions cli;
    Settings settings;                     // written as settings.json before start-up
    bool storage = true;                   // the framework keeps a storage
    bool storage_file = false;             // ... in the data folder's storage file
    bool saves_beside = false;             // the saver formats and writes beside the frames
    std::vector<std::pair<std::string, std::string>> stored;  // in it at start-up
    std::shared_ptr<SampleLoader> samples; // none: the App's own (files, installed library)
    std::function<void(const std::filesystem::path& data_dir)> prepare;
    std::string data_dir_suffix;           // bytes at the end of the data folder's name (any encoding)
    std::function<void(TestAudioHost&)> prepare_host;
    std::function<void(MidiPortDouble&)> prepare_midi;
    std::uint32_t pump_frames = 256;       // Real: frames pumped after each frame()
    std::string arguments;                 // the program's arguments, for screenshot logs
};

// A panel input and the panel keys held (as is_key_down says) when it came.
struct SeenInput {
    PanelInput input;
    std::vector<PanelKey> held;

    bool is(PanelInput::Kind kind, PanelKind key, std::uint8_t index = 0) const {
        return input.kind == kind && input.key == PanelKey{key, index};
    }
    bool turned(std::uint8_t knob, std::int32_t detents) const {
        return input.kind == PanelInput::Kind::Turn && input.knob == knob && input.detents == detents;
    }
    bool was_held(PanelKind key, std::uint8_t index = 0) const;
};

// A command's kind and arguments as text, e.g. "NoteOn(track 2, note 60,
// velocity 100)" or "SetUsbOutRing(none)".
std::string describe(const EngineCommand& command);

class AppRig {
public:
    explicit AppRig(RigOptions options = {});
    ~AppRig();
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    App& app() { return *app_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // ---- panel
    void press(PanelKind kind, std::uint8_t index = 0) { app_->key_down(kind, index); }
    void release(PanelKind kind, std::uint8_t index = 0) { app_->release_key(kind, index); }
    void tap(PanelKind kind, std::uint8_t index = 0) {
        press(kind, index);
        release(kind, index);
    }
    void turn(std::uint8_t knob, std::int32_t detents) { app_->turn_knob(knob, detents); }
    const std::vector<SeenInput>& inputs() const { return inputs_; }
    void clear_inputs() { inputs_.clear(); }

    // ---- PC keys, delivered by the next frame
    void pc_down(const std::string& key) { queue_key(key, true, false); }
    void pc_repeat(const std::string& key) { queue_key(key, true, true); }
    void pc_up(const std::string& key) { queue_key(key, false, false); }
    void hold_modifiers(ModifierStates m) { modifiers_ = m; }
    void lose_focus() { focused_ = false; }
    void focus() { focused_ = true; }

    // ---- frames
    void frame(double dt = 1.0 / 60.0);
    // Frames until the file dialog's answer and the project files read or
    // written beside the interface are taken over (at most 30 s); false
    // when some are still not.
    [[nodiscard]] bool settle_files();
    void close();
    ManualClock& clock() { return *clock_; }
    CountingRepaint& repaint() { return *repaint_; }
    RecordingWindow& window() { return *window_; }
    ScriptedDialogs& dialogs() { return *dialogs_; }
    KeyValueStorage& storage() { return *storage_; }
    SessionSaver& saver() { return *saver_; }
    std::string status() const { return app_->status_message.value_or(""); }

    // ---- MIDI in
    void midi(std::vector<std::uint8_t> bytes);
    void midi_at(std::vector<std::uint8_t> bytes, SteadyTime time);
    MidiPortDouble& midi_double() { return midi_; }

    // ---- engine
    TestAudioHost& host() { return host_; }
    EngineShared& shared() { return *app_->audio->shared; }
    // Recorded: takes every waiting command out of the ring.
    std::vector<EngineCommand> take_commands();
    std::vector<std::string> commands();   // described
    std::vector<CommandKind> kinds();
    // Recorded: hands a finished recording to the App (false: ring full).
    bool push_recording(std::unique_ptr<RecordBuffer> buffer);
    // Recorded: hands an object back as the engine would (false: ring full).
    bool push_retired(RetireEntry entry);
    // Real: runs the output callback over `frames` frames.
    void pump(std::uint32_t frames);

private:
    void queue_key(const std::string& key, bool pressed, bool repeat);

    RigOptions options_;
    std::filesystem::path data_dir_;
    std::optional<std::string> old_appdata_;
    std::optional<std::string> old_projects_dir_;
    TestAudioHost host_;
    MidiPortDouble midi_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<CountingRepaint> repaint_ = std::make_shared<CountingRepaint>();
    std::shared_ptr<RecordingWindow> window_ = std::make_shared<RecordingWindow>();
    std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<KeyValueStorage> storage_;
    std::optional<CommandConsumer> commands_;
    std::optional<RetireProducer> retired_;
    std::optional<RecordProducer> records_;
    std::optional<MidiInSender> midi_in_;
    std::vector<KeyEvent> events_;
    ModifierStates modifiers_;
    bool focused_ = true;
    std::vector<SeenInput> inputs_;
    std::unique_ptr<App> app_;  // dropped first but for the saver
    std::unique_ptr<SessionSaver> saver_;
};

}  // namespace quill::test_support
