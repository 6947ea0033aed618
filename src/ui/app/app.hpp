// The App: the one user-interface state object. It owns the project, the
// engine's handle, the MIDI ports, the key map and every piece of state of the
// panel, the controller and the menus; the window framework creates it with
// App::create and drives it with App::update once per frame.
//
// Only the user-interface thread touches an App. It reaches the engine through
// the command ring (send_command) and EngineShared, the "midi-out" thread only
// through the MIDI output port's mutex.
//
// Member functions are spread over files by concern:
//   app_create.cpp      start-up
//   app_helpers.cpp     held keys, status message, confirmations
//   audio_start.cpp     the main output's opening beside the interface, and
//                       what stopped with the sound server (sound_outage.hpp)
//   keys.cpp            key presses, releases and knob turns as they enter
//   input_order.cpp     input that waits while a file operation is in flight
//   frame_update.cpp    the order of a frame, focus, repaint
//   frame_keys.cpp      PC keys to panel keys and knob turns
//   frame_midi.cpp      MIDI, SysEx and sample-dump input
//   frame_devices.cpp   audio input, USB streams, record source, recordings
//   frame_patterns.cpp  pattern advance, hand-over, retired objects, holds
//   file_dialog_use.cpp the toolbar's file dialogs and the help's opener
//   file_work.cpp       project files read and written beside the interface
//   commands.cpp        engine commands and the pattern snapshot
//   cueing.cpp          pattern selection, cueing, songs
//   project_install.cpp installing a project and pool samples
//   project_save.cpp    the toolbar's save
//   settings_apply.cpp  settings to the engine and the MIDI ports
// and, in libraries of their own, ui/key_learning (MAP KEYS),
// ui/session_store (the session kept between runs), ui/controller (the key
// dispatcher, the key releases, and parameter_view.cpp: what the knobs stand
// for and show) and ui/screens (the device screen's composers).
// and in src/ui/samples the samples browser, in src/ui/naming name entry.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "audio/audio_input.hpp"
#include "audio/cycle_watch.hpp"
#include "audio/midi/midi_out_thread.hpp"
#include "audio/midi/midi_ports.hpp"
#include "audio/usb_output.hpp"
#include "cli/cli_options.hpp"
#include "engine/audio_handle.hpp"
#include "engine/play_snapshot.hpp"
#include "midimap/midi_target.hpp"
#include "model/pattern.hpp"
#include "model/project.hpp"
#include "model/sample_source.hpp"
#include "oled/painter.hpp"
#include "params/machine.hpp"
#include "params/page_map.hpp"
#include "sample/recorder_setup.hpp"
#include "sample/referenced_samples.hpp"
#include "sample/sampler_view.hpp"
#include "sample/trim_view.hpp"
#include "sds/sds_receive.hpp"
#include "ui/app/clipboard.hpp"
#include "ui/app/controller_state.hpp"
#include "ui/app/menu_state.hpp"
#include "ui/app/panel_keys.hpp"
#include "ui/app/platform.hpp"
#include "ui/app/sound_outage.hpp"
#include "ui/keymap_model/keymap.hpp"
#include "model/slot_summary_reading.hpp"
#include "util/handover.hpp"
#include "util/result.hpp"
#include "util/time_limits.hpp"
#include "util/work_beside.hpp"
#include "util/newest_job.hpp"
#include "ui/midi_ui/panel_midi.hpp"

namespace quill {

// Process-wide values shared with the window layer (user-interface thread).
// The toolbar and the panel show tooltips.
extern bool TOOLTIPS_ON;
// The content aspect the window keeps while it is resized, in ten-thousandths.
extern std::uint32_t aspect_setting;
// The window takes the keyboard when the mouse moves over it; written every
// frame (mouse focus on and not a screenshot run).
extern bool WINDOW_MOUSE_FOCUS;

// One panel input as it enters the controller: a first press (before the
// dispatcher), a last release (before the release routes) or a knob turn.
struct PanelInput {
    enum class Kind : std::uint8_t { Press, Release, Turn };
    Kind kind = Kind::Press;
    PanelKey key;              // Press, Release
    std::uint8_t knob = 0;     // Turn
    std::int32_t detents = 0;  // Turn
};

inline constexpr std::uint32_t DEFAULT_ASPECT_SETTING = 11287;
inline constexpr std::uint32_t NO_DEVICE_SAMPLE_RATE = 48000;
inline constexpr std::size_t CLOCK_STAMP_COUNT = 25;  // 24 clock ticks: one beat
inline constexpr std::size_t MIDI_CHANNEL_COUNT = 16;
// The demo song a start without a project, New and a factory reset build.
inline constexpr std::uint8_t DEFAULT_DEMO_SONG = 4;
// At most this many rows of a list move for one event of a knob.
inline constexpr std::int64_t KNOB_MOVE_LIMIT = 64;
// Where trig keys choose a bank (pattern banks, library banks) or a page, trig
// key 9 is the first.
inline constexpr std::uint8_t FIRST_BANK_KEY = 8;
// Why there is no sound after the output stopped while the program ran (the
// toolbar's "No audio: " text) when the system it was on is not known; the
// device layer's reason shows under the pointer.
inline constexpr const char* AUDIO_OUTPUT_STOPPED = "the audio output stopped";
// What the status bar says when the MIDI ports' client stops running while
// nothing ended (a peer upstream that hangs), and when it runs again.
inline constexpr const char* MIDI_PORTS_STALLED = "The MIDI ports stopped: the sound system stopped running them";
inline constexpr const char* MIDI_PORTS_BACK = "The MIDI ports are back";

struct App {
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // ================================================================ platform
    std::shared_ptr<RepaintRequests> ui_context;  // also asked by the MIDI input callback
    std::shared_ptr<KeyValueStorage> storage;     // absent when the framework keeps none
    std::shared_ptr<FileDialogs> dialogs;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<WindowCommands> window;
    std::shared_ptr<FrameView> view;
    std::shared_ptr<SampleLoader> sample_loader;
    AudioHost* audio_host = nullptr;
    MidiPortLayer* midi_layer = nullptr;
    // Sees every panel input as it enters the controller (the test rig
    // records them); empty in a normal run.
    std::function<void(const PanelInput&)> on_panel_input;

