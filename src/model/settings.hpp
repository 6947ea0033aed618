// The device settings, stored in settings.json in the data folder.
//
// Every key is optional when reading (a missing one keeps its default); one
// value that does not read makes the whole file read as the defaults. Values
// are taken as read, without range checks.
// Thread: UI
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "params/counts.hpp"
#include "util/result.hpp"

namespace quill {

using TrackChannels = std::array<std::uint8_t, TRACK_COUNT>;

// Channels 1..16 for tracks 1..16.
constexpr TrackChannels default_track_channels() {
    TrackChannels ch{};
    for (std::size_t i = 0; i < ch.size(); ++i) ch[i] = static_cast<std::uint8_t>(i + 1);
    return ch;
}

// Settings::usb_config's USB AUDIO/MIDI, in which the USB audio ports run,
// and Settings::usb_out's two tracks on the USB output.
inline constexpr std::uint8_t USB_CONFIG_AUDIO_MIDI = 2;
inline constexpr std::uint8_t USB_OUT_TWO_TRACKS = 3;

// A default-constructed Settings holds the defaults. Fields in file order.
struct Settings {
    std::uint16_t main_trk = 65535;                 // bit i: track i + 1 to the main mix
    std::uint8_t main_oth = 31;                     // bits 0..4: delay, reverb, chorus returns and the two inputs to main
    std::uint16_t fx_trk = 65535;                   // bit i: track i + 1 feeds the send effects
    std::uint8_t fx_oth = 15;                       // bits 0..3: delay and chorus into the other effects, inputs into the effects
    std::uint8_t usb_in = 0;                        // 0 MAIN, 1 OFF
    std::uint8_t usb_out = 0;                       // 0 MAIN, 1 EXT, 2 OFF, 3 two tracks (USB_OUT_TWO_TRACKS)
    std::uint8_t int_to_main = 1;                   // 0 OFF, 1 ON, 2 AUTO
    std::uint8_t usb_to_main_db = 0;                // gain in dB of the USB input at the main output
    std::uint8_t pre_post = 1;                      // 0 PRE, 1 POST fader
    std::uint8_t usb_out_l = 0;                     // track 0..15 on the left USB channel
    std::uint8_t usb_out_r = 0;                     // track 0..15 on the right USB channel
    std::string usb_dev_in;                         // audio input device standing for USB IN; empty = none
    std::string usb_dev_out;                        // audio output device standing for USB OUT; empty = none
    std::uint8_t led = 2;                           // 0 LOW, 1 MID, 2 MAX
    bool backlight = true;                          // key labels drawn bright
    bool remember_sub = false;                      // a page key opens the last sub page
    bool ud_kb_oct = true;                          // true KB OCT, false NAV
    bool page_autocopy = true;                      // a longer pattern gets copies of its pages
    bool note_scale = false;                        // false CHRO, true SCALE
    bool overdub = false;                           // live recording adds to the trigs
    bool param_all_steps = true;                    // true ALL, false TRIGS
    std::uint8_t trk_select = 0;                    // 0 NORMAL, 1 SILENT, 2 MANUAL, 3 INVERTED
    bool clock_recv = false;
    bool clock_send = false;
    bool transport_recv = false;
    bool transport_send = false;
    bool prg_recv = false;
    bool prg_send = false;
    bool turbo = false;                             // stored and shown only
    std::uint8_t out_port = 0;                      // 0 MIDI, 1 DIN 24, 2 DIN 48; stored and shown only
    std::uint8_t thru_port = 0;                     // as out_port
    std::uint8_t input_from = 3;                    // 0 DISABLED, 1 MIDI, 2 USB, 3 MIDI+USB
    std::uint8_t output_to = 3;                     // as input_from
    std::uint8_t output_ch = 0;                     // 0 AUTO CH, 1 TRACK CH
    std::uint8_t param_output = 0;                  // 0 CC, 1 NRPN
    std::uint8_t encoder_dest = 0;                  // 0 INT, 1 INT+EXT
    std::uint8_t trig_dest = 0;                     // 0 INT, 1 INT+EXT, 2 EXT
    std::uint8_t mute_dest = 0;                     // 0 INT, 1 INT+EXT, 2 EXT
    bool recv_notes = true;
    bool recv_cc = true;
    TrackChannels track_ch = default_track_channels();// MIDI channel 1..16 per track; 0 = OFF
    std::uint8_t fx_ch = 0;                         // 1..16; 0 = OFF
    std::uint8_t auto_ch = 16;                      // 1..16; 0 = OFF
    std::uint8_t prg_in_ch = 0;                     // 1..16; 0 = AUTO
    std::uint8_t prg_out_ch = 0;                    // 1..16; 0 = AUTO
    std::string midi_in;                            // system MIDI input port; empty = none
    std::string midi_out;                           // system MIDI output port; empty = none
    std::uint8_t usb_config = 1;                    // 0 TUNNELCAST, 1 USB MIDI, 2 USB AUDIO/MIDI (USB_CONFIG_AUDIO_MIDI)

    bool operator==(const Settings&) const = default;

    static Settings defaults() { return {}; }

    // settings_path() read as settings; the defaults when it is missing, cannot
    // be read or holds anything that does not read. Never fails, reports nothing.
    static Settings load();

    // Why settings_path() is there but does not read, so that load() gives
    // the defaults; nothing when it reads or is missing.
    static std::optional<std::string> unread();

    // Writes settings_path() as pretty JSON with all keys, creating the data
    // folder first; the file is replaced whole or not at all. A file there
    // that does not read is moved aside first, to "settings.json.unreadable"
    // (".unreadable-2", ...); when that fails nothing is written.
    Status save() const;

    // The routing word for the engine: main_trk | main_oth << 16 | fx_trk << 24 | fx_oth << 40.
    std::uint64_t routing_masks() const noexcept;
    // The MIDI send flags: bit 0 clock, bit 1 transport.
    std::uint32_t midi_send_flags() const noexcept;
};

// The JSON texts of settings.json.
std::string settings_to_json_pretty(const Settings& settings);
Result<Settings> settings_from_json(std::string_view text);

}  // namespace quill
