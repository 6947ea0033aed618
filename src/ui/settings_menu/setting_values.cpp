// The value pages: which settings they list, how a value shows and how LEFT and
// RIGHT step it.
#include <algorithm>
#include <array>
#include <variant>

#include <fmt/format.h>

#include "cli/unicode_text.hpp"
#include "ui/settings_menu/setting_table.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

namespace {

// Maps a row of a value page to its label, its shown value and its next value. settings_menu_rows
// hands out a page's (id, parameter) pairs; setting_label, setting_value and change_setting take
// such a pair, and the last two work on the Settings inside the given SettingsMenu. Both sort a
// setting by its field type: flags and names are dealt with first, and numbers go through
// number_of. Stepping changes only memory, so the caller has to save afterwards.
constexpr std::array<SettingRow, 6> SYNC_ROWS{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}};
// The order here is the order on screen, not id order: the two PC MIDI port rows (18 and 19) come
// first.
constexpr std::array<SettingRow, 14> PORTS_ROWS{{{18, 0}, {19, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0},
                                                  {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}}};
constexpr std::array<SettingRow, 20> CHANNELS_ROWS = [] {
    std::array<SettingRow, 20> rows{};
    // Rows 0..15 carry the track as parameter; the fixed rows 16..19 below follow them without a
    // gap only while TRACK_COUNT is 16.
    for (std::uint8_t t = 0; t < TRACK_COUNT; ++t) rows[t] = {setting_id::TRACK_CHANNEL, t};
    rows[16] = {21, 0};
    rows[17] = {22, 0};
    rows[18] = {23, 0};
    rows[19] = {24, 0};
    return rows;
}();
constexpr std::array<SettingRow, 9> PERSONALIZE_ROWS{
    {{32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0}}};

// USB OUT values in the order RIGHT steps through them: MAIN, L:T/R:T, EXT, OFF.
constexpr std::array<std::uint8_t, 4> USB_OUT_CYCLE{0, 3, 1, 2};

// Counts the non-empty texts, which equals the first index without a text only because unused
// places come last. INT TO MAIN has 3, so a stored 3 is out of the list.
std::size_t text_count(const SettingDef& def) {
    return static_cast<std::size_t>(
        std::count_if(def.texts.begin(), def.texts.end(), [](std::string_view t) { return !t.empty(); }));
}

// The % of C++ keeps the sign of the left side, so a step below zero needs the second round: a =
// -1, b = 3 gives -1, then 2, then 2. b must be above 0.
int euclid_mod(int a, int b) { return ((a % b) + b) % b; }

// The field's number (the track's channel for TRACK {} CHANNEL), or nothing
// for flags and names.
template <class S>
auto number_of(S& s, const SettingDef& def, std::uint8_t param) -> decltype(&s.usb_in) {
    // p points at the variant's member pointer, hence the two stars: one reads the member pointer,
    // the other applies it to s. The return type follows S, so a const Settings yields a pointer
    // to const and setting_value cannot write through it.
    if (const auto* p = std::get_if<std::uint8_t Settings::*>(&def.field)) return &(s.**p);
    if (const auto* p = std::get_if<TrackChannels Settings::*>(&def.field))
        return param < TRACK_COUNT ? &(s.**p)[param] : nullptr;
    return nullptr;
}

// The lists are those the menu holds from when its page was entered; they are not read again on
// each step.
const std::vector<std::string>* device_list(const SettingsMenu& menu, std::uint8_t id) {
    switch (id) {
    case setting_id::MIDI_IN: return &menu.midi_in_names;
    case setting_id::MIDI_OUT: return &menu.midi_out_names;
    case setting_id::USB_DEV_IN: return &menu.audio_in_names;
    case setting_id::USB_DEV_OUT: return &menu.audio_out_names;
    default: return nullptr;
    }
}

}  // namespace

std::optional<std::span<const SettingRow>> settings_menu_rows(const MenuPos& pos) {
    switch (pos.id) {
    // The spans refer to arrays with static lifetime, so callers may keep them after the call.
    case menu_id::SYNC: return std::span<const SettingRow>(SYNC_ROWS);
    case menu_id::PORTS: return std::span<const SettingRow>(PORTS_ROWS);
    case menu_id::CHANNELS: return std::span<const SettingRow>(CHANNELS_ROWS);
    case menu_id::PERSONALIZE: return std::span<const SettingRow>(PERSONALIZE_ROWS);
    default: return std::nullopt;
    }
}

std::string setting_label(std::uint8_t id, std::uint8_t param) {
    if (id >= SETTING_COUNT) return {};
    if (id == setting_id::TRACK_CHANNEL) return fmt::format("TRACK {} CHANNEL", param + 1);
    return std::string(SETTING_DEFS[id].label);
}

std::string number_label(std::uint8_t n, std::string_view word) {
    return n == 0 ? std::string(word) : std::to_string(n);
}

