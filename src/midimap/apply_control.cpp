/*
 * Turns one received control value into an edit of a track, and finds the tracks a channel
 * addresses. Knob targets are first resolved to a parameter id, which can differ with the track's
 * machine and current values. The value is then scaled to that parameter's range and stored
 * through Project::set_track_value.
 */
#include "midimap/apply_control.hpp"

#include <algorithm>
#include <optional>

#include "midimap/cc_lookup.hpp"
#include "midimap/cc_scale.hpp"
#include "model/project.hpp"
#include "model/settings.hpp"
#include "params/param_defs.hpp"

namespace quill {

bool apply_midi_control(Project& project, std::size_t track, MidiTarget target, std::uint8_t value) {
    if (track >= project.tracks.size()) return false;
    Track& t = project.tracks[track];
    const std::uint8_t v = value > 127 ? std::uint8_t{127} : value;
    switch (target.kind) {
        case MidiTargetKind::Level: t.level = v; break;
        case MidiTargetKind::Mute: t.muted = v != 0; break;
        case MidiTargetKind::Param:
        case MidiTargetKind::SrcKnob:
        case MidiTargetKind::FltrKnob: {
            const std::optional<std::uint8_t> id = target_param(target, t.machine, t.values);
            const ParamDef* def = id ? param_def(*id) : nullptr;
            // Small ranges are offset, not stretched: for -60 to 60, a received 127 gives -60 +
            // 127 = 67, which is capped at 60.
            if (def) project.set_track_value(track, *id, scale_cc_value(def->min, def->max, v));
            break;
        }
    }
    return true;
}

ChannelTracks midi_channel_tracks(const Settings& settings, std::size_t active_track, int channel) {
    ChannelTracks out;
    if (channel < 1 || channel > 16) return out;
    if (settings.auto_ch == channel && active_track < TRACK_COUNT) out.push_back(static_cast<std::uint8_t>(active_track));
    for (std::size_t i = 0; i < TRACK_COUNT; ++i) {
        if (settings.track_ch[i] != channel) continue;
        // The active track may also have the auto channel as its own; without this search it would
        // be listed twice.
        if (std::find(out.begin(), out.end(), static_cast<std::uint8_t>(i)) == out.end())
            out.push_back(static_cast<std::uint8_t>(i));
    }
    return out;
}

}  // namespace quill