    // ================================================================ engine and MIDI
    std::optional<AudioHandle> audio;         // absent: no output device opened
    std::optional<std::string> audio_error;   // why no output device opened
    std::uint32_t sample_rate = NO_DEVICE_SAMPLE_RATE;
    std::shared_ptr<MidiOutPort> midi_out_port = std::make_shared<MidiOutPort>();
    std::shared_ptr<MidiOutPacing> midi_out_pacing;  // the "midi-out" thread's, woken by every command
    std::optional<MidiPorts> midi_ports;      // absent until the ports are first opened
    // The main output opens beside the interface (audio_start.cpp): at
    // start-up, and while none is open, again every OUTPUT_RETRY_INTERVAL.
    // An opening's result, with the system the host opened it on.
    struct OpenedOutput {
        Result<AudioHandle> output;
        std::optional<SoundSystem> system;
    };
    struct OutputOpening {
        Handover<OpenedOutput> result;
        SteadyTime began{};
        bool start_up = false;                // the start-up's own opening
    };
    std::optional<OutputOpening> output_opening;
    // What the program waits for from the sound system (sound_outage.hpp):
    // the output, streams and MIDI ports that stopped with their server or
    // did not open, when each is tried next, and what the transport does
    // when the output is back.
    SoundOutage outage;
    // The cycles of the output and of the streams, watched at each frame: one
    // whose device stopped calling it for a while is said as stalled, and as
    // back when the cycles come again (audio_start.cpp).
    struct StreamWatches {
        CycleWatch output;
        // A stream's, and whether the status bar said its stall (not one
        // that came while the output stalled).
        struct Watch {
            CycleWatch cycles;
            bool said = false;
            // Follows `count`, the cycles of `source`, at `now`: Stalled when
            // the stall is to be said (not one that comes while the output
            // stalls: the output's), Resumed when a stall that was said ends.
            CycleWatch::Change follow(const void* source, std::optional<std::uint64_t> count, SteadyTime now,
                                      bool output_stalled) {
                const CycleWatch::Change change = cycles.follow(source, count, now);
                if (change == CycleWatch::Change::Stalled && !output_stalled) {
                    said = true;
                    return change;
                }
                if (change == CycleWatch::Change::Resumed && std::exchange(said, false)) return change;
                return CycleWatch::Change::None;
            }
            // There is nothing to watch now.
            void forget() noexcept {
                cycles.forget();
                said = false;
            }
        } input, usb_out, usb_in;
    } stream_watches;
    // An opening of MIDI ports beside the interface, while it runs: the one
    // the settings asked for (midi_ports holds its names meanwhile, without
    // connections), or a try of the directions that are missing (the open
    // one stays as it is).
    struct MidiOpening {
        Handover<OpenedMidiPorts> result;
        SteadyTime began{};
        bool try_of_missing = false;
        std::string input_name, output_name;  // what it opens; empty: not that direction
        bool late_said = false;               // that it has gone unanswered
    };
    std::optional<MidiOpening> midi_opening;
    // What the user was last told of each missing MIDI port (none: nothing
    // since it opened, or since the settings named it): a try says only a
    // new reason.
    struct MidiPortsSaid {
        std::optional<MidiPortMissing> output, input;
    } midi_said;
    // The MIDI ports' client's cycles, watched at each frame as the streams'
    // are, and whether the status bar said their stall.
    StreamWatches::Watch midi_watch;

    // ================================================================ project
    Project project;
    DecodedSamples sample_buffers;            // slot n at index n - 1
    std::optional<std::filesystem::path> project_path;
    PatternList saved_patterns;               // every pattern as last saved or loaded
    // The project as last installed, loaded or saved; none when that is not
    // known (a session restored without its file).
    std::optional<Project> saved_project;
    // Counts the projects installed (set_project): work started on one
    // project tells by it whether that project is still the open one.
    std::uint64_t project_serial = 0;
    std::map<std::uint64_t, Pattern> temp_patterns;  // temporary saves by pattern number
    bool dirty = true;                        // the engine must get the working pattern

    // ================================================================ keys and knobs
    Keymap keymap;
    std::vector<PanelKey> suppressed_keys;    // held keys that read as up during a chord
    HeldKeys held_keys;
    PanelKeyMap<SteadyTime> press_times;
    PanelKeySet mouse_keys;
    std::unordered_map<std::uint32_t, float> knob_remainders;  // by knob slot
    std::unordered_map<std::string, PanelKey> pc_key_presses;  // PC key name -> panel key it pressed
    ModifierStates modifier_states;           // as at the end of the previous frame
    std::optional<PendingModifier> map_pending_modifier;
    std::optional<KeyConflict> key_conflict;
    bool key_conflict_guard = false;

    // ================================================================ shell
    std::optional<std::string> status_message;
    SteadyTime status_time{};
    Screen screen = Screen::Main;
    Page page = Page::Trig;
    std::uint64_t track = 0;                  // the active track, 0..15
    std::uint64_t step_page = 0;              // visible page of 16 steps, 0..7
    bool mouse_focus = true;
    bool map_mode = false;
    std::optional<Action> map_target;
    bool reset_keys_dialog = false;
    bool factory_reset_dialog = false;
    std::optional<std::uint8_t> load_dialog;
    // The toolbar's Empty, New (demo) or Open… (once its file is chosen)
    // asks first when the project has unsaved changes: what replaces it.
    enum class ReplaceWith : std::uint8_t { Empty, DemoSong, File };
    struct Replacement {
        ReplaceWith with = ReplaceWith::Empty;
        std::filesystem::path file;  // File: the project file Open… chose
        bool operator==(ReplaceWith w) const noexcept { return with == w; }
    };
    std::optional<Replacement> replace_dialog;
    bool episode_menu = false;
    float toolbar_height = 0.0f;
    std::deque<DoAction> script;
    std::uint32_t script_wait = 2;
    std::optional<ScreenshotState> screenshot_state;
    std::optional<double> blink_time;
    bool no_playhead = false;
    bool keep_message = false;
    std::optional<UiRect> panel_rect;
    std::optional<float> status_anchor_x;
    OledTextureCache oled_cache;              // the device screen painter's, only
    std::string session_text;                 // the last session text saved, kept for its memory

    // ================================================================ frame
    std::uint32_t last_queue_tag = 0;         // serial of the last cued snapshot, never 0 once used
    std::uint32_t end_stops_seen = 0;
    SwapHold swap_hold;
    std::optional<SteadyTime> no_hold_since;  // SAMPLES screen: NO pressed

    // ================================================================ MIDI input
    std::vector<SteadyTime> clock_stamps;     // at most CLOCK_STAMP_COUNT, oldest first
    std::array<NrpnNumber, MIDI_CHANNEL_COUNT> nrpn_state{};
    SdsReceiveState sds;
    std::optional<SysexListen> sysex_listen;

