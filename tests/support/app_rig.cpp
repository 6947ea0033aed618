/*
 * Builds a complete App in a private data folder, steps it by hand and reports what it did as
 * plain values. The constructor redirects the environment, fills the test devices and storage,
 * creates the App and, in Recorded mode, swaps in an audio handle whose opposite ring ends stay
 * with the rig. After that, frame() carries queued PC keys, the manual clock and the saver forward
 * together, while panel calls and MIDI messages enter by their own routes. Commands come back by
 * draining the ring, optionally turned into text. Teardown undoes the setup, and its order matters
 * because the saver refers to the App and the App to the rig's doubles.
 */
#include "support/app_rig.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>
#include <utility>

#include <unistd.h>

#include "audio/audio_samples.hpp"
#include "model/folders.hpp"
#include "ui/session_store/file_storage.hpp"

namespace quill::test_support {

namespace {

// Copies the value, since the pointer from getenv may not survive a later setenv of the same name.
// An unset variable gives nullopt, which stays distinct from one set to an empty string.
std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Nullopt means the variable did not exist before, so it is removed rather than set to an empty
// string.
void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

// The process id separates test programs running at once, and the counter separates rigs within
// one program: process 1234 with suffix "-x" gets quill-app-1234-0-x, then quill-app-1234-1-x.
std::filesystem::path new_data_dir(const std::string& suffix) {
    static std::atomic<unsigned> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("quill-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + suffix);
    // Process ids are reused, so a folder of the same name may remain from an earlier run that did
    // not clean up.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string track_text(std::uint64_t t) { return "track " + std::to_string(t); }

}  // namespace

bool SeenInput::was_held(PanelKind key, std::uint8_t index) const {
    const PanelKey k = panel_key(key, index);
    for (const PanelKey& h : held)
        if (h == k) return true;
    return false;
}

std::string describe(const EngineCommand& command) {
    // One overload per payload type and no catch-all: a new command type without a matching
    // overload stops std::visit from compiling.
    struct Describe {
        std::string operator()(const cmd::RefreshPattern& c) const {
            // A command without a snapshot prints pattern 0 instead of dereferencing null.
            return "RefreshPattern(pattern " + std::to_string(c.snapshot ? c.snapshot->pattern : 0) + ")";
        }
        std::string operator()(const cmd::StartOrPause&) const { return "StartOrPause"; }
        std::string operator()(const cmd::StopPlayback&) const { return "StopPlayback"; }
        std::string operator()(const cmd::TriggerTrack& c) const { return "TriggerTrack(" + track_text(c.track) + ")"; }
        std::string operator()(const cmd::QueuePattern& c) const {
            if (!c.snapshot) return "QueuePattern(none)";
            return "QueuePattern(pattern " + std::to_string(c.snapshot->pattern) + ", tag " +
                   std::to_string(c.snapshot->queue_id) + ")";
        }
        std::string operator()(const cmd::SkipStep& c) const {
            return "SkipStep(" + track_text(c.track) + ", step " + std::to_string(c.step) + ")";
        }
        std::string operator()(const cmd::StartRecording&) const { return "StartRecording"; }
        std::string operator()(const cmd::StopRecording&) const { return "StopRecording"; }
        std::string operator()(const cmd::SetRecordSource& c) const {
            return "SetRecordSource(mode " + std::to_string(c.mode) + ", index " + std::to_string(c.index) + ")";
        }
        std::string operator()(const cmd::PreviewSample& c) const { return "PreviewSample(" + track_text(c.track) + ")"; }
        std::string operator()(const cmd::StopPreview& c) const { return "StopPreview(" + track_text(c.track) + ")"; }
        std::string operator()(const cmd::SetFill& c) const { return std::string("SetFill(") + (c.on ? "on" : "off") + ")"; }
        std::string operator()(const cmd::ArmFill&) const { return "ArmFill"; }
        std::string operator()(const cmd::CancelQueuedPattern&) const { return "CancelQueuedPattern"; }
        std::string operator()(const cmd::SetPreroll& c) const { return "SetPreroll(" + std::to_string(c.bars) + ")"; }
        std::string operator()(const cmd::TriggerWithLocks& c) const {
            return "TriggerWithLocks(" + track_text(c.track) + ")";
        }
        std::string operator()(const cmd::NoteOn& c) const {
            return "NoteOn(" + track_text(c.track) + ", note " + std::to_string(c.note) + ", velocity " +
                   std::to_string(c.velocity) + ")";
        }
        std::string operator()(const cmd::NoteOff& c) const {
            return "NoteOff(" + track_text(c.track) + ", note " + std::to_string(c.note) + ")";
        }
        std::string operator()(const cmd::SetInputRing& c) const { return c.ring ? "SetInputRing(ring)" : "SetInputRing(none)"; }
        std::string operator()(const cmd::SetUsbOutRing& c) const { return c.ring ? "SetUsbOutRing(ring)" : "SetUsbOutRing(none)"; }
        std::string operator()(const cmd::SetUsbInRing& c) const { return c.ring ? "SetUsbInRing(ring)" : "SetUsbInRing(none)"; }
        std::string operator()(const cmd::SetPerformValue& c) const {
            return "SetPerformValue(" + track_text(c.track) + ", source " + std::to_string(c.source) + ", value " +
                   std::to_string(c.value) + ")";
        }
        std::string operator()(const cmd::RearmRecording& c) const {
            return "RearmRecording(mode " + std::to_string(c.source_mode) + ", index " + std::to_string(c.source_index) +
                   ", length " + std::to_string(c.length) + ", threshold " + std::to_string(c.threshold) + ")";
        }
    };
    return std::visit(Describe{}, command.payload);
}

AppRig::AppRig(RigOptions options) : options_(std::move(options)) {
    // Both variables must be read before they are overwritten below, or the destructor would
    // restore the rig's own values.
    old_appdata_ = get_env("APPDATA");
    old_projects_dir_ = get_env("QUILL_PROJECTS_DIR");
    data_dir_ = new_data_dir(options_.data_dir_suffix);
    ::setenv("APPDATA", data_dir_.c_str(), 1);
    ::unsetenv("QUILL_PROJECTS_DIR");

    (void)options_.settings.save();
    // Runs after the settings are saved, so it can replace the settings file as well as add
    // others.
    if (options_.prepare) options_.prepare(settings_dir());

    midi_.set_inputs({"Rig MIDI In"});
    midi_.set_outputs({"Rig MIDI Out"});
    if (options_.prepare_midi) options_.prepare_midi(midi_);
    if (options_.engine == RigEngine::Real) {
        host_.table.push_back(TestDevice{.name = "Rig Out", .output = true});
        // Points at the entry just added: with one device in the table, 1 - 1 gives index 0. The
        // host hook below runs later and may still change it.
        host_.default_output = host_.table.size() - 1;
    }
    if (options_.prepare_host) options_.prepare_host(host_);

    // Made even when options_.storage is false, so storage() always has an object to return; in
    // that case it is just not handed to the App.
    if (options_.storage_file) storage_ = FileStorage::open();
    else storage_ = std::make_shared<MemoryStorage>();
    for (const auto& [key, value] : options_.stored) storage_->set(key, value);
    AppContext context;
    context.repaint = repaint_;
    if (options_.storage) context.storage = storage_;
    context.dialogs = dialogs_;
    context.clock = clock_;
    context.window = window_;
    context.samples = options_.samples;
    // The App gets plain pointers to rig members here, so host_ and midi_ must outlive it.
    context.audio_host = &host_;
    context.midi_layer = &midi_;
    context.argument_text = options_.arguments;
    app_ = App::create(std::move(context), options_.cli);

    if (options_.engine == RigEngine::Recorded) {
        // Each ring is split: the App receives the command sender and the receivers for retired
        // objects and recordings, and the rig keeps the other three ends to play the engine's
        // part.
        auto [cmd_tx, cmd_rx] = new_commands(COMMAND_RING_CAPACITY);
        auto [ret_tx, ret_rx] = new_retired();
        auto [rec_tx, rec_rx] = new_records();
        commands_.emplace(std::move(cmd_rx));
        retired_.emplace(std::move(ret_tx));
        records_.emplace(std::move(rec_tx));
        app_->audio.emplace(AudioHandle{std::move(cmd_tx), std::move(ret_rx), std::move(rec_rx),
                                        std::make_shared<EngineShared>(static_cast<std::int32_t>(app_->project.current)),
                                        std::nullopt, NO_DEVICE_SAMPLE_RATE, "Rig Out"});
        app_->audio_error.reset();
        app_->sample_rate = NO_DEVICE_SAMPLE_RATE;
        app_->apply_settings();
    }
    saver_ = std::make_unique<SessionSaver>(*app_, options_.saves_beside ? SaveWay::Beside : SaveWay::InFrame);
    // Installed after App::create, so inputs during start-up are not recorded. The callback
    // captures the rig's address, which stays valid because the rig cannot be copied.
    app_->on_panel_input = [this](const PanelInput& input) {
        SeenInput seen{input, {}};
        for (const auto& [key, count] : app_->held_keys)
            if (count > 0 && app_->is_key_down(key.kind, key.index)) seen.held.push_back(key);
        inputs_.push_back(std::move(seen));
    };
}

AppRig::~AppRig() {
    // The saver holds a reference to the App and must go first. The App then goes before its
    // folder is deleted and the environment is restored.
    saver_.reset();
    app_.reset();
    std::error_code ec;
    // The error_code form reports failure without throwing, which matters inside a destructor.
    std::filesystem::remove_all(data_dir_, ec);
    restore_env("APPDATA", old_appdata_);
    restore_env("QUILL_PROJECTS_DIR", old_projects_dir_);
}

void AppRig::queue_key(const std::string& key, bool pressed, bool repeat) {
    // The modifiers are copied when the key is queued, so a later hold_modifiers() does not alter
    // events already waiting.
    events_.push_back(KeyEvent{key, std::nullopt, pressed, repeat, modifiers_});
}

void AppRig::frame(double dt) {
    clock_->advance_seconds(dt);
    FrameInput input{std::move(events_), modifiers_, focused_};
    // A moved-from vector has unspecified contents; clearing it keeps old keys out of the next
    // frame.
    events_.clear();
    app_->update(input);
    if (options_.storage) saver_->tick(clock_->now());
    if (options_.engine == RigEngine::Real && options_.pump_frames > 0) pump(options_.pump_frames);
}

bool AppRig::settle_files() {
    // The limit is 3000 rounds of up to 10 ms, about 30 s of real waiting. A round whose wait
    // fails runs no frame, so the manual clock moves only in rounds that do.
    for (int i = 0; i < 3000 && (app_->file_work.busy() || app_->file_dialog_shown()); ++i) {
        if (!app_->file_work.wait_idle(std::chrono::milliseconds(10))) continue;
        frame();
    }
    return !app_->file_work.busy() && !app_->file_dialog_shown();
}

void AppRig::close() {
    if (options_.storage) (void)saver_->close();  // the tests of what it says call saver().close()
}

void AppRig::midi(std::vector<std::uint8_t> bytes) { midi_at(std::move(bytes), clock_->now()); }

void AppRig::midi_at(std::vector<std::uint8_t> bytes, SteadyTime time) {
    IncomingMidi message{std::move(bytes), time, SysexFault::None};
    // The message is passed without a move, so it is still intact for the second attempt below if
    // this send fails.
    if (midi_in_ && app_->midi_ports && app_->midi_ports->receiver && midi_in_->send(message)) return;
    // The App's receiver is gone (its ports were opened anew): attach a new one.
    auto [tx, rx] = midi_in_channel();
    if (!app_->midi_ports) {
        app_->midi_ports.emplace();
        app_->midi_ports->out = app_->midi_out_port;
    }
    app_->midi_ports->receiver.emplace(std::move(rx));
    midi_in_.emplace(std::move(tx));
    midi_in_->send(std::move(message));
}

std::vector<EngineCommand> AppRig::take_commands() {
    std::vector<EngineCommand> out;
    // Without a Recorded engine there is no ring, and the result is empty. Taking is destructive:
    // commands() and kinds() both drain through here, so calling one straight after the other
    // leaves the second with nothing.
    if (!commands_) return out;
    while (auto c = commands_->pop()) out.push_back(std::move(*c));
    return out;
}

std::vector<std::string> AppRig::commands() {
    std::vector<std::string> out;
    for (const EngineCommand& c : take_commands()) out.push_back(describe(c));
    return out;
}

std::vector<CommandKind> AppRig::kinds() {
    std::vector<CommandKind> out;
    for (const EngineCommand& c : take_commands()) out.push_back(c.kind());
    return out;
}

bool AppRig::push_recording(std::unique_ptr<RecordBuffer> buffer) {
    // Also false when the rig is not in Recorded mode. The buffer is taken by value, so the caller
    // has given it up either way.
    return records_ && records_->push(std::move(buffer));
}

bool AppRig::push_retired(RetireEntry entry) { return retired_ && retired_->push(std::move(entry)); }

void AppRig::pump(std::uint32_t frames) {
    // The main output is the first output stream alive: it opens before the
    // USB output, and one opened beside the interface, or after the last one
    // stopped, comes after start-up.
    if (options_.engine != RigEngine::Real) return;
    for (TestAudioStream* s : host_.streams) {
        if (!s->has_output()) continue;
        // Room for interleaved samples: 256 frames of stereo need 512 floats. The output is
        // discarded on return; only the callback's effects remain.
        std::vector<float> buffer(std::size_t{frames} * s->config.channels);
        s->pump(std::span<float>(buffer));
        return;
    }
}

}  // namespace quill::test_support
