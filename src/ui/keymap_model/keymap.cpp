#include "ui/keymap_model/keymap.hpp"

#include <array>
#include <utility>

namespace quill {
namespace {

using PK = PanelKey::Kind;

// The data knobs' keys, knob A to H: (down, up).
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> KNOB_KEYS{{
    {"A", "S"}, {"D", "F"}, {"G", "H"}, {"J", "K"}, {"Z", "X"}, {"C", "V"}, {"B", "N"}, {"M", "Comma"},
}};

void bind(Keymap& map, KeyCombo combo, Action action) {
    map.entries.push_back(KeyBinding{std::move(combo), action});
}

}  // namespace

KeyCombo KeyCombo::from_key(KeyModifiers mods, std::string_view key) {
    std::string text;
    if (mods.ctrl) text += "Ctrl+";
    if (mods.alt) text += "Alt+";
    if (mods.shift) text += "Shift+";
    const Kind kind = text.empty() ? Kind::Key : Kind::Chord;
    text += key;
    return KeyCombo{kind, std::move(text)};
}

Keymap Keymap::defaults() {
    Keymap map;
    map.version = CURRENT_VERSION;
    constexpr std::string_view trig_keys[16] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                                "Q", "W", "E", "R", "T", "Y", "U", "I"};
    for (std::uint8_t i = 0; i < 16; ++i)
        bind(map, KeyCombo::key(std::string(trig_keys[i])), Action::press({PK::Trig, i}));
    constexpr std::string_view page_keys[6] = {"F5", "F6", "F7", "F8", "F9", "F10"};
    for (std::uint8_t i = 0; i < 6; ++i)
        bind(map, KeyCombo::key(std::string(page_keys[i])), Action::press({PK::PageKey, i}));
    constexpr std::pair<std::string_view, PK> panel_keys[] = {
        {"Space", PK::Play},  {"Escape", PK::Stop},   {"F1", PK::Rec},           {"F2", PK::Tempo},
        {"F3", PK::Samples},  {"Tab", PK::Func},      {"Enter", PK::Yes},        {"Backspace", PK::No},
        {"Up", PK::Up},       {"Down", PK::Down},     {"Left", PK::Left},        {"Right", PK::Right},
        {"P", PK::Page},      {"O", PK::Ptn},         {"L", PK::Keyboard},       {"F4", PK::Settings},
        {"F11", PK::Song},    {"F12", PK::PresetKit},
    };
    for (const auto& [name, kind] : panel_keys) bind(map, KeyCombo::key(std::string(name)), Action::press({kind, 0}));
    bind(map, KeyCombo{KeyCombo::Kind::Shift, {}}, Action::press({PK::Trk, 0}));
    for (std::uint8_t k = 0; k < KNOB_KEYS.size(); ++k) {
        bind(map, KeyCombo::key(std::string(KNOB_KEYS[k].first)), Action::turn(k, false));
        bind(map, KeyCombo::key(std::string(KNOB_KEYS[k].second)), Action::turn(k, true));
    }
    bind(map, KeyCombo::key("Minus"), Action::turn(9, false));
    bind(map, KeyCombo::key("Plus"), Action::turn(9, true));
    bind(map, KeyCombo::chord("Shift+Minus"), Action::turn(8, false));
    bind(map, KeyCombo::chord("Shift+Plus"), Action::turn(8, true));
    return map;
}

std::optional<Action> Keymap::lookup(const KeyCombo& combo) const {
    for (const KeyBinding& b : entries)
        if (b.combo == combo) return b.action;
    return std::nullopt;
}

}  // namespace quill
