// Schema of settings.json: 48 keys, every one defaulted and always written.
#pragma once

#include "json/record.hpp"
#include "model/record_schema.hpp"
#include "model/settings.hpp"

namespace quill {

// Ties each JSON key to its member by position alone: FIELDS[f] names the key and case f of visit
// hands out the member. The two lists have to stay in the same order, so a key put in the middle
// shifts the case numbers of those after it.
template <>
struct Schema<Settings> {
    static constexpr std::string_view TYPE = "Settings";
    // Defaulted lets an older or shorter file still read: {"led": 0} changes led and leaves
    // auto_ch at 16.
    static constexpr json::Field FIELDS[] = {
        {"main_trk", json::Need::Defaulted},
        {"main_oth", json::Need::Defaulted},
        {"fx_trk", json::Need::Defaulted},
        {"fx_oth", json::Need::Defaulted},
        {"usb_in", json::Need::Defaulted},
        {"usb_out", json::Need::Defaulted},
        {"int_to_main", json::Need::Defaulted},
        {"usb_to_main_db", json::Need::Defaulted},
        {"pre_post", json::Need::Defaulted},
        {"usb_out_l", json::Need::Defaulted},
        {"usb_out_r", json::Need::Defaulted},
        {"usb_dev_in", json::Need::Defaulted},
        {"usb_dev_out", json::Need::Defaulted},
        {"led", json::Need::Defaulted},
        {"backlight", json::Need::Defaulted},
        {"remember_sub", json::Need::Defaulted},
        {"ud_kb_oct", json::Need::Defaulted},
        {"page_autocopy", json::Need::Defaulted},
        {"note_scale", json::Need::Defaulted},
        {"overdub", json::Need::Defaulted},
        {"param_all_steps", json::Need::Defaulted},
        {"trk_select", json::Need::Defaulted},
        {"clock_recv", json::Need::Defaulted},
        {"clock_send", json::Need::Defaulted},
        {"transport_recv", json::Need::Defaulted},
        {"transport_send", json::Need::Defaulted},
        {"prg_recv", json::Need::Defaulted},
        {"prg_send", json::Need::Defaulted},
        {"turbo", json::Need::Defaulted},
        {"out_port", json::Need::Defaulted},
        {"thru_port", json::Need::Defaulted},
        {"input_from", json::Need::Defaulted},
        {"output_to", json::Need::Defaulted},
        {"output_ch", json::Need::Defaulted},
        {"param_output", json::Need::Defaulted},
        {"encoder_dest", json::Need::Defaulted},
        {"trig_dest", json::Need::Defaulted},
        {"mute_dest", json::Need::Defaulted},
        {"recv_notes", json::Need::Defaulted},
        {"recv_cc", json::Need::Defaulted},
        {"track_ch", json::Need::Defaulted},
        {"fx_ch", json::Need::Defaulted},
        {"auto_ch", json::Need::Defaulted},
        {"prg_in_ch", json::Need::Defaulted},
        {"prg_out_ch", json::Need::Defaulted},
        {"midi_in", json::Need::Defaulted},
        {"midi_out", json::Need::Defaulted},
        {"usb_config", json::Need::Defaulted}
    };
    // The record that reading starts from. Its values are the member initialisers of Settings, so
    // changing one there also changes what a file without that key reads as.
    static Settings blank() { return {}; }
    // Rec is deduced as const Settings or Settings, so one switch can serve both writing and
    // reading. The visitor gets a reference to the member in its own type and its bool is passed
    // back unchanged. It has to accept 8 and 16 bit integers, bool, std::string and TrackChannels.
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        // Index 13, for example, reaches led, and FIELDS[13] is "led".
        switch (f) {
            // The two track masks, here and at index 2, are 16 bits wide, one bit per track; the
            // other integer members are 8 bits.
            case 0: return v(s.main_trk);
            case 1: return v(s.main_oth);
            case 2: return v(s.fx_trk);
            case 3: return v(s.fx_oth);
            case 4: return v(s.usb_in);
            case 5: return v(s.usb_out);
            case 6: return v(s.int_to_main);
            case 7: return v(s.usb_to_main_db);
            case 8: return v(s.pre_post);
            case 9: return v(s.usb_out_l);
            case 10: return v(s.usb_out_r);
            // A device is stored as text, and an empty string is a valid value meaning none.
            case 11: return v(s.usb_dev_in);
            case 12: return v(s.usb_dev_out);
            case 13: return v(s.led);
            case 14: return v(s.backlight);
            case 15: return v(s.remember_sub);
            case 16: return v(s.ud_kb_oct);
            case 17: return v(s.page_autocopy);
            case 18: return v(s.note_scale);
            case 19: return v(s.overdub);
            case 20: return v(s.param_all_steps);
            case 21: return v(s.trk_select);
            case 22: return v(s.clock_recv);
            case 23: return v(s.clock_send);
            case 24: return v(s.transport_recv);
            case 25: return v(s.transport_send);
            case 26: return v(s.prg_recv);
            case 27: return v(s.prg_send);
            case 28: return v(s.turbo);
            case 29: return v(s.out_port);
            case 30: return v(s.thru_port);
            case 31: return v(s.input_from);
            case 32: return v(s.output_to);
            case 33: return v(s.output_ch);
            case 34: return v(s.param_output);
            case 35: return v(s.encoder_dest);
            case 36: return v(s.trig_dest);
            case 37: return v(s.mute_dest);
            case 38: return v(s.recv_notes);
            case 39: return v(s.recv_cc);
            // The one array among the members: the visitor gets all TRACK_COUNT channels under a
            // single key, not one call per track.
            case 40: return v(s.track_ch);
            case 41: return v(s.fx_ch);
            case 42: return v(s.auto_ch);
            case 43: return v(s.prg_in_ch);
            case 44: return v(s.prg_out_ch);
            case 45: return v(s.midi_in);
            case 46: return v(s.midi_out);
            // Index 47, the last key, and whatever lies above it. To append a key, give usb_config
            // its own case 47 first; otherwise index 48 would land on usb_config too.
            default: return v(s.usb_config);
        }
    }
};

}  // namespace quill