MenuValue setting_value(const SettingsMenu& menu, std::uint8_t id, std::uint8_t param) {
    if (id >= SETTING_COUNT) return MenuValue::none();
    const SettingDef& def = SETTING_DEFS[id];
    const Settings& s = menu.settings;
    if (const auto* flag = std::get_if<bool Settings::*>(&def.field)) {
        const bool on = s.**flag;
        if (def.show == SettingShow::Check) return MenuValue::check(on);
        return MenuValue::of_text(std::string(def.texts[on ? 1 : 0]));
    }
    if (const auto* name = std::get_if<std::string Settings::*>(&def.field)) {
        const std::string& text = s.**name;
        // Only the shown text is in upper case. The stored name keeps its spelling, because
        // cycle_device_name looks it up by exact comparison.
        return MenuValue::of_text(text.empty() ? std::string(def.texts[0]) : to_upper_unicode(text));
    }
    const std::uint8_t* n = number_of(s, def, param);
    if (!n) return MenuValue::none();
    switch (def.show) {
    case SettingShow::Number: return MenuValue::of_text(number_label(*n, def.texts[0]));
    case SettingShow::Decibel: return MenuValue::of_text(fmt::format("+{}", *n));
    case SettingShow::UsbOut:
        // The tracks are stored from 0: usb_out_l 0 and usb_out_r 1 show as L:T1/R:T2. The other
        // values fall through to the plain list with its bounds check.
        if (*n == USB_OUT_TWO_TRACKS)
            return MenuValue::of_text(fmt::format("L:T{}/R:T{}", s.usb_out_l + 1, s.usb_out_r + 1));
        [[fallthrough]];
    default:
        return MenuValue::of_text(*n < text_count(def) ? std::string(def.texts[*n]) : std::string("?"));
    }
}

std::string cycle_device_name(std::span<const std::string> names, std::string_view stored, int direction) {
    if (names.empty()) return {};
    const auto it = std::find(names.begin(), names.end(), stored);
    // One position more than there are names, as position 0 stands for no name. With two names and
    // the second stored, position is 2 and count 3: RIGHT gives 0 (no name), LEFT gives 1 (the
    // first name). LEFT from no name gives -1, which wraps to 2, the last name.
    const int count = static_cast<int>(names.size()) + 1;
    const int position = it == names.end() ? 0 : static_cast<int>(it - names.begin()) + 1;
    const int next = euclid_mod(position + direction, count);
    return next == 0 ? std::string() : names[static_cast<std::size_t>(next - 1)];
}

void change_setting(SettingsMenu& menu, std::uint8_t id, std::uint8_t param, int direction) {
    if (id >= SETTING_COUNT) return;
    const SettingDef& def = SETTING_DEFS[id];
    Settings& s = menu.settings;
    // Flags and names are finished in this first switch; the steps left over all need a number,
    // which is fetched once below it.
    switch (def.step) {
    case SettingStep::Invert:
        if (const auto* flag = std::get_if<bool Settings::*>(&def.field)) s.**flag = !(s.**flag);
        return;
    case SettingStep::DeviceName:
        if (const auto* name = std::get_if<std::string Settings::*>(&def.field)) {
            const std::vector<std::string>* names = device_list(menu, id);
            s.**name = cycle_device_name(names ? std::span<const std::string>(*names) : std::span<const std::string>(),
                                         s.**name, direction);
        }
        return;
    default:
        break;
    }
    // Null for a track parameter out of range or a field that is no number; nothing is changed
    // then.
    std::uint8_t* n = number_of(s, def, param);
    if (!n) return;
    // The sums are made in int and narrowed only after the wrap or clamp. Done in eight bits, 0 -
    // 1 would become 255 and clamp to the top instead of to 0.
    switch (def.step) {
    case SettingStep::Wrap:
        *n = static_cast<std::uint8_t>(euclid_mod(int{*n} + direction, def.limit));
        return;
    case SettingStep::Clamp:
        *n = static_cast<std::uint8_t>(std::clamp(int{*n} + direction, 0, int{def.limit}));
        return;
    case SettingStep::UsbOutCycle: {
        // A value outside the cycle steps as MAIN would.
        const auto it = std::find(USB_OUT_CYCLE.begin(), USB_OUT_CYCLE.end(), *n);
        // Steps the place in the cycle, not the stored value: EXT is stored as 1 at place 2, so
        // RIGHT goes to place 3, which holds 2 (OFF).
        const int at = it == USB_OUT_CYCLE.end() ? 0 : static_cast<int>(it - USB_OUT_CYCLE.begin());
        *n = USB_OUT_CYCLE[static_cast<std::size_t>(euclid_mod(at + direction, static_cast<int>(USB_OUT_CYCLE.size())))];
        return;
    }
    default:
        return;
    }
}

}  // namespace quill
