// Generated from the table of the SETTINGS value pages: one row per setting id
// 0..40, in id order: the row label, its settings.json key, the field it edits,
// how its value shows and how LEFT and RIGHT step it.
#include "ui/settings_menu/setting_table.hpp"

namespace quill {

// Gives the value pages what they need to label, show and step a setting without code of its own.
// setting_value and change_setting index this array by setting id, so a row's place is its id; a
// row put in the middle would shift the ids that the page lists and the setting_id constants rely
// on. The type of the field pointer picks the branch there: bool rows use Check or FlagText with
// Invert, string rows DeviceName, the rest are numbers. Clamp includes its limit, so FX CONTROL CH
// stops at 16, while OUT PORT FUNC wraps from 2 to 0 at limit 3. Other steps ignore the limit.
const std::array<SettingDef, SETTING_COUNT> SETTING_DEFS{{
    {"CLOCK RECEIVE", "clock_recv", &Settings::clock_recv, SettingShow::Check, {}, SettingStep::Invert, 0},  // 0 SYNC
    {"CLOCK SEND", "clock_send", &Settings::clock_send, SettingShow::Check, {}, SettingStep::Invert, 0},  // 1 SYNC
    {"TRANSPORT RECEIVE", "transport_recv", &Settings::transport_recv, SettingShow::Check, {}, SettingStep::Invert, 0},  // 2 SYNC
    {"TRANSPORT SEND", "transport_send", &Settings::transport_send, SettingShow::Check, {}, SettingStep::Invert, 0},  // 3 SYNC
    {"PROG CH RECEIVE", "prg_recv", &Settings::prg_recv, SettingShow::Check, {}, SettingStep::Invert, 0},  // 4 SYNC
    {"PROG CH SEND", "prg_send", &Settings::prg_send, SettingShow::Check, {}, SettingStep::Invert, 0},  // 5 SYNC
    {"TURBO SPEED", "turbo", &Settings::turbo, SettingShow::Check, {}, SettingStep::Invert, 0},  // 6 PORTS
    {"OUT PORT FUNC", "out_port", &Settings::out_port, SettingShow::List, {"MIDI", "DIN 24", "DIN 48"}, SettingStep::Wrap, 3},  // 7 PORTS
    {"THRU PORT FUNC", "thru_port", &Settings::thru_port, SettingShow::List, {"MIDI", "DIN 24", "DIN 48"}, SettingStep::Wrap, 3},  // 8 PORTS
    {"INPUT FROM", "input_from", &Settings::input_from, SettingShow::List, {"DISABLED", "MIDI", "USB", "MIDI+USB"}, SettingStep::Wrap, 4},  // 9 PORTS
    {"OUTPUT TO", "output_to", &Settings::output_to, SettingShow::List, {"DISABLED", "MIDI", "USB", "MIDI+USB"}, SettingStep::Wrap, 4},  // 10 PORTS
    {"OUTPUT CH", "output_ch", &Settings::output_ch, SettingShow::List, {"AUTO CH", "TRACK CH"}, SettingStep::Wrap, 2},  // 11 PORTS
    {"PARAM OUTPUT", "param_output", &Settings::param_output, SettingShow::List, {"CC", "NRPN"}, SettingStep::Wrap, 2},  // 12 PORTS
    {"ENCODER DEST", "encoder_dest", &Settings::encoder_dest, SettingShow::List, {"INT", "INT+EXT", "EXT"}, SettingStep::Wrap, 2},  // 13 PORTS
    {"TRIG KEY DEST", "trig_dest", &Settings::trig_dest, SettingShow::List, {"INT", "INT+EXT", "EXT"}, SettingStep::Wrap, 3},  // 14 PORTS
    {"MUTE DEST", "mute_dest", &Settings::mute_dest, SettingShow::List, {"INT", "INT+EXT", "EXT"}, SettingStep::Wrap, 3},  // 15 PORTS
    {"RECEIVE NOTES", "recv_notes", &Settings::recv_notes, SettingShow::Check, {}, SettingStep::Invert, 0},  // 16 PORTS
    {"RECEIVE CC/NRPN", "recv_cc", &Settings::recv_cc, SettingShow::Check, {}, SettingStep::Invert, 0},  // 17 PORTS
    {"PC MIDI IN", "midi_in", &Settings::midi_in, SettingShow::DeviceName, {"NONE"}, SettingStep::DeviceName, 0},  // 18 PORTS
    {"PC MIDI OUT", "midi_out", &Settings::midi_out, SettingShow::DeviceName, {"NONE"}, SettingStep::DeviceName, 0},  // 19 PORTS
    {"TRACK {} CHANNEL", "track_ch", &Settings::track_ch, SettingShow::Number, {"OFF"}, SettingStep::Clamp, 16},  // 20 CHANNELS
    {"FX CONTROL CH", "fx_ch", &Settings::fx_ch, SettingShow::Number, {"OFF"}, SettingStep::Clamp, 16},  // 21 CHANNELS
    {"AUTO CHANNEL", "auto_ch", &Settings::auto_ch, SettingShow::Number, {"OFF"}, SettingStep::Clamp, 16},  // 22 CHANNELS
    {"PROG CHG IN CH", "prg_in_ch", &Settings::prg_in_ch, SettingShow::Number, {"AUTO"}, SettingStep::Clamp, 16},  // 23 CHANNELS
    {"PROG CHG OUT CH", "prg_out_ch", &Settings::prg_out_ch, SettingShow::Number, {"AUTO"}, SettingStep::Clamp, 16},  // 24 CHANNELS
    {"USB IN", "usb_in", &Settings::usb_in, SettingShow::List, {"MAIN", "OFF"}, SettingStep::Wrap, 2},  // 25 ROUTING
    {"USB OUT", "usb_out", &Settings::usb_out, SettingShow::UsbOut, {"MAIN", "EXT", "OFF", "L:T{}/R:T{}"}, SettingStep::UsbOutCycle, 0},  // 26 ROUTING
    {"INT TO MAIN", "int_to_main", &Settings::int_to_main, SettingShow::List, {"OFF", "ON", "AUTO"}, SettingStep::Wrap, 3},  // 27 ROUTING
    {"USB TO MAIN DB", "usb_to_main_db", &Settings::usb_to_main_db, SettingShow::Decibel, {"+{}"}, SettingStep::Clamp, 18},  // 28 ROUTING
    {"PRE/POST FADER", "pre_post", &Settings::pre_post, SettingShow::List, {"PRE", "POST"}, SettingStep::Wrap, 2},  // 29 ROUTING
    {"PC USB IN", "usb_dev_in", &Settings::usb_dev_in, SettingShow::DeviceName, {"NONE"}, SettingStep::DeviceName, 0},  // 30 ROUTING
    {"PC USB OUT", "usb_dev_out", &Settings::usb_dev_out, SettingShow::DeviceName, {"NONE"}, SettingStep::DeviceName, 0},  // 31 ROUTING
    {"LED INTENSITY", "led", &Settings::led, SettingShow::List, {"LOW", "MID", "MAX"}, SettingStep::Clamp, 2},  // 32 PERSONAL.
    {"LED BACKLIGHT", "backlight", &Settings::backlight, SettingShow::Check, {}, SettingStep::Invert, 0},  // 33 PERSONAL.
    {"REMEMBER SUBPAGE", "remember_sub", &Settings::remember_sub, SettingShow::Check, {}, SettingStep::Invert, 0},  // 34 PERSONAL.
    {"U/D KEY MODE", "ud_kb_oct", &Settings::ud_kb_oct, SettingShow::FlagText, {"NAV", "KB OCT"}, SettingStep::Invert, 0},  // 35 PERSONAL.
    {"PAGE AUTOCOPY", "page_autocopy", &Settings::page_autocopy, SettingShow::Check, {}, SettingStep::Invert, 0},  // 36 PERSONAL.
    {"NOTE PARAM", "note_scale", &Settings::note_scale, SettingShow::FlagText, {"CHRO", "SCALE"}, SettingStep::Invert, 0},  // 37 PERSONAL.
    {"LIVE REC OVERDUB", "overdub", &Settings::overdub, SettingShow::Check, {}, SettingStep::Invert, 0},  // 38 PERSONAL.
    {"PARAM LIVE REC", "param_all_steps", &Settings::param_all_steps, SettingShow::FlagText, {"TRIGS", "ALL"}, SettingStep::Invert, 0},  // 39 PERSONAL.
    {"TRK SELECT", "trk_select", &Settings::trk_select, SettingShow::List, {"NORMAL", "SILENT", "MANUAL", "INVERTED"}, SettingStep::Wrap, 4},  // 40 PERSONAL.
}};

}  // namespace quill
