/*
 * Turns the editable project into a self-contained snapshot for playback. Each track gets its
 * values copied, its sample looked up and its steps generated, after which preset trigs are
 * flattened into ordinary locks. Limits are applied to the copies on the way, so the project
 * itself is only read. Song-wide settings such as tempo, swing and bar length are settled last.
 */
#include "engine/build_play_snapshot.hpp"

#include <algorithm>

#include "model/euclid.hpp"
#include "model/preset.hpp"
#include "params/fx_defs.hpp"
#include "params/param_ids.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

SharedSample sample_of_slot(const DecodedSamples& decoded, std::int64_t slot) {
    if (slot < 1 || std::uint64_t(slot) > decoded.size()) return nullptr;
    return decoded[std::size_t(slot - 1)];
}

// The 1-based project slot holding the preset's sample; 0 when there is none.
std::int16_t preset_sample_slot(const Project& project, const Preset& preset) {
    // Slots are matched by sample path, and the first match wins when two slots hold the same
    // path.
    if (!preset.sample) return 0;
    const auto& slots = project.samples;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] && slots[i]->path == preset.sample->path)
            return narrow_clamp<std::int16_t>(i + 1);
    return 0;
}

// A preset trig plays the preset's sound as locks, with its own locks laid
// over them: same id replaces, a new id is appended.
void resolve_preset(const Project& project, EngineStep& step) {
    if (!step.on || step.lock_trig || !step.preset) return;
    const std::size_t p = *step.preset;
    if (p >= project.pool.size() || !project.pool[p]) return;
    const Preset& preset = *project.pool[p];
    std::vector<Lock> locks = preset_sound_locks(preset, preset_sample_slot(project, preset));
    // The search also covers locks appended earlier in this loop, so if a step holds one id twice,
    // the later value wins. Preset locks 5=10 and 7=20 under own locks 7=64 and 9=1 become 5=10,
    // 7=64, 9=1.
    for (std::size_t i = 0; i < step.locks.size(); ++i) {
        const Lock& own = step.locks[i];
        auto same = std::find_if(locks.begin(), locks.end(),
                                 [&](const Lock& l) { return l.id == own.id; });
        if (same != locks.end()) same->value = own.value;
        else locks.push_back(own);
    }
    // Clearing waits until the merge is done, because own refers into step.locks.
    step.locks.clear();
    step.locks.reserve(locks.size());
    for (const Lock& l : locks) step.locks.push_back(l);
}

EngineTrack engine_track(const Project& project, const DecodedSamples& decoded, std::size_t t) {
    const Track& track = project.tracks[t];
    EngineTrack out;
    // A values list shorter than PARAM_COUNT leaves the rest at the defaults of EngineTrack, and a
    // longer one is cut.
    const std::size_t n = std::min(track.values.size(), PARAM_COUNT);
    std::copy_n(track.values.begin(), n, out.values.begin());
    out.sample = sample_of_slot(decoded, out.values[pid::SAMP]);

    const std::uint64_t raw = project.setup.per_track ? project.setup.tlen[t] : project.length;
    // A stored length of 0 plays as 1 step, and anything above STEP_COUNT is cut to it.
    const std::uint64_t length = std::clamp<std::uint64_t>(raw, 1, STEP_COUNT);
    out.steps = euclid_steps(project.euc[t], track.steps, length);
    // Runs after the Euclid generator so that presets are resolved on the steps that will really
    // play.
    for (EngineStep& step : out.steps) resolve_preset(project, step);

    out.slices = track.slices;
    out.level = track.level;
    out.muted = track.muted;
    out.machine = track.machine;
    return out;
}

// The fx values limited to their rows' ranges; empty rows and masks as they are.
std::array<std::int16_t, FX_COUNT> playable_fx(const std::vector<std::int16_t>& fx) {
    std::array<std::int16_t, FX_COUNT> out{};
    for (std::size_t i = 0; i < FX_COUNT; ++i) {
        // A missing entry counts as 0 and is still limited, so a row with a minimum of 1 yields 1.
        const std::int16_t v = i < fx.size() ? fx[i] : std::int16_t{0};
        const SendRow row = fx_row(i);
        out[i] = row && row->fmt != SendFmt::Mask ? clamp_int(v, row->min, row->max) : v;
    }
    return out;
}

}  // namespace

PlaySnapshot build_play_snapshot(const Project& project, const DecodedSamples& decoded) {
    PlaySnapshot s;
    const std::size_t tracks = std::min(project.tracks.size(), TRACK_COUNT);
    for (std::size_t t = 0; t < tracks; ++t) s.tracks[t] = engine_track(project, decoded, t);
    s.fx = playable_fx(project.fx);
    s.samples = decoded;
    s.pattern = project.current;
    s.length = project.length;

    const bool own = project.ptn_tempo;
    // The pattern's tempo counts only in pattern tempo mode and when one is set; otherwise the
    // project's is used. Swing falls back separately.
    s.bpm = playable_tempo(own && project.pbpm ? *project.pbpm : project.bpm);
    s.swing = own && project.pswing ? *project.pswing : project.swing;

    // The lower bound of 1 keeps the division below from dividing by zero, and the upper bound of
    // 16 keeps a beat at one step or more.
    const std::uint64_t sig_d = std::clamp<std::uint64_t>(project.metro.sig_d, 1, 16);
    const std::uint64_t sig_n = std::clamp<std::uint64_t>(project.metro.sig_n, 1, 16);
    s.steps_per_beat = 16 / sig_d;
    // In sixteenth steps, 3/4 gives 4 per beat and 12 per bar; 6/8 gives 2 and 12.
    s.steps_per_bar = sig_n * s.steps_per_beat;
    s.metro_vol = project.metro.vol;
    s.metro_on = project.metro.on;
    s.master = project.master;
    s.setup = project.setup;
    s.quant = project.quant;
    s.queue_id = 0;
    s.stop_at_end.reset();
    return s;
}

}  // namespace quill
