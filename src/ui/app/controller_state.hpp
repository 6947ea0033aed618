// Small records of the App's controller and frame state: the pattern cue, the
// pending confirmations, held notes and holds timed by the frame.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/small_vec.hpp"
#include "params/counts.hpp"
#include "ui/app/panel_keys.hpp"
#include "ui/app/platform.hpp"
#include "ui/keymap_model/keymap.hpp"

namespace quill {

// The pattern cued to start after the playing one. `position` (a song row or
// chain position) means something only with `from_sequence`; everything only
// while `pending`.
struct QueuedPattern {
    bool pending = false;
    std::uint64_t pattern = 0;
    bool from_sequence = false;
    std::uint64_t position = 0;

    bool operator==(const QueuedPattern&) const = default;
};

// A SAMP or LFO DEST change made with a knob that waits for YES; the old value
// goes back when the user goes elsewhere.
struct PendingConfirm {
    bool active = false;
    std::uint64_t track = 0;
    std::uint64_t param = 0;
    std::int16_t old_value = 0;

    bool operator==(const PendingConfirm&) const = default;
};

// A step-recorded note whose length is measured until its key is released.
struct NoteTake {
    std::uint64_t track = 0;
    std::uint64_t step = 0;
    PanelKey key;
    SteadyTime pressed{};
};

// The KEYBOARD-mode note a trig key sounds, for its note off.
struct KbNote {
    std::uint64_t track = 0;
    std::int16_t note = 0;

    bool operator==(const KbNote&) const = default;
};

// The TRACK SWAP hold: the two held trig keys (lower first) and the instant
// the hold counts from; no instant means no hold.
struct SwapHold {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::optional<SteadyTime> since;
};

// A modulation destination changed on SETUP and not yet confirmed.
struct PendingDest {
    std::uint8_t knob = 0;  // 0..3
    std::int16_t old_value = 0;
};

// The state of a screenshot run, present only in such runs. The pending
// counter is shared with the writer of the picture.
struct ScreenshotState {
    std::string name;  // empty: no name
    std::string args;  // the program's arguments, for the log line
    std::shared_ptr<std::atomic<std::uint64_t>> pending =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint32_t frames = 0;
    std::uint32_t request_frame = 0;
    bool requested = false;
    bool closed = false;  // the window was told to close
};

// Key learning: a modifier pressed while learning, and whether another key
// came while it was held.
struct PendingModifier {
    KeyCombo combo;
    bool other_key = false;
};

// A key learned for a control while the key was bound to another one.
struct KeyConflict {
    KeyCombo combo;
    Action new_action;
    Action old_action;
};

// The last NRPN number received on one MIDI channel.
struct NrpnNumber {
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
};

// The SYSEX RECEIVE target: kind 0 patterns (index = the pattern slot), kind
// 1 presets (index = bank 1-8, 0 = any bank).
struct SysexListen {
    std::uint8_t kind = 0;
    std::uint64_t index = 0;

    bool operator==(const SysexListen&) const = default;
};

// The record source last sent to the engine: (mode, index).
struct RecordSourcePair {
    std::int64_t mode = 0;
    std::int64_t index = 0;

    bool operator==(const RecordSourcePair&) const = default;
};

// A rectangle in the window's points.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

using TrigFlags = std::array<bool, TRACK_COUNT>;

// The value a knob shows for a parameter of the active track, and whether it
// is the lock of a held trig.
struct EffectiveParam {
    std::int16_t value = 0;
    bool is_lock = false;

    bool operator==(const EffectiveParam&) const = default;
};

// Trig key numbers (0-15) and step numbers, in key order; one per trig key at
// the most, so they never leave the inline storage.
using HeldTrigKeys = SmallVec<std::uint8_t, TRIG_KEY_COUNT>;
using HeldSteps = SmallVec<std::uint64_t, TRIG_KEY_COUNT>;

}  // namespace quill
