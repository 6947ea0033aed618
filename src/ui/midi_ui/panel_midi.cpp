/*
 * Turns panel actions into MIDI messages and hands them to the sink at once. Parameter changes
 * pass the destination setting, a channel lookup and a definition lookup, are scaled to a
 * controller value, and leave as either a control change or an NRPN sequence. Trig notes also use
 * a table owned by the caller, which links each note-on to its later note-off. Trigs and mutes
 * report back whether the internal destination applies as well.
 */
#include "ui/midi_ui/panel_midi.hpp"

#include <array>

#include "midimap/cc_lookup.hpp"
#include "midimap/cc_map.hpp"
#include "midimap/cc_scale.hpp"
#include "midimap/nrpn.hpp"
#include "model/project.hpp"
#include "model/settings.hpp"
#include "params/fx_defs.hpp"
#include "params/page_map.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr std::uint8_t NOTE_OFF = 0x80;
constexpr std::uint8_t NOTE_ON = 0x90;
constexpr std::uint8_t CONTROL_CHANGE = 0xB0;
constexpr std::uint8_t CC_DATA_ENTRY = 6;
constexpr std::uint8_t CC_DATA_ENTRY_LSB = 38;
constexpr std::uint8_t CC_NRPN_LSB = 98;
constexpr std::uint8_t CC_NRPN_MSB = 99;

// Destinations of trig notes and mutes.
constexpr std::uint8_t DEST_INT_EXT = 1;
constexpr std::uint8_t DEST_EXT = 2;

// Settings count channels from 1, status bytes from 0: channel 10 becomes 9. Anything outside 1 to
// 16, 0 included, yields no channel, and the callers then send nothing.
std::optional<std::uint8_t> channel_index(int channel) {
    if (channel < 1 || channel > 16) return std::nullopt;
    return static_cast<std::uint8_t>(channel - 1);
}

void send3(MidiSink& sink, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    // The bytes live on the stack, so a sink that sends later must copy them before it returns.
    const std::array<std::uint8_t, 3> msg{status, d1, d2};
    sink.send(msg);
}

void send_cc(MidiSink& sink, std::uint8_t ch, std::uint8_t cc, std::uint8_t value) {
    send3(sink, static_cast<std::uint8_t>(CONTROL_CHANGE | ch), cc, value);
}

// The order matters: controllers 99 and 98 select the parameter that the following data entry
// applies to. The value travels in the coarse byte, and the fine byte is sent as 0.
void send_nrpn(MidiSink& sink, std::uint8_t ch, Nrpn nrpn, std::uint8_t value) {
    send_cc(sink, ch, CC_NRPN_MSB, nrpn.msb);
    send_cc(sink, ch, CC_NRPN_LSB, nrpn.lsb);
    send_cc(sink, ch, CC_DATA_ENTRY, value);
    send_cc(sink, ch, CC_DATA_ENTRY_LSB, 0);
}

bool nrpn_mode(const Settings& settings) { return settings.param_output == 1; }

// The NRPN that sends a track parameter: its own number, else (not on Midi tracks)
// the number of the SRC knob E-H or FLTR knob F-G that holds it.
std::optional<Nrpn> param_send_nrpn(int param, const Track& track) {
    if (auto n = target_nrpn(MidiTarget::param(param), track.machine)) return n;
    if (track.machine == Machine::Midi) return std::nullopt;
    const KnobMap src = page_knobs(Page::Src, track.machine, 0, track.values);
    for (int k = 4; k < 8; ++k)
        if (src[k] == param) return target_nrpn(MidiTarget::src_knob(k), track.machine);
    const KnobMap fltr = page_knobs(Page::Fltr, track.machine, 0, track.values);
    for (int k = 5; k < 7; ++k)
        if (fltr[k] == param) return target_nrpn(MidiTarget::fltr_knob(k), track.machine);
    return std::nullopt;
}

}  // namespace

// Uses the track's own channel when output_ch is 1 and the shared auto_ch otherwise. The track
// index is checked in both cases.
std::optional<std::uint8_t> panel_track_channel(const Settings& settings, std::size_t track) {
    if (track >= settings.track_ch.size()) return std::nullopt;
    return channel_index(settings.output_ch == 1 ? settings.track_ch[track] : settings.auto_ch);
}