    // ================================================================ audio devices
    std::optional<AudioInput> input_stream;
    std::optional<std::string> input_error;
    std::optional<UsbOutput> usb_out_stream;
    std::string usb_out_name;
    std::optional<AudioInput> usb_in_stream;
    std::string usb_in_name;
    // The streams that the output's server took with it, kept closed to the
    // engine until each learns of the end itself and says it (at most
    // STREAM_END_NOTICE_LIMIT): a layer tells of a stream's end when it is
    // looked at, and the output's end may be seen first.
    struct EndingStream {
        std::unique_ptr<AudioStream> stream;
        SteadyTime until;
    };
    std::vector<EndingStream> ending_streams;
    // Those streams open beside the interface (frame_devices.cpp): asking
    // the audio system for a device may take seconds, or until it answers
    // again. One opening runs at a time for each; its result is taken over
    // in a later frame, by the engine it was started for only.
    template <class Stream>
    struct StreamOpening {
        Handover<Result<Stream>> result;
        std::weak_ptr<const EngineShared> engine;
        SteadyTime began{};
    };
    std::optional<StreamOpening<AudioInput>> input_opening;
    std::optional<StreamOpening<UsbOutput>> usb_out_opening;
    std::optional<StreamOpening<AudioInput>> usb_in_opening;
    std::optional<RecordSourcePair> record_source_sent;  // none matches no pair
    std::optional<std::uint64_t> preview_track;          // a sample preview plays there
    RecorderSetup recorder = recorder_start();
    std::optional<SamplerView> sampler_view;              // the last take
    // The threshold recording sent to the engine that may still wait there:
    // setting changes go into its buffer (RearmRecording) instead of a new one.
    struct ArmedRecording {
        const EngineShared* engine = nullptr;
        std::uint32_t rate = 0;
    };
    std::optional<ArmedRecording> armed_recording;
    WorkBeside<void> sampler_jobs;  // maps the pages of new recording buffers
    // Previews whose sample is decoded beside the interface: the newest
    // request, and what it plays once its sample is there.
    struct SamplesPreview {
        std::uint64_t track = 0;
    };
    struct LibraryPreview {
        std::string path;
        cmd::TriggerWithLocks trigger;
    };
    NewestJob<SharedSample> preview_decode;
    std::variant<std::monostate, SamplesPreview, LibraryPreview> decoding_preview;
    std::array<std::pair<float, SteadyTime>, 2> input_peak_hold{};

    // ================================================================ controller: pages
    std::uint64_t subpage = 0;
    std::array<std::uint64_t, 6> page_subpages{};

    // ================================================================ controller: modes
    bool grid_recording = false;
    bool live_recording = false;
    bool live_quantized = false;
    bool step_recording = false;
    bool step_jump = false;
    bool rec_combined = false;
    bool mute_mode = false;
    bool keyboard_mode = false;
    bool pattern_select = false;
    bool bank_select = false;
    bool bank_key_used = false;
    bool song_select = false;
    bool song_mode = false;
    bool row_loop = false;
    bool row_mute = false;
    bool perform_kit = false;
    std::uint8_t page_loop = 0;               // bit n: step page n loops
    bool page_key_used = false;
    bool fill = false;
    bool fill_hold = false;
    bool fill_latch_armed = false;
    bool fill_sent = false;
    bool micro_popup = false;
    bool pool_popup = false;
    bool chain_to_song = false;

    // ================================================================ controller: cursors
    std::uint64_t step_cursor = 0;
    std::uint64_t pattern_bank = 0;
    std::uint64_t chain_bank = 0;
    std::uint64_t song_row = 0;
    std::uint64_t song_cursor = 0;
    std::uint64_t song_column = 0;
    std::uint64_t preset_kit_cursor = 4;
    std::uint64_t send_fx_page = 0;
    std::uint64_t mixer_page = 0;
    std::int32_t kb_octave = 0;
    std::int8_t tempo_nudge = 0;
    std::uint64_t machine_tab = 0;            // 0 SRC, 1 FLTR
    std::uint64_t machine_cursor = 0;

    // ================================================================ controller: cueing and chains
    QueuedPattern queued;
    std::vector<std::uint64_t> chain;
    std::vector<std::uint64_t> chain_committed;
    std::vector<std::uint64_t> chain_entry;   // at most 64
    std::optional<std::uint64_t> chain_pos;
    std::vector<std::uint64_t> pattern_picks; // at most 64

    // ================================================================ controller: confirmations and clips
    PendingConfirm pending_confirm;
    std::optional<std::uint64_t> saved_sample_slot;
    std::optional<std::uint64_t> row_tempo;
    std::optional<Row> row_clip;
    TrigFlags clear_on_release{};
    TrigFlags trig_edited{};
    Clipboard clipboard;

    // ================================================================ controller: timing and notes
    std::vector<SteadyTime> tap_times;        // at most 5
    std::optional<float> tap;
    std::optional<NoteTake> note_take;
    std::array<std::optional<KbNote>, TRACK_COUNT> kb_notes{};
    MidiTrigNotes midi_trig_notes{};

    // ================================================================ controller: slices and SETUP
    SliceView slice_view;
    std::int16_t slice_grid_count = 16;
    bool slice_grid_transient = false;
    bool slice_grid_confirm = false;
    std::uint64_t setup_page = 0;             // 0 list, 1..5 its sub-pages (3 TRACK SWAP)
    std::uint64_t setup_cursor = 0;
    std::uint64_t setup_item = 0;
    std::uint64_t portamento_cursor = 0;
    float mod_test_value = 0.0f;
    std::optional<PendingDest> pending_dest;
    std::optional<std::vector<std::vector<std::int16_t>>> control_all_undo;

    // ================================================================ menus
    SettingsMenu settings_menu;
    StorageCache storage_cache;
    // What waits for the project slots' summaries to be read beside the
    // interface (slot_list_wait.cpp): the slot list's refresh, and the
    // opening of the slot list, STORAGE or SYSEX RECEIVE. Meanwhile the
    // screen stays as it is and the input waits (`waiting_input`).
    struct SlotListWait {
        bool refresh = false;                 // the slot list (`slots`) is read afresh
        std::optional<MenuPos> enter;         // the menu that opens
        std::vector<MenuPos> path;            // the menu path it opens on
        std::optional<std::string> message;   // the status message that follows the opening
        std::uint64_t files_done = 0;         // the reading's progress last seen
        SteadyTime moved{};                   // when it was last seen to move
        int passes = 1;                       // readings started for it
    };
    std::optional<SlotListWait> slot_list_wait;
    SlotSummaryReading slot_reading;
    // Project files read and written beside the interface (file_work.cpp):
    // the work of a menu key, a toolbar button or a SysEx dump runs on a
    // thread of its own, and the frame that takes its result over does what
    // touches the App (the project, the messages, the screen), in the order
    // the work was started. Meanwhile the screen stays as it is and the input
    // waits (`waiting_input`).
    using FileFinish = std::function<void(App&)>;
    // What file work that threw does instead, made from the error's text
    // ("out of memory" for a failed allocation): the operation's own failure.
    using FileFailure = std::function<FileFinish(const std::string& error)>;
    WorkBeside<FileFinish> file_work;
    // The project serial of the file work whose finish runs now.
    std::optional<std::uint64_t> finishing_serial;

