// The parsed command line: one field per option, filled by parse_command_line and
// read later by main, the application start-up and the offline renderer.
//
// Tracks, steps, sub pages and patterns are 0-based although the user types them
// 1-based. Values that name things of the project model are kept as plain numbers
// in the model's own numbering (see the field comments); nothing is compared with a
// project here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quill {

// Kinds of a panel key, numbered in the order of the shared panel-key type.
enum class CliKeyKind : std::uint8_t {
    Trig, PageKey, Func, Trk, Ptn, Song, Keyboard, Rec, Play, Stop, Yes, No,
    Up, Down, Left, Right, Page, Tempo, Samples, Settings, PresetKit,
};

// A panel key named on the command line: kind and index (the index counts for
// Trig 0-15 and PageKey 0-5 only and is 0 otherwise).
struct CliKey {
    CliKeyKind kind = CliKeyKind::Trig;
    std::uint8_t index = 0;
    bool operator==(const CliKey&) const = default;
};

struct CliTrackStep {
    std::size_t track = 0;  // 0-15
    std::size_t step = 0;   // 0-127
    bool operator==(const CliTrackStep&) const = default;
};

struct CliIdValue {
    std::size_t id = 0;  // parameter id 0-195
    std::int16_t value = 0;
    bool operator==(const CliIdValue&) const = default;
};

struct CliSize {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const CliSize&) const = default;
};

struct CliSlices {
    std::size_t count = 1;  // 1-64
    bool transient = false;  // cut by transient detection instead of equal parts
    bool operator==(const CliSlices&) const = default;
};

// A sample to load into a new slot for a track: a file path or a "factory:" reference.
struct CliSamp {
    std::size_t track = 0;  // 0-15
    std::string file;
    bool operator==(const CliSamp&) const = default;
};

// One project edit; the variant's index is the edit's tag (0-6).
namespace cli_edit {
struct AddTrig {
    std::size_t track = 0, step = 0;
    bool operator==(const AddTrig&) const = default;
};
struct AddLock {
    std::size_t track = 0, step = 0, id = 0;
    std::int16_t value = 0;
    bool operator==(const AddLock&) const = default;
};
struct ClearLocks {
    std::size_t track = 0, step = 0;
    bool operator==(const ClearLocks&) const = default;
};
struct SetTrackValue {
    std::size_t track = 0, id = 0;
    std::int16_t value = 0;
    bool operator==(const SetTrackValue&) const = default;
};
struct SetSwing {
    std::int16_t value = 50;  // 50-80
    bool operator==(const SetSwing&) const = default;
};
struct MetronomeOn {
    bool operator==(const MetronomeOn&) const = default;
};
struct SetFxValue {
    std::size_t index = 0;  // any size; an index past the pattern's fx values does nothing
    std::int16_t value = 0;
    bool operator==(const SetFxValue&) const = default;
};
}  // namespace cli_edit

using CliEdit = std::variant<cli_edit::AddTrig, cli_edit::AddLock, cli_edit::ClearLocks,
                             cli_edit::SetTrackValue, cli_edit::SetSwing,
                             cli_edit::MetronomeOn, cli_edit::SetFxValue>;

// One item of the --do script, in the variant order PressKey, ReleaseKey, TapKey,
// TurnKnob, WaitFrames.
namespace do_action {
struct PressKey {
    CliKey key;
    bool operator==(const PressKey&) const = default;
};
struct ReleaseKey {
    CliKey key;
    bool operator==(const ReleaseKey&) const = default;
};
struct TapKey {
    CliKey key;
    bool operator==(const TapKey&) const = default;
};
struct TurnKnob {
    char knob = 'A';  // 'A'-'H' (knobs 0-7) or 'L' (the LEVEL/DATA knob, 8)
    std::int32_t steps = 0;
    bool operator==(const TurnKnob&) const = default;
};
struct WaitFrames {
    std::uint32_t frames = 3;
    bool operator==(const WaitFrames&) const = default;
};
}  // namespace do_action

using DoAction = std::variant<do_action::PressKey, do_action::ReleaseKey, do_action::TapKey,
                              do_action::TurnKnob, do_action::WaitFrames>;

// Every field starts absent (none, empty or false); smp_cursor starts at 0.
struct CliOptions {
    std::optional<std::string> screenshot;  // empty text: the default name
    std::optional<CliSize> size;            // raw values; see window_inner_size
    std::optional<std::uint8_t> page;       // Page 0-5: Trig, Src, Fltr, Amp, Fx, Mod
    std::optional<std::uint8_t> machine;    // Machine 0-7: Oneshot ... Midi
    std::optional<CliSlices> slices;
    std::optional<std::size_t> sub;         // 0-5
    std::optional<std::string> screen;      // one of SCREEN_NAMES
    std::vector<std::size_t> menu;          // menu rows, any size
    bool perform = false;
    bool demo = false;
    std::optional<std::uint8_t> demo_song;  // 0-5
    std::vector<std::string> hold;          // lower-cased, trimmed words
    std::optional<std::string> render_wav;
    std::optional<float> seconds;
    std::vector<std::size_t> tracks;        // 0-15
    std::optional<std::size_t> hit;         // 0-15
    std::optional<std::uint8_t> stage;      // 1-8
    std::optional<std::size_t> pattern;     // 0-127
    std::vector<CliSamp> samp;
    std::optional<std::uint32_t> loops;
    bool song = false;
    std::optional<float> tail;
    std::optional<std::vector<std::size_t>> only_trigs;  // present and empty: keep no trigs
    std::vector<std::size_t> mute;
    std::vector<CliTrackStep> untrig;
    std::vector<CliEdit> edits;
    bool keep_message = false;
    bool empty = false;
    std::vector<std::size_t> chain;         // pattern indices 0-127
    std::vector<DoAction> do_actions;
    bool blink_off = false;
    bool no_playhead = false;
    std::optional<bool> tooltips;
    std::optional<bool> mouse_focus;
    std::optional<std::string> smp_dir;
    std::size_t smp_cursor = 0;
    bool smp_act = false;
    std::optional<std::string> lib_pop;     // lower-cased
    bool step_rec = false;
    bool per_track = false;
    std::optional<std::array<std::int32_t, 6>> euc;  // pl1, pl2, ro1, ro2, tro, op, raw
    bool song_demo = false;
    std::optional<std::size_t> track;       // 0-15
    std::vector<CliIdValue> set;
    std::vector<CliIdValue> lock;
    std::optional<std::int8_t> micro;       // -23..23
    bool grid = false;
    bool mute_mode = false;
    bool map_mode = false;
    bool reset_dialog = false;
    bool factory_dialog = false;
    std::optional<std::uint8_t> load_dialog;
    bool episode_menu = false;
    std::optional<std::string> make_factory;
    std::optional<std::string> help_html;

    bool operator==(const CliOptions&) const = default;
};

}  // namespace quill
