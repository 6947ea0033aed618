// The 41 settings that the SETTINGS value pages edit (setting ids 0..40): the
// row label, the settings.json key, the field of Settings, how the value shows
// and how LEFT and RIGHT step it. A row of a value page is a pair (setting id,
// parameter); the parameter is the track 0..15 for TRACK {} CHANNEL (id 20)
// and 0 for every other id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "model/settings.hpp"

namespace quill {

inline constexpr std::size_t SETTING_COUNT = 41;

// Setting ids the menus name.
namespace setting_id {
inline constexpr std::uint8_t INPUT_FROM = 9;
inline constexpr std::uint8_t OUTPUT_TO = 10;
inline constexpr std::uint8_t MIDI_IN = 18;
inline constexpr std::uint8_t MIDI_OUT = 19;
inline constexpr std::uint8_t TRACK_CHANNEL = 20;
inline constexpr std::uint8_t USB_IN = 25;
inline constexpr std::uint8_t USB_OUT = 26;
inline constexpr std::uint8_t INT_TO_MAIN = 27;
inline constexpr std::uint8_t USB_TO_MAIN_DB = 28;
inline constexpr std::uint8_t PRE_POST = 29;
inline constexpr std::uint8_t USB_DEV_IN = 30;
inline constexpr std::uint8_t USB_DEV_OUT = 31;
}  // namespace setting_id

// How the value shows at the row's right end.
enum class SettingShow : std::uint8_t {
    Check,       // a check box with the flag
    FlagText,    // texts[0] for a clear flag, texts[1] for a set one
    List,        // texts[n] for the stored n; "?" beyond the list
    Number,      // texts[0] for 0, else the decimal number
    DeviceName,  // the name in upper case; texts[0] when empty
    UsbOut,      // texts[n]; texts[3] is a format of the left and right tracks (1-16)
    Decibel,     // texts[0] formatted with the number
};

// How LEFT (-1) and RIGHT (+1) change the value.
enum class SettingStep : std::uint8_t {
    Invert,       // the flag is inverted
    Wrap,         // the non-negative remainder of (value + step) divided by `limit`
    Clamp,        // value + step kept within 0..limit
    DeviceName,   // the next or previous name of the port or device list
    UsbOutCycle,  // MAIN -> L:T/R:T -> EXT -> OFF -> MAIN (RIGHT), the other way with LEFT
};

using SettingField = std::variant<bool Settings::*, std::uint8_t Settings::*, std::string Settings::*,
                                  TrackChannels Settings::*>;

struct SettingDef {
    std::string_view label;  // "TRACK {} CHANNEL" is a format of the track number 1-16
    std::string_view key;    // in settings.json
    SettingField field;
    SettingShow show;
    std::array<std::string_view, 4> texts;  // unused places are empty
    SettingStep step;
    std::uint8_t limit;      // Wrap: the count; Clamp: the largest value
};

// Indexed by setting id.
extern const std::array<SettingDef, SETTING_COUNT> SETTING_DEFS;

}  // namespace quill