    // ================================================================ the order of input (input_order.cpp)
    // While a file operation the user started is in flight (file work, the
    // slot summaries read for a menu), every input that would act after it
    // (panel keys, knob turns, toolbar buttons, dialog answers, MIDI that
    // edits the project or moves the screen, script steps) waits here in
    // arrival order, and acts once the operation's result is taken over, as
    // if the operation had finished in its own frame.
    struct WaitingInput {
        SteadyTime at;                        // when it came
        std::function<void(App&)> act;
    };
    std::deque<WaitingInput> waiting_input;
    // While a waiting input acts: when it came (App::now reads it), and where
    // inputs it gives rise to wait (before the rest, in their order).
    std::optional<SteadyTime> acting_input_time;
    std::size_t nested_input_at = 0;
    bool focus_release_waits = false;         // a focus loss's letting go waits

    // ================================================================ file dialogs (file_dialog_use.cpp)
    // What the answer of the file dialog shown beside the window does (the
    // toolbar's Open…, Save as… and Load sample…); empty while none is
    // shown. Meanwhile the panel and the toolbar take no input (the dialog
    // is modal), and MIDI that edits the project waits for the answer.
    using FileDialogThen = std::function<void(App&, std::vector<std::filesystem::path>)>;
    FileDialogThen file_dialog_then;
    bool closing = false;                     // the window closes: no dialog is shown any more
    // The program that opens the help page in the web browser, watched while
    // it may still fail: it gives the status bar's text once it has failed,
    // and nothing while it runs or once it succeeded. Empty when there is none.
    struct OpenerState {
        bool settled = false;  // needs no more watching
        std::string failure;   // settled and failed: what the status bar says
    };
    std::function<OpenerState()> help_opener;
    LibraryState library;
    TagEditState tag_editor;
    SamplesBrowser samples_browser;
    NameBuffer name_buffer;
    NameTarget name_target;

    // ================================================================ start-up (app_create.cpp)

    // Builds the App: the engine on the demo project, the key map and the
    // settings, the stored flags, the project the command line asks for, the
    // "midi-out" thread, the saved pattern copies, the MIDI ports; then the
    // command-line set-up of the panel.
    // Thread: UI
    static std::unique_ptr<App> create(AppContext context, const CliOptions& options);

    // ================================================================ frame (frame_*.cpp)

    // One frame of the program, in the order of the steps listed in
    // frame_update.cpp.
    // Thread: UI
    void update(const FrameInput& input);

    void frame_pc_keys(const FrameInput& input);
    void release_all_keys_on_focus_loss();
    void finish_focus_loss();  // the PC keys' own state
    void advance_patterns();
    void time_track_swap();
    void swap_tracks(std::uint8_t a, std::uint8_t b);
    void handle_midi_input();
    // Taken by value: a SysEx dump's bytes move on to the work beside the
    // interface that reads them.
    void handle_midi_message(IncomingMidi message);
    void handle_midi_message_now(IncomingMidi message);
    void handle_sysex(std::vector<std::uint8_t> message);
    void receive_project_dump(std::vector<std::uint8_t> message);
    void handle_short_midi(std::span<const std::uint8_t> message, SteadyTime time);
    void time_samples_no_hold();
    void follow_audio_devices();
    void take_finished_recording();
    void hand_over_pattern();
    void free_retired();
    void request_next_frame();

    // ================================================================ helpers (app_helpers.cpp)

    // The time of the input acting now: the clock's, or when a waiting
    // input came while it acts (key hold times, tap tempo).
    SteadyTime now() const;
    // The clock's reading, for what measures the program's own time (the
    // status message's age, time limits).
    SteadyTime clock_now() const;
    bool screenshot_run() const noexcept { return screenshot_state.has_value(); }
    bool engine_playing() const noexcept;
    const Settings& settings() const noexcept { return settings_menu.settings; }

    // Whether the panel key is held now: a count above 0, and not listed in
    // suppressed_keys.
    bool is_key_down(PanelKind kind, std::uint8_t index = 0) const;
    void set_status_message(std::string_view text);
    void set_status_message_owned(std::string text);
    void ask_confirm(std::string_view prompt, ConfirmAction action);
    void ask_confirm_owned(std::string prompt, ConfirmAction action);

    // ================================================================ parameter view (ui/controller/parameter_view.cpp)
    // Read-only queries the screen, the panel's knobs and the knob routes
    // share; they run every frame and allocate nothing.

    // The active track, 0..15 (a larger `track` counts as the last).
    std::size_t active_track() const noexcept;
    // Parameter p of the active track as the knobs show it: in GRID or STEP
    // RECORDING without KEYBOARD, the lock of p of the first held trig key
    // (1-16) whose step on the visible page holds a trig, or the track's value
    // when that trig has no such lock; otherwise the track's value. An id
    // outside the parameter table gives 0.
    EffectiveParam effective_param(int p) const;
    // The parameter ids of knobs A-H on the active page of the active track
    // (the AMP layout follows the shown MODE, a held trig's lock included).
    KnobMap page_knob_values() const;
    // Where knob 0-9 (A-H, LEVEL, MAIN VOL) points on the current screen, 0-1
    // for values in range; none where the knob shows no pointer.
    std::optional<float> knob_fraction(std::uint8_t knob) const;
    // Knob A-H on the SETUP screen's MODULATION page; none on its other pages.
    std::optional<float> setup_knob_fraction(std::uint8_t knob) const;
    // The active track's sample (its SAMP slot's decoded sample when it has
    // more than one frame), or none.
    SharedSample active_track_sample() const;
    // The held trig keys k (in key order) of the first `range_length` (at most
    // 16) steps from `range_start` on the active track whose step holds a trig
    // that is on. The knob handler and the micro-timing nudge ask the same.
    HeldTrigKeys held_trig_steps_knob(std::uint64_t range_start, std::uint64_t range_length) const;
    // The steps of the held trig keys of the visible page on the active track
    // whose trig is a note trig (on, not a lock trig), in key order.
    HeldSteps held_note_trig_steps() const;