void send_track_param_midi(MidiSink& sink, const Settings& settings, const Project& project, std::size_t track,
                           int param) {
    if (settings.encoder_dest != 1 || track >= project.tracks.size()) return;
    const std::optional<std::uint8_t> ch = panel_track_channel(settings, track);
    const ParamDef* def = param_def(param);
    const Track& t = project.tracks[track];
    // These tests must precede the scaling, which dereferences def and indexes values. A negative
    // param turns into a huge size_t and fails the size test.
    if (!ch || !def || static_cast<std::size_t>(param) >= t.values.size()) return;
    const std::uint8_t value = scale_to_cc_value(def->min, def->max, t.values[static_cast<std::size_t>(param)]);
    if (nrpn_mode(settings)) {
        // In NRPN mode a parameter without a number is dropped; there is no fallback to a control
        // change.
        if (const std::optional<Nrpn> n = param_send_nrpn(param, t)) send_nrpn(sink, *ch, *n, value);
    } else if (const std::optional<std::uint8_t> cc = param_to_cc(param, t.machine, t.values)) {
        send_cc(sink, *ch, *cc, value);
    }
}

void send_fx_param_midi(MidiSink& sink, const Settings& settings, const Project& project, std::size_t fx) {
    if (settings.encoder_dest != 1) return;
    const std::optional<std::uint8_t> ch = channel_index(settings.fx_ch);
    const std::optional<FxMidiRow> row = fx_midi_row_of_fx(fx);
    const SendRow def = fx_row(fx);
    // The effect index has to be known to the MIDI table, the definitions and the project alike,
    // or nothing is sent.
    if (!ch || !row || !def || fx >= project.fx.size()) return;
    const std::uint8_t value = scale_to_cc_value(def->min, def->max, project.fx[fx]);
    if (nrpn_mode(settings))
        send_nrpn(sink, *ch, Nrpn{FX_NRPN_MSB, row->nrpn_lsb}, value);
    else
        send_cc(sink, *ch, row->cc, value);
}

// The result depends on trig_dest alone, so it is the same whether or not a message went out.
bool send_trig_note_on(MidiSink& sink, const Settings& settings, MidiTrigNotes& held, std::size_t key,
                       std::size_t track, int note, int velocity) {
    const bool external = settings.trig_dest == DEST_INT_EXT || settings.trig_dest == DEST_EXT;
    const bool internal = settings.trig_dest != DEST_EXT;
    // A key that has no entry in held sends no note, since its release could not be matched.
    if (!external || key >= held.size()) return internal;
    const std::optional<std::uint8_t> ch = panel_track_channel(settings, track);
    if (!ch) return internal;
    const auto n = static_cast<std::uint8_t>(clamp_int(note, 0, 127));
    // Velocity stops at 1 because MIDI reads a note-on with velocity 0 as a note-off.
    const auto v = static_cast<std::uint8_t>(clamp_int(velocity, 1, 127));
    send3(sink, static_cast<std::uint8_t>(NOTE_ON | *ch), n, v);
    // Records the channel and the clamped note as sent, so the release matches even if the
    // settings change while the key is down.
    held[key] = MidiTrigNote{true, *ch, n};
    return internal;
}

void send_trig_note_off(MidiSink& sink, MidiTrigNotes& held, std::size_t key) {
    if (key >= held.size() || !held[key].active) return;
    const MidiTrigNote rec = held[key];
    // Cleared after the copy is taken, so a repeated release of the same key finds it inactive and
    // sends nothing.
    held[key] = MidiTrigNote{};
    send3(sink, static_cast<std::uint8_t>(NOTE_OFF | (rec.channel & 0x0F)), rec.note, 0);
}

bool send_mute_cc(MidiSink& sink, const Settings& settings, std::size_t track, bool muted) {
    const bool external = settings.mute_dest == DEST_INT_EXT || settings.mute_dest == DEST_EXT;
    const bool internal = settings.mute_dest != DEST_EXT;
    if (!external) return internal;
    // Without a valid channel the message is skipped, but the caller still gets the same answer
    // about the internal mute.
    if (const std::optional<std::uint8_t> ch = panel_track_channel(settings, track))
        send_cc(sink, *ch, MUTE_CC, muted ? 127 : 0);
    return internal;
}

}  // namespace quill
