// Taking presets and kits from the project, putting them onto it, and the lists
// derived from them.
#include <cassert>

#include "model/project.hpp"
#include "model/upgrade.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

// The first n code points of a UTF-8 text (a code point starts at every byte that
// is not a continuation byte, so malformed text is still cut within bounds).
std::string utf8_prefix(const std::string& s, std::size_t n) {
    std::size_t starts = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
        if (!continuation && starts++ == n) return s.substr(0, i);
    }
    return s;
}

std::int16_t samp_of(const std::vector<std::int16_t>& values) {
    assert(values.size() > pid::SAMP && "a track needs its SAMP value");
    return values.size() > pid::SAMP ? values[pid::SAMP] : std::int16_t{0};
}

// The slot a preset's or kit track's sample takes, or 0 when it has none or it
// cannot be placed; `placed` turns false in the latter case.
std::int16_t place_sample(Project& project, const std::optional<SampleRef>& sample, DecodedSamples& decoded,
                          std::uint32_t rate, SampleLoader& loader, bool& placed) {
    placed = true;
    if (!sample) return 0;
    const auto slot = project.add_sample(decoded, rate, *sample, loader);
    placed = slot.has_value();
    return slot ? narrow_clamp<std::int16_t>(*slot) : std::int16_t{0};
}

// Gives a track another sound, with full values and steps; level, mute and the
// content of its steps stay.
void take_sound(Track& t, const std::string& name, Machine machine, const std::vector<std::int16_t>& values,
                const std::vector<Slice>& slices) {
    t.name = name;
    t.machine = machine;
    t.values = values;
    t.slices = slices;
    t.fit_lists();
}

}  // namespace

std::optional<SampleRef> sample_in_slot(const std::vector<std::optional<SampleRef>>& samples, std::int64_t samp) {
    if (samp < 1 || static_cast<std::uint64_t>(samp) > samples.size()) return std::nullopt;
    return samples[static_cast<std::size_t>(samp - 1)];
}

std::string Preset::tags_text() const {
    std::string out;
    for (std::size_t i = 0; i < tags.size() && i < 2; ++i) {
        if (i) out += ' ';
        out += utf8_prefix(tags[i], 4);
    }
    return out;
}

Preset Preset::from_track(const Project& project, std::size_t track, std::string name) {
    assert(track < project.tracks.size());
    const Track& t = project.tracks[track];
    Preset p;
    p.name = std::move(name);
    p.machine = t.machine;
    p.values = t.values;
    p.sample = sample_in_slot(project.samples, samp_of(t.values));
    p.slices = t.slices;
    return p;
}

std::vector<KitTrack> kit_tracks(const std::vector<Track>& tracks,
                                 const std::vector<std::optional<SampleRef>>& samples) {
    std::vector<KitTrack> out;
    out.reserve(tracks.size());
    for (const Track& t : tracks)
        out.push_back(KitTrack{t.name, t.machine, t.values, t.level, sample_in_slot(samples, samp_of(t.values)),
                               t.slices});
    return out;
}

Kit Kit::from_project(const Project& project, std::string name) {
    Kit k;
    k.name = std::move(name);
    k.tracks = kit_tracks(project.tracks, project.samples);
    k.fx = project.fx;
    return k;
}

std::vector<Preset> Kit::track_presets() const {
    std::vector<Preset> out;
    out.reserve(tracks.size());
    for (const KitTrack& t : tracks) {
        Preset p;
        p.name = t.name;
        p.version = version;
        p.machine = t.machine;
        p.values = t.values;
        p.sample = t.sample;
        p.slices = t.slices;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Lock> preset_sound_locks(const Preset& preset, std::int16_t sample_slot) {
    std::vector<Lock> out;
    for (int id = 0; id < static_cast<int>(PARAM_COUNT); ++id) {
        if (!is_sound_param(id)) continue;
        const auto i = static_cast<std::size_t>(id);
        std::int16_t v = i < preset.values.size() ? preset.values[i] : PARAM_DEFS[i].def;
        if (id == pid::SAMP) v = sample_slot;
        out.push_back(Lock{static_cast<std::uint8_t>(id), v});
    }
    return out;
}

bool Project::apply_preset(std::size_t track, const Preset& preset, DecodedSamples& decoded, std::uint32_t rate,
                           SampleLoader& loader) {
    assert(track < tracks.size() && "apply_preset: no such track");
    if (track >= tracks.size()) return false;
    const Preset p = preset.upgraded();
    bool placed = true;
    const std::int16_t slot = place_sample(*this, p.sample, decoded, rate, loader, placed);
    Track& t = tracks[track];
    take_sound(t, p.name, p.machine, p.values, p.slices);
    t.values[pid::SAMP] = slot;
    return placed;
}

std::size_t Project::apply_kit(const Kit& kit, DecodedSamples& decoded, std::uint32_t rate, SampleLoader& loader) {
    std::size_t failures = 0;
    const std::size_t n = std::min(kit.tracks.size(), tracks.size());
    for (std::size_t i = 0; i < n; ++i) {
        const KitTrack& k = kit.tracks[i];
        bool placed = true;
        const std::int16_t slot = place_sample(*this, k.sample, decoded, rate, loader, placed);
        if (!placed) ++failures;
        Track& t = tracks[i];
        take_sound(t, k.name, k.machine, k.values, k.slices);
        // The values only: the project's locks are already in the current numbering.
        upgrade_param_values(t.values, kit.version);
        t.values[pid::SAMP] = slot;
        t.level = k.level;
    }
    fx = kit.fx;
    normalize();
    return failures;
}

}  // namespace quill