    // ================================================================ device screen (ui/screens)

    // Once per frame: the dark glass, then the picture composed for `screen`,
    // into rect (points) of the panel; scale sets the glass's corners.
    // Thread: UI
    void render_oled(OledCanvas& canvas, const OledRect& rect, float scale);

    // ================================================================ keys (keys.cpp)

    // A press of a panel key from any source: counts it and, when it was not
    // held, stamps its press time and runs the dispatcher.
    void key_down(PanelKind kind, std::uint8_t index = 0);
    // A release from any source: lowers the count (not below 0) and calls
    // key_up when it reaches 0. A key that is not held is ignored.
    void release_key(PanelKind kind, std::uint8_t index = 0);
    // The last release of a key.
    void key_up(PanelKind kind, std::uint8_t index = 0);
    // A turn of knob 0-9 by signed detents.
    void turn_knob(std::uint8_t knob, std::int32_t detents);

    // ================================================================ engine (commands.cpp)

    // Pushes a command into the command ring; false when there is no audio
    // device or the ring is full (the command and what it owns are then
    // dropped here). A stop without a device cancels the start kept for the
    // next output (drop_kept_start).
    bool send_command(EngineCommand command);
    // The start kept for the next output to open (SoundOutage::keep_start)
    // is cancelled, by a stop or a second PLAY: the status bar no longer
    // promises it.
    void drop_kept_start();
    // The snapshot of pattern n as the engine is to play it now.
    PlaySnapshot pattern_snapshot(std::uint64_t n, bool from_song_row, std::uint64_t row);

    // ================================================================ cueing (cueing.cpp)

    void select_pattern(std::uint64_t n);
    void queue_pattern(std::uint64_t n, bool from_sequence, std::uint64_t position);
    void switch_pattern(std::uint64_t n);
    Pattern pattern_copy(std::uint64_t n) const;
    void select_song(std::uint64_t n);
    void jump_to_row(std::uint64_t i);
    void queue_next_song_row();
    void leave_song_and_chain();
    void cancel_queued_pattern();

    // ================================================================ project (project_install.cpp, project_save.cpp)

    // Installs a project: normalised, with the current master level, its
    // samples loaded; the controller back in a plain state. Returns the number
    // of sample slots that did not load.
    std::size_t set_project(Project p);
    // The samples of these slots decoded at the engine's rate.
    ReferencedSamples load_project_samples(std::span<const std::optional<SampleRef>> slots);
    SharedSample set_pool_sample(std::uint64_t slot, SampleRef ref, SharedSample sample);
    void mark_patterns_saved();
    // Whether the project holds work that is in no file: it differs from
    // what was last installed, loaded or saved, in anything but the pattern
    // shown, the song chosen and the volume.
    bool has_unsaved_changes() const;
    void save_project(bool save_as);
    // Writes the project (with its working pattern) to `target` beside the
    // interface; the path becomes the project's once it is written.
    void write_project_file(std::filesystem::path target);

    // ================================================================ settings (settings_apply.cpp)

    // The routing masks and MIDI send flags to the engine, then the MIDI
    // ports (reopened beside the interface when their names changed).
    void apply_settings();
    void apply_engine_settings();
    // The ports the MIDI settings name, reopened when their names changed or
    // none are open.
    void open_wanted_midi_ports();
    // Opens the ports of these names beside the interface, on `only` (none:
    // any system): the settings' opening, or a try of missing ports.
    void start_midi_opening(std::string input_name, std::string output_name, std::optional<SoundSystem> only,
                            bool try_of_missing);
    // Each frame: takes the MIDI ports over once their opening is done.
    void follow_midi_opening();
    // Each frame: closes the MIDI ports that went away (both with their
    // service, one alone with its peer), says a stall of their cycles, and
    // opens what is missing again every OUTPUT_RETRY_INTERVAL until it is back.
    void follow_midi_ends();
    // Each frame: says a stall of the MIDI ports' client, and its end.
    void follow_midi_cycles();
    // Opens the directions the MIDI settings name that are missing, beside
    // the interface, on the system they were looked for on; the open one
    // stays as it is.
    void try_missing_midi_ports();
    // Says why MIDI ports are missing (the opening's lines): at once for the
    // settings' opening, for a try only when a port's reason is new.
    void say_missing_midi_ports(const std::optional<MidiPortMissing>& output,
                                const std::optional<MidiPortMissing>& input, bool try_of_missing);

    // ================================================================ the main output (audio_start.cpp)

    // Starts opening the main output beside the interface, with the engine on
    // the demo project; `rescan`: the host looks for the audio system anew
    // first, only on the one a lost output was on (and its device there).
    // A host that answers at once is taken over at once.
    void start_output_opening(bool start_up, bool rescan);
    // Each frame: gives up an output or a stream that stopped on its own,
    // takes an opened output over, says when the start-up's opening is late,
    // and tries again while no output is open.
    void follow_output_opening();
    // The output stopped with `reason`, having lost what `loss` says: the
    // engine and the streams that feed it or take from it go, and the
    // output is tried again.
    void lose_output(std::string reason, StreamLoss loss);
    // An audio input or USB stream that stopped on its own is dropped.
    void follow_stream_ends();
    // The output, opened on `system`, becomes the engine's: the rate, the
    // samples at that rate, the "midi-out" thread, the settings, the pattern.
    void take_over_output(AudioHandle handle, std::optional<SoundSystem> system);
    // The status bar says that the output's sound is back.
    void say_output_back();
    // The start-up's opening runs and is within OUTPUT_START_LIMIT: input
    // (input_order.cpp), the script and the screenshot wait, to act as if
    // the output had opened before the first frame.
    bool output_starting() const;
    // The same, and an opening of the audio input or a USB stream that runs
    // and is within AUDIO_CALL_LIMIT: input, the script and the screenshot
    // wait for it too, to act as if the stream had opened in its own frame.
    bool audio_opening_pending() const;
    // Starts the "midi-out" thread once, when the output holds the MIDI ring.
    void start_midi_out();

    // ================================================================ preset and kit library (ui/library)
    // Thread: UI, all of them; the listing and the operations read and write
    // the +Rivur's preset and kit files.

    // The PRESET/KIT menu (Screen PresetKit): YES, NO, UP and DOWN; LEVEL/DATA.
    void preset_kit_key(PanelKind kind);
    void preset_kit_knob(std::int32_t detents);

