// The device's screen modes and panel controls as the App counts them: which
// panel keys are held, and how many keys and knobs the panel has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "ui/keymap_model/keymap.hpp"
#include "ui/midi_ui/panel_midi.hpp"  // TRIG_KEY_COUNT

namespace quill {

// The screen mode of the device, one byte.
enum class Screen : std::uint8_t {
    Main = 0, Tempo = 1, Length = 2, Sampling = 3, Trim = 4, Naming = 5, Assign = 6,
    SendFx = 7, Mixer = 8, KbSetup = 9, PresetKit = 10, Library = 11, Tags = 12,
    Machine = 13, Quantize = 14, Sequencer = 15, Chain = 16, Song = 17, Allocate = 18,
    SliceMenu = 19, SliceGrid = 20, SliceEdit = 21, Samples = 22, Setup = 23, Settings = 24,
};

using PanelKind = PanelKey::Kind;

inline constexpr std::size_t PAGE_KEY_COUNT = 6;
// Knobs 0-7 are the data knobs A-H, 8 LEVEL/DATA, 9 MAIN VOL.
inline constexpr std::size_t KNOB_COUNT = 10;
inline constexpr std::uint8_t LEVEL_KNOB = 8;
inline constexpr std::uint8_t MAIN_VOL_KNOB = 9;

// Whether a key can reach the controller: a trig key below 16 or a page key
// below 6 (key-map files and scripts may name others). Keys of other kinds
// carry no index and always can.
constexpr bool panel_key_exists(PanelKind kind, std::uint8_t index) noexcept {
    if (kind == PanelKind::Trig) return index < TRIG_KEY_COUNT;
    if (kind == PanelKind::PageKey) return index < PAGE_KEY_COUNT;
    return true;
}

// The key with its index dropped for the kinds that carry none, so that two
// equal keys are alike in every field.
constexpr PanelKey panel_key(PanelKind kind, std::uint8_t index = 0) noexcept {
    return PanelKey{kind, (kind == PanelKind::Trig || kind == PanelKind::PageKey) ? index : std::uint8_t{0}};
}

// Hashes a key by its kind, and by its index for Trig and PageKey only, to go
// with PanelKey's equality.
struct PanelKeyHash {
    std::size_t operator()(const PanelKey& k) const noexcept {
        const std::size_t kind = static_cast<std::size_t>(k.kind);
        return k.has_index() ? (kind << 8) | k.index : kind << 8;
    }
};

// Press counts of the panel keys held now, from the mouse and mapped PC keys
// alike. An entry may stay with count 0.
using HeldKeys = std::unordered_map<PanelKey, std::uint8_t, PanelKeyHash>;

template <class T>
using PanelKeyMap = std::unordered_map<PanelKey, T, PanelKeyHash>;
using PanelKeySet = std::unordered_set<PanelKey, PanelKeyHash>;

}  // namespace quill
