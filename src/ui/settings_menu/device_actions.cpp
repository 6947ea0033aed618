// The device branches of SETTINGS: settings saved and applied, the audio
// routing rows and pages, the USB OUT pairing, SysEx dumps sent and reception
// armed, USB CONFIG, OS UPGRADE and FORMAT.
#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "audio/midi/midi_ports.hpp"
#include "audio/midi/midi_sysex_dump.hpp"
#include "model/project_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/setting_table.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

using namespace settings_detail;

namespace {

constexpr std::uint8_t USB_IN_MAIN = 0;
constexpr std::uint8_t USB_OUT_MAIN = 0;
constexpr std::uint8_t USB_OUT_EXT = 1;
constexpr std::uint8_t INT_TO_MAIN_OFF = 0;
constexpr std::uint8_t INT_TO_MAIN_AUTO = 2;
constexpr std::size_t MAIN_OTHER_SOURCES = 5;  // DEL, REV, CHR, L, R
constexpr std::size_t FX_OTHER_SOURCES = 4;    // DEL, CHR, L, R
constexpr std::size_t KB = 1024;
constexpr std::string_view USB_AUDIO_OFF = "USB audio is off: set SYSTEM > USB CONFIG to USB AUDIO/MIDI";

// Indexed by the row of the USB CONFIG menu, which is also the value stored in usb_config, so the
// order here must follow those values.
constexpr std::array<std::string_view, 3> USB_CONFIG_MESSAGES{
    "TUNNELCAST: Quillbeat has no Tunnelcast. USB audio is off",
    "USB MIDI: USB audio is off. MIDI uses the MIDI ports of the PC",
    "USB AUDIO/MIDI: USB IN and USB OUT are on. Select PC USB IN and PC USB OUT in AUDIO ROUTING",
};

template <class Mask>
void invert_bit(Mask& mask, std::uint8_t bit) {
    // The shift and the xor may widen a small Mask to int, hence the cast back. Mask 0b0101 with
    // bit 2 becomes 0b0001, and a second call brings 0b0101 back.
    mask = static_cast<Mask>(mask ^ (Mask{1} << bit));
}

// The hint after a routing value changed; empty for none.
std::string routing_hint(const Settings& s, std::uint8_t id) {
    // The USB IN and USB OUT cases do not look at this: change_routing refuses both rows before
    // any change while USB audio is off.
    const bool usb_audio = s.usb_config == USB_CONFIG_AUDIO_MIDI;
    switch (id) {
    case setting_id::USB_IN:
        if (s.usb_in == USB_IN_MAIN && s.usb_dev_in.empty()) return "USB IN: select the audio device with PC USB IN";
        return {};
    case setting_id::USB_OUT:
        if (s.usb_out == USB_OUT_TWO_TRACKS)
            return "USB OUT: press a trig key two times for one track in stereo, or two trig keys for left and right";
        if ((s.usb_out == USB_OUT_MAIN || s.usb_out == USB_OUT_EXT) && s.usb_dev_out.empty())
            return "USB OUT: select the audio device with PC USB OUT";
        return {};
    case setting_id::INT_TO_MAIN:
        if (!usb_audio) return std::string(USB_AUDIO_OFF);
        if (s.int_to_main == INT_TO_MAIN_OFF) return "INT TO MAIN OFF: the internal sound does not go to the main output";
        if (s.int_to_main == INT_TO_MAIN_AUTO)
            return "INT TO MAIN AUTO: no internal sound at the main output while USB audio runs";
        return {};
    default:
        return usb_audio ? std::string() : std::string(USB_AUDIO_OFF);
    }
}

// Sends the whole project when sysex_kind is 0, else the stored pattern under the cursor, as JSON
// text wrapped in one dump message. The cursor has no effect on a project dump, whose index stays
// 0.
void sysex_send(App& app, std::uint64_t cursor) {
    const bool connected = app.midi_ports && midi_out_connected(*app.midi_ports);
    if (!connected) {
        // No output chosen, or the chosen one is not open.
        const bool chosen = app.midi_ports && !app.midi_ports->output_name.empty();
        app.set_status_message_owned(
            chosen ? fmt::format("SYSEX SEND failed: {}", NO_MIDI_OUTPUT)
                   : std::string("SYSEX SEND: select a MIDI output (MIDI CONFIG > PORT CONFIG > PC MIDI OUT)"));
        return;
    }
    Project& p = app.project;
    // Has to come before the payload is built: the pattern dump below reads the stored list, not
    // the working pattern.
    p.store_pattern();
    std::string payload;
    SysexDumpType type = SysexDumpType::Project;
    std::uint32_t index = 0;
    if (app.settings_menu.sysex_kind == 0) {
        payload = p.to_json_compact();
    } else {
        // Limited before the cast, so a large cursor ends at the last pattern instead of wrapping:
        // 2^32 would otherwise turn into 0.
        index = static_cast<std::uint32_t>(std::min<std::uint64_t>(cursor, PATTERN_COUNT - 1));
        // The list can be shorter than PATTERN_COUNT, and a row past its end sends nothing.
        if (index >= p.patterns.size()) return;
        payload = p.patterns[index].to_json_compact();
        type = SysexDumpType::Pattern;
    }
    const std::vector<std::uint8_t> message =
        build_sysex_dump(static_cast<std::uint8_t>(type), index,
                         std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    const Status sent = midi_send_checked(*app.midi_ports, message);
    if (!sent) {
        app.set_status_message_owned(fmt::format("SYSEX SEND failed: {}", sent.error()));
        return;
    }
    // Whole KB of the finished message, rounded down: 2500 bytes are told as 2 KB.
    app.set_status_message_owned(fmt::format("SYSEX SEND: {} KB sent", message.size() / KB));
}

// Only arms the reception: what to expect and the cursor row are left in sysex_listen. Unlike
// sending, it asks for a chosen input name, not for an open connection.
void sysex_receive(App& app, std::uint64_t cursor) {
    if (!app.midi_ports || app.midi_ports->input_name.empty()) {
        app.set_status_message("SYSEX RECEIVE: select a MIDI input (MIDI CONFIG > PORT CONFIG > PC MIDI IN)");
        return;
    }
    app.sysex_listen = SysexListen{static_cast<std::uint8_t>(app.settings_menu.sysex_kind == 0 ? 0 : 1), cursor};
    app.set_status_message("SYSEX RECEIVE: listening. NO = stop");
}

// Two presses make a pair: the first is kept in usb_pairing, the second writes both channels. Keys
// 2 and 5 give usb_out_l = 2 and usb_out_r = 5, told as tracks 3 and 6; key 2 twice gives track 3
// in stereo.
void usb_out_pairing(App& app, std::uint8_t key) {
    SettingsMenu& m = app.settings_menu;
    if (!m.usb_pairing.active) {
        m.usb_pairing = UsbPairing{true, key};
        app.set_status_message_owned(
            fmt::format("USB OUT: T{} again = stereo; another trig key = the right channel", key + 1));
        return;
    }
    const std::uint8_t first = m.usb_pairing.track;
    // Cleared before the save, so the next press starts a new pair even when the settings could
    // not be written.
    m.usb_pairing = UsbPairing{};
    m.settings.usb_out_l = first;
    m.settings.usb_out_r = key;
    if (!app.save_settings()) return;
    if (first == key) app.set_status_message_owned(fmt::format("USB OUT: track {} in stereo", key + 1));
    else app.set_status_message_owned(fmt::format("USB OUT: left = track {}, right = track {}", first + 1, key + 1));
}

}  // namespace

// The result only tells whether the file was written. The settings are applied either way, so a
// change works in this run even if it is not stored. On false the error is already on the status
// bar, and callers leave out their own message so as not to cover it.
bool App::save_settings() {
    const Status written = settings_menu.settings.save();
    if (!written) set_status_message_owned(fmt::format("Settings not saved: {}", written.error()));
    apply_settings();
    return written.ok();
}

void App::change_routing(std::uint8_t id, int direction) {
    SettingsMenu& m = settings_menu;
    const bool usb_audio = m.settings.usb_config == USB_CONFIG_AUDIO_MIDI;
    if ((id == setting_id::USB_IN || id == setting_id::USB_OUT) && !usb_audio) {
        set_status_message_owned(
            fmt::format("{}: set SYSTEM > USB CONFIG to USB AUDIO/MIDI first", setting_label(id, 0)));
        return;
    }
    // Ends a half-made pairing; otherwise a trig key pressed before this change would still count
    // as the left channel.
    m.usb_pairing = UsbPairing{};
    change_setting(m, id, 0, direction);
    // A failed write keeps its message rather than a hint.
    if (!save_settings()) return;
    if (std::string hint = routing_hint(m.settings, id); !hint.empty()) set_status_message_owned(std::move(hint));
}

void App::settings_trig_key(std::uint8_t key) {
    SettingsMenu& m = settings_menu;
    if (m.path.empty() || key >= TRACK_COUNT) return;
    const MenuPos& top = m.path.back();
    Settings& s = m.settings;
    if (top.id == menu_id::AUDIO_ROUTING) {
        // Row 3 is ROUTING_IDS[1], since rows 0 and 1 open the two submenus (see the row - 2 in
        // device_menu_action).
        if (top.cursor == 3 && s.usb_config == USB_CONFIG_AUDIO_MIDI && s.usb_out == USB_OUT_TWO_TRACKS) usb_out_pairing(*this, key);
        return;
    }
    if (top.id != menu_id::TO_MAIN && top.id != menu_id::TO_SEND_FX) return;
    const bool to_main = top.id == menu_id::TO_MAIN;
    // Page 0 switches the tracks, any other page the further sources, each in a mask of its own.
    if (top.arg == 0) {
        invert_bit(to_main ? s.main_trk : s.fx_trk, key);
    } else {
        // Keys past the sources of this page do nothing, so no unused bit gets into the stored
        // mask.
        if (key >= (to_main ? MAIN_OTHER_SOURCES : FX_OTHER_SOURCES)) return;
        invert_bit(to_main ? s.main_oth : s.fx_oth, key);
    }
    save_settings();
}

namespace settings_detail {

void device_menu_action(App& app, const MenuPos& pos, std::uint64_t row) {
    SettingsMenu& m = app.settings_menu;
    switch (pos.id) {
    case menu_id::SYNC:
    case menu_id::PORTS:
    case menu_id::CHANNELS:
    case menu_id::PERSONALIZE: {
        const auto rows = settings_menu_rows(pos);
        if (!rows || row >= rows->size()) return;
        // Selecting a row moves its value one step forward.
        change_setting(m, (*rows)[row].id, (*rows)[row].param, +1);
        app.save_settings();
        return;
    }
    case menu_id::SYSEX:
        if (row > 1) return;
        // Both pages open on kind 0, the project, whatever was chosen there last.
        m.sysex_kind = 0;
        m.sysex_focus = false;
        app.enter_settings_menu(MenuPos{row == 0 ? menu_id::SYSEX_SEND : menu_id::SYSEX_RECEIVE, 0, 0, 0});
        return;
    case menu_id::SYSEX_SEND: sysex_send(app, row); return;
    case menu_id::SYSEX_RECEIVE: sysex_receive(app, row); return;
    case menu_id::AUDIO_ROUTING:
        // The first two rows are handled before row - 2 is formed, as the unsigned difference
        // would wrap for them.
        if (row < 2) app.enter_settings_menu(MenuPos{row == 0 ? menu_id::TO_MAIN : menu_id::TO_SEND_FX, 0, 0, 0});
        else if (row - 2 < ROUTING_IDS.size()) app.change_routing(ROUTING_IDS[row - 2], +1);
        return;
    case menu_id::SYSTEM:
        if (row == 0) app.enter_settings_menu(MenuPos{menu_id::USB_CONFIG, 0, 0, 0});
        else if (row == 1) app.set_status_message("OS UPGRADE: Quillbeat has no OS to upgrade");
        else if (row == 2) app.enter_settings_menu(MenuPos{menu_id::FORMAT, 0, 0, 0});
        else if (row == 3) app.enter_settings_menu(MenuPos{menu_id::STORAGE, 0, 0, 0});
        return;
    case menu_id::USB_CONFIG: {
        if (row >= USB_CONFIG_MESSAGES.size()) return;
        m.settings.usb_config = static_cast<std::uint8_t>(row);
        if (app.save_settings()) app.set_status_message(USB_CONFIG_MESSAGES[row]);
        return;
    }
    case menu_id::FORMAT:
        // At least one of the two choices must be set before the question is asked.
        if (!m.format_choice[0] && !m.format_choice[1]) {
            app.set_status_message("Select PROJ+PST+KIT or SAMPLES first (LEFT/RIGHT)");
            return;
        }
        // Erases nothing yet: run_format does the work and reads format_choice again, so the
        // choices must stay as they are until then.
        app.ask_confirm("FORMAT THE +RIVUR? THE FILES ARE ERASED", confirm_action::FormatDrive{});
        return;
    default:
        return;
    }
}

void run_format(App& app) {
    SettingsMenu& m = app.settings_menu;
    const std::size_t count = format_drive(m.format_choice[0], m.format_choice[1]);
    // Only a project that lives in a slot can lose its path here; one saved elsewhere keeps it.
    if (app.project_path && project_slot_of_path(*app.project_path)) {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // file. When the slot file is gone the path is dropped, while the project in memory stays.
        if (!std::filesystem::exists(std::filesystem::symlink_status(*app.project_path, ec))) app.project_path.reset();
    }
    // The next FORMAT needs a fresh choice.
    m.format_choice = {false, false};
    app.set_status_message_owned(fmt::format("+Rivur formatted: {} item(s) erased", count));
}

}  // namespace settings_detail

}  // namespace quill