    // Opens the list of a kind in a mode (Screen Library); NO on it returns to
    // the main screen when `back_to_main` is set, else to the PRESET/KIT menu.
    void open_library(LibraryKind kind, LibraryMode mode, bool back_to_main);
    // Rebuilds the rows from the files (or the pool) with the filters, the
    // sort order and SHOW ALL SLOTS; the cursor follows its row.
    void refresh_library();
    std::optional<LibraryRow> library_cursor_row() const;
    // What an operation acts on: the selection, else the named cursor row.
    std::vector<std::uint64_t> library_selection() const;
    // The items the SORTING pop-up offers for the list's kind and mode.
    std::vector<SortingItem> library_sort_items() const;

    // Keys and LEVEL/DATA on Screen Library (and LEVEL/DATA on Screen Tags).
    void library_key(PanelKind kind, bool func_held);
    void library_knob(std::int32_t detents);
    // Trig key 0-15 on Screen Library: the bank choice, COPY TO BANK, or a
    // preview of the cursor row.
    void library_trig_key(std::uint8_t key);

    void library_load(std::uint64_t slot);
    void library_save_here(const LibraryRow& row);
    void library_save_slot(std::uint64_t slot);
    void library_copy_to_bank(std::uint64_t bank);
    void library_add_to_pool();
    // Runs an action of the OPERATIONS pop-up (the pop-up already closed).
    void library_operation(LibraryOperation operation);

    // Plays the cursor row's preset on the active track, at `note` when given.
    void library_preview(std::optional<std::int16_t> note);
    // Keys of Screen Tags (PRESET TAGS).
    void tags_key(PanelKind kind);
    // LEVEL/DATA on the main screen in GRID or STEP RECORDING with held note
    // trigs: steps their preset lock through the filled pool entries.
    void turn_preset_lock(std::int32_t delta);

    // YES and NO on the naming screen for the library's targets (KitSave,
    // PresetSave, RenameSlot, Search).
    void confirm_name();
    void leave_library_naming();
    // ================================================================ panel keys (src/ui/controller)

    // The key dispatcher: routes a first press by key kind, screen, FUNC held
    // and the modes.
    void dispatch_key(PanelKind kind, std::uint8_t index);
    // What the last release of a key finishes, in a fixed order of steps.
    void key_up_routes(PanelKind kind, std::uint8_t index);
    // PAGE held for the step-page functions of the arrows, NO and the trig
    // keys: in GRID RECORDING on the main screen, FUNC not held.
    bool page_held() const;
    // Sends SetFill when the FILL the panel wants (held with PAGE, or latched)
    // differs from the one last sent.
    void sync_fill();
    // The number of 16-step pages of the active track, 1..8.
    std::uint64_t page_count() const;
    // Whether a held trig key's step on the visible page holds a trig.
    bool held_trig_on_page() const;
    // A SAMP or DEST change waiting for YES goes back to its old value.
    void revert_pending_confirm();
    // Shows the MIXER screen, or steps its page when it shows already.
    void open_mixer();
    // ================================================================ SETTINGS menu (ui/settings_menu)
    // Keys and the knob (settings_keys.cpp); what the menus show
    // (settings_pages.cpp); project, song and pattern actions
    // (project_actions.cpp, slot_saving.cpp, settings_naming.cpp); device
    // settings, SysEx and FORMAT (device_actions.cpp).

    // Opens SETTINGS at its root; a pending confirmation is dropped.
    void open_settings();
    // Opens PROJECT > SAVE PROJECT AS on top of the open path.
    void open_save_project_as();
    // The SETTINGS panel key outside the naming screen: FUNC saves the project,
    // otherwise it opens or closes the menu.
    void settings_panel_key(bool func_held);
    // YES, NO, UP, DOWN, LEFT and RIGHT on the SETTINGS screen.
    void settings_key(PanelKind key, bool func_held);
    // The LEVEL knob on the SETTINGS screen, by signed detents.
    void settings_knob(std::int32_t delta);
    // Trig key 0..15 on the SETTINGS screen: routing bits and the USB OUT pairing.
    void settings_trig_key(std::uint8_t key);
    std::uint64_t settings_row_count(const MenuPos& pos) const;
    // Loads what the menu shows and pushes it with the cursor at 0.
    void enter_settings_menu(MenuPos pos);
    void settings_row_hint();
    // The title and rows of a menu; reads only the App (no files).
    SettingsPage build_settings_menu(const MenuPos& pos) const;
    // Opening STORAGE or SYSEX RECEIVE: gathers their figures at once from
    // the slots' summaries given, so the page never shows a count it has not
    // read yet.
    // Thread: UI (walks the +Rivur)
    void take_storage_figures(const std::vector<std::optional<ProjectSlotSummary>>& summaries);
    // The project slots' summaries when each file's is known or the files
    // not read yet are few and small enough to read in the frame (always in
    // a screenshot run); otherwise nothing, and what `then` asks for waits
    // for a reading beside the interface (joined with what waits already).
    std::optional<std::vector<std::optional<ProjectSlotSummary>>> slot_summaries_or_wait(SlotListWait then);
    // Each frame: completes what waits once every summary is known, or once
    // the reading has not finished a file for SLOT_READ_LIMIT (the files not
    // read then list as empty, with a message naming the first).
    void follow_slot_summaries();
    // Completes what waits at once, reading the files in the frame (the
    // command line's set-up of the panel).
    void finish_slot_list_wait_now();
    // Starts file work beside the interface (in the frame in a screenshot
    // run): `work` reads or writes and returns what the frame that takes it
    // over does with the App; should it throw, `failed` gives that instead.
    void start_file_work(std::function<FileFinish()> work, FileFailure failed);
    // What file work that only tells does in the frame that takes it over:
    // the status message.
    static FileFinish status_finish(std::string text);
    // The failure that only tells: `prefix` followed by the error's text.
    static FileFailure status_failure(std::string prefix);
    // Each frame: takes the finished file work over.
    void follow_file_work();
    // At close, before the session's last save: waits for the file work and
    // the slot summaries at most `bound` in all, taking each result over and
    // letting the input that waited for it act (the work it starts too);
    // true when all of it finished. Input still waiting then is dropped.
    bool finish_file_work_now(std::chrono::milliseconds bound);
    // Whether the finish running now (or the work in a screenshot run) was
    // started on the project that is open: a finish that finds another
    // project installed changes nothing of it and only reports what it did
    // to the file.
    bool finish_on_own_project() const noexcept;

    // ---- the order of input (input_order.cpp)
    // Whether input must wait now: a file operation is in flight, or
    // earlier input still waits.
    bool input_must_wait() const noexcept;
    bool file_dialog_shown() const noexcept { return static_cast<bool>(file_dialog_then); }
    // Shows the file dialog beside the window; `then` takes the chosen paths
    // in the frame that polls them (cancelling does nothing, a dialog that
    // cannot be shown says why in the status bar).
    void ask_for_files(const FileDialogRequest& request, FileDialogThen then);
    // Each frame: the shown dialog's answer, once there.
    void follow_file_dialog();
    // Each frame: whether the help's opener has failed meanwhile.
    void follow_help_opener();
    // Runs `act` now, or puts it behind the input that waits.
    void act_in_order(std::function<void(App&)> act);
    // True when `act` was put behind the waiting input (it acts later).
    bool wait_in_order(std::function<void(App&)>& act);
    // Lets the waiting input act, oldest first, until an input starts a file
    // operation again. The frame calls it after taking the results over.
    void let_waiting_input_act();
    // While STORAGE or SYSEX RECEIVE shows: takes the figures of a finished
    // gathering and starts a new one once a second.
    // Thread: UI (the gathering runs on its own thread)
    void follow_storage_figures();
    // YES on a row.
    void settings_action(const MenuPos& pos, std::uint64_t row);
    void run_confirmed_action(const ConfirmAction& action);
    // Writes the project (with its working pattern) into the slot,
    // unprotected, beside the interface; after a failed write the project is
    // as it was. `set_aside_first`: a slot file that does not read is set
    // aside first (a failure to do so writes nothing).
    void save_project_to_slot(std::size_t slot, bool set_aside_first = false);
    void save_song_to_project();
    // Writes settings.json, then applies the settings (also after a failed
    // write). True when the file was written.
    bool save_settings();
    // LEFT, RIGHT and YES on the AUDIO ROUTING rows of setting ids 25..31.
    void change_routing(std::uint8_t id, int direction);
    // YES and NO on the naming screen for a `Setting` target.
    void rename_from_settings();
    void leave_naming();
    // ================================================================ samples browser (ui/samples)
    // Thread: UI, all of them; the listing and the actions read and change
    // the +Rivur's files.

    // FUNC + SAMPLES: the SAMPLES screen at its top menu; an unconfirmed SAMP
    // or DEST change goes back first.
    void open_samples();
    // YES, NO and the arrows on Screen Samples, and trig key `index` (0-15)
    // while the RAM bank is being chosen.
    void samples_key(PanelKind kind, std::uint8_t index, bool func_held);
    // Moves the cursor of the pop-up or of the view by `delta` rows.
    void samples_move_cursor(std::int32_t delta);
    // LEVEL/DATA on Screen Samples, by its signed step count.
    void samples_knob(std::int32_t delta);
    // FUNC + YES on the main screen while a SAMP change waits: the +Rivur
    // browser at the file of the sample the change selects.
    void quick_assign();
    // A file that no slot holds is decoded beside the interface first, and
    // plays when take_decoded_preview takes it over.
    void preview_sample_under_cursor();
    // Plays the sample on the active track for at most 10 seconds; none
    // shows "This sample cannot be read".
    void preview_sample(SharedSample sample);
    // The decoded sample of a +Rivur path or "factory:" reference: the one a
    // slot with that path holds, else decoded now; none when it cannot be read.
    SharedSample sample_for_path(const std::string& path);
    // The decoded samples of +Rivur paths, as sample_for_path gives them,
    // decoded beside the interface: `then` takes them (by path; none when a
    // file cannot be read) in the frame that takes the decoding over, and
    // the input that comes meanwhile acts after it.
    using SamplesByPath = std::map<std::string, SharedSample>;
    void with_samples_for_paths(const std::vector<std::string>& paths,
                                std::function<void(App&, const SamplesByPath&)> then);
    // Stops a playing preview; a preview still being decoded never plays.
    void stop_preview();
    // A preview decoded beside the interface (previews of +Rivur files and
    // of presets whose sample no slot holds) plays now when it is done and
    // still wanted; true while one is being decoded.
    void take_decoded_preview();
    bool preview_decoding() const noexcept { return preview_decode.pending(); }
    // Runs one action of the SAMPLE ACTION pop-up.
    void sample_action(SampleAction action);
    // Puts the sample of a path into slot 1..1016 (REPLACE).
    void load_sample_to_slot(std::uint64_t slot, const std::string& name, const std::string& path);
    // After a move or a rename: every slot with the old path takes the new one
    // (and the name, when given).
    void repoint_pool_samples(const std::string& old_path, const std::string& new_path,
                              const std::optional<std::string>& name);

    // ================================================================ name entry (ui/naming)

    // YES, NO, the arrows and SETTINGS on the naming screen (FUNC's press and
    // release: naming_char_cell and naming_enter_picked).
    void naming_key(PanelKind kind, bool func_held);
    // YES for a recorded take: written into the recordings folder under the
    // typed name and put into the first free sample slot.
    void save_sampled_take();

    // ================================================================ trig keys and knobs (ui/controller)

    // The Euclid generator's hits of a track over its length (1..128): one
    // flag per step; none while the generator is off.
    std::optional<std::vector<bool>> track_euclid_hits(std::size_t track) const;
    // The SEQUENCER screen's knob k (0-7) by raw detents.
    void euclid_knob(std::uint8_t knob, std::int32_t s);
    // The MIXER screen's knob k (0-7) by effective steps e and raw detents s.
    void mixer_knob(std::uint8_t knob, std::int32_t e, std::int32_t s);
    // PAGE SETUP's knobs A-D by effective steps.
    void page_setup_knob(std::uint8_t knob, std::int32_t e);


    // ================================================================ knob routes, trig keys, the keys handed on, recording,
    // patterns, chains and songs (ui/controller; setup_key in ui/setup, the scripted run and the panel options in ui/script)

    // A knob turn: acceleration, the dirty flag and the route of the screen.
    void knob_routes(std::uint8_t knob, std::int32_t detents);
    // A trig key's press, by screen, held keys and modes.
    void trig_key(std::uint8_t key);
    // Keys the dispatcher hands on.
    bool clipboard_key(PanelKind kind);  // true: a copy, clear or paste combination took the key
    void machine_list_key(PanelKind kind);
    void lock_menu_key(PanelKind kind);
    void slice_menu_key(PanelKind kind);
    void slice_grid_key(PanelKind kind);
    void slice_edit_key(PanelKind kind, bool func_held);
    void setup_key(PanelKind kind, bool func_held);
    bool control_all_revert();  // true: CONTROL ALL changes were reverted
    // Recording and the sampler.
    void toggle_step_recording();
    void move_step_cursor(std::int64_t delta);
    void step_record_rest();
    void nudge_micro_timing(bool later, bool all_trigs);
    void start_sampler(bool threshold_start);
    void set_arm(bool on);
    void record_now();
    void preview_take();
    void discard_recording();
    // Screens, patterns, chains and songs.
    void toggle_metronome();
    void open_machine_list();
    void set_track_length(std::uint64_t n);
    void save_pattern_temp();
    void reload_pattern();
    void toggle_page_setup_mode();
    void open_chain(bool from_song_edit);
    void commit_chain(std::vector<std::uint64_t> list);
    void open_song_edit();
    void open_row_tempo();
    void song_insert_row();
    void live_record_trig(std::uint64_t track, bool on, std::uint8_t note);
    // ---- recording, the sampler, chains and songs (ui/controller: recording.cpp,
    // sampler_keys.cpp, patterns.cpp, chains.cpp, songs.cpp)
    // A trig key (0-15) in STEP RECORDING: sets the cursor, or with FUNC (or in
    // KEYBOARD mode) writes a trig at it.
    void step_record_key(std::uint8_t key);
    // Writes the trig at the cursor on `track` (with the note when `has_note`)
    // and advances the cursor; `key` is the trig key that did it.
    void step_record_note(std::uint64_t track, bool has_note, std::uint8_t note, std::uint8_t key);
    // A knob on SONG EDIT edits the selected row's column (any knob, s detents).
    void song_edit_knob(std::uint8_t knob, std::int32_t s);
    // Knob 0-7 on the TEMPO screen while it edits a song row (`row_tempo`).
    void row_tempo_knob(std::uint8_t knob, std::int32_t s);
    void run_script();
    void apply_panel_options(const CliOptions& options);

    // ================================================================ slices (ui/controller/slice_keys.cpp)

    // The slice editor on the active track's sample: one slice over the whole
    // sample when the track has none, every slice fitted into the sample.
    void open_slice_editor();
    // Knobs A-H (0-7) by raw detents on CREATE SLICE GRID and the slice editor.
    void slice_grid_knob(std::uint8_t knob, std::int32_t s);
    void slice_edit_knob(std::uint8_t knob, std::int32_t s);

    // ================================================================ SETUP and CONTROL ALL (ui/setup)

    // SETUP at its top row, for a command line's `--menu` rows: every row but
    // the last is selected and opened with YES, the last only selected.
    void open_setup_menu(const std::vector<std::size_t>& rows);
    // Row n (0-15) of the SETUP list.
    MenuRow setup_row(std::uint64_t n) const;
    // Knob 0-7 (A-H) or 8 (LEVEL) on SETUP, by raw detents.
    void setup_knob(std::uint8_t knob, std::int32_t s);
    // A parameter of the active track moved by delta within its range (NOTE
    // PRIORITY refused while LEGATO is off); the new value.
    std::int16_t setup_set_param(int id, std::int32_t delta);
    // Trig key 0-15 on SETUP: the CONTROL ALL and COMPRESSOR ROUTING masks.
    void setup_trig_key(std::uint8_t key);
    // Knob A-H (0-7) turned by raw detents with TRK held: the knob's parameter
    // (as the main screen picks it) changes on the active track and on the
    // CONTROL ALL tracks.
    void control_all_knob(std::uint8_t knob, std::int32_t s);
    // The same for a parameter id and a delta already scaled.
    void control_all_param(int id, std::int32_t delta);

    // ================================================================ key learning (ui/key_learning)

    // The frame's PC keys while MAP KEYS learns a key for `map_target`.
    void learn_keys(const FrameInput& input);
    // One key combination offered for the control being learned: bound, refused
    // (a knob's − key offered as its + key) or a conflict for the dialog.
    void map_keys_step(const KeyCombo& combo, Action target);
    // Binds the combo to the action alone, saves keymap.json and moves learning
    // on (a knob's + key after its − key). The conflict dialog calls it too.
    void assign_mapped_key(KeyCombo combo, Action action);

    // ================================================================ session (ui/session_store)

    // Restores the session the storage keeps ("session"), at start-up.
    void restore_session();
    // Tells in the status bar that the storage's file, settings.json or
    // keymap.json did not read (whole) and will be kept aside; nothing in
    // screenshot runs, which write nothing.
    void report_unread_storage();
    // Stores the session and the two panel flags and writes the storage;
    // nothing in screenshot runs. The storage's write error, when it failed
    // (the old copy stays whole); an allocation that fails throws. The
    // session holds the project's path as session_path() gives it.
    // SessionSaver (session_saver.hpp) times the calls and says the failures.
    Status save(KeyValueStorage& storage);
    // The project's path as the stored session holds it: none for a path the
    // session's text cannot hold (its name is not UTF-8), so that the work is
    // kept without its file.
    std::optional<std::filesystem::path> session_path() const;
    // Step two of App::save: the two panel flags into the storage.
    void store_flags(KeyValueStorage& storage) const;

private:
    static RecorderSetup recorder_start() noexcept {
        RecorderSetup r;
        r.start_mode = 1;  // THRES
        return r;
    }
};

// ---------------------------------------------------------------- helpers of the panel and menus

// The step when the active track's Euclid generator lets it play (or the
// generator is off); none otherwise.
std::optional<std::int64_t> step_is_euclid_hit(std::optional<std::int64_t> step, const App& app);

// The steps first_step + k of the held trig keys k in from..to (at most 15)
// whose step on `track` holds a note trig (on, not a lock trig), in key order.
HeldSteps collect_held_note_trigs(const App& app, std::size_t track, std::uint64_t first_step,
                                  std::uint8_t from, std::uint8_t to);

// The index of the first present entry named exactly `name`.
std::optional<std::size_t> position_of_named(std::span<const std::optional<std::string>> entries,
                                             std::string_view name);

// The bytes as text when they are valid UTF-8.
std::optional<std::string> utf8_or_none(std::span<const std::uint8_t> bytes);

// The name of the preset in pool slot `slot` (0-based), or "(EMPTY)".
std::string pool_slot_label(const Project& project, std::uint64_t slot);

// A file name as text (invalid sequences replaced) in upper case.
std::string upper_file_name(const std::filesystem::path& name);

// The two-byte program change of pattern n on `channel` (1-16); none for
// another channel.
std::optional<std::array<std::uint8_t, 2>> program_change_bytes(int channel, std::uint64_t n);

// Name entry on the naming screen: FUNC's press puts the character grid on the
// character under the text cursor; its release enters the character picked
// on the grid (ui/naming).
void naming_char_cell(NameBuffer& buffer);
void naming_enter_picked(NameBuffer& buffer);

}  // namespace quill
