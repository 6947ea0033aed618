// Project::apply_cli_edits and the edits it is made of.
#include "model/cli_edits.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <variant>

#include "cli/cli_options.hpp"
#include "model/project.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// The value limited to the parameter's range; nothing for an id outside the table.
std::optional<std::int16_t> in_param_range(std::size_t id, std::int16_t value) noexcept {
    // The id is checked against the table size before it is narrowed to int for the lookup.
    const ParamDef* def = id < PARAM_COUNT ? param_def(static_cast<int>(id)) : nullptr;
    if (!def) return std::nullopt;
    return clamp_int(value, def->min, def->max);
}

// Higher bits are dropped, not limited: 300 becomes 44 and -1 becomes 255.
std::uint8_t low_byte(std::int32_t v) noexcept { return static_cast<std::uint8_t>(v & 0xFF); }

// The low 8 bits read as a signed byte (two's complement).
std::int8_t low_signed_byte(std::int32_t v) noexcept {
    // 200 reads as 200 - 256 = -56, while 127 stays 127.
    const int b = v & 0xFF;
    return static_cast<std::int8_t>(b >= 128 ? b - 256 : b);
}

}  // namespace

// Drops the folders and the last extension only: "kits/kick.v2.wav" becomes "kick.v2".
std::string sample_name_of_file(std::string_view file) {
    return std::filesystem::path(file).stem().string();
}

// Each number is cut to its low byte before any limit applies, so a pulse count of -1 becomes 255
// and then 128, while 300 becomes 44 and passes unchanged. The rotations take the byte as signed,
// so 255 means -1.
Euclid cli_euclid(const std::array<std::int32_t, 6>& n) noexcept {
    Euclid e;
    e.on = true;
    e.pl1 = std::min<std::uint8_t>(low_byte(n[0]), 128);
    e.pl2 = std::min<std::uint8_t>(low_byte(n[1]), 128);
    e.ro1 = low_signed_byte(n[2]);
    e.ro2 = low_signed_byte(n[3]);
    e.tro = low_signed_byte(n[4]);
    e.op = std::min<std::uint8_t>(low_byte(n[5]), 3);
    return e;
}

// Null for a track or step that does not exist; callers test it, which makes edits aimed there do
// nothing.
Trig* Project::working_trig(std::size_t track, std::size_t step) noexcept {
    if (track >= tracks.size() || step >= tracks[track].steps.size()) return nullptr;
    return &tracks[track].steps[step];
}

void Project::set_track_value(std::size_t track, std::size_t id, std::int16_t value) {
    const auto v = in_param_range(id, value);
    if (!v || track >= tracks.size()) return;
    auto& values = tracks[track].values;
    // A list too short to hold this id gets its defaults first. The size is tested again
    // afterwards, so the write stays in bounds whatever length results.
    if (values.size() <= id) fill_default_values(values);
    if (id < values.size()) values[id] = *v;
}

void Project::lock_step(std::size_t track, std::size_t step, std::size_t id, std::int16_t value) {
    const auto v = in_param_range(id, value);
    Trig* trig = working_trig(track, step);
    // Both checks come before the first write, so an unknown parameter does not switch the step
    // on.
    if (!v || !trig) return;
    trig->on = true;
    trig->set_lock(static_cast<std::uint8_t>(id), *v);
}

// The order decides which option wins. Clearing comes first and the edit list last, so an edit can
// put a trig back on a step that was just emptied, or replace the sample slot that a sample option
// gave the track.
void Project::apply_cli_edits(const CliOptions& options) {
    if (options.only_trigs) clear_trigs_except(*options.only_trigs);

    // The whole trig is replaced by a default one, so its locks go too.
    for (const CliTrackStep& at : options.untrig)
        if (Trig* trig = working_trig(at.track, at.step)) *trig = Trig{};

    for (std::size_t t : options.mute)
        if (t < tracks.size()) tracks[t].muted = true;

    for (const CliSamp& samp : options.samp) {
        // A slot past the last one the project can hold is not made, and the track
        // keeps its sample rather than pointing at a slot that cannot exist.
        const std::uint64_t slot = samples.size() + 1;
        // Slots count from 1: with three samples held, the next file goes into slot 4 and the
        // track's SAMP is set to 4. The track is checked here as well, so a missing track does not
        // use up a slot.
        if (slot > MAX_SAMPLE_SLOT || samp.track >= tracks.size()) continue;
        set_sample(slot, SampleRef{sample_name_of_file(samp.file), samp.file});
        set_track_value(samp.track, pid::SAMP, static_cast<std::int16_t>(slot));
    }

    for (const CliEdit& edit : options.edits) {
        // Edits run in list order, so a later one overrides an earlier one on the same value. The
        // branches are chosen at compile time because each edit type has different fields.
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, cli_edit::AddTrig>) {
                    if (Trig* trig = working_trig(e.track, e.step)) trig->on = true;
                } else if constexpr (std::is_same_v<E, cli_edit::AddLock>) {
                    lock_step(e.track, e.step, e.id, e.value);
                } else if constexpr (std::is_same_v<E, cli_edit::ClearLocks>) {
                    // Only the locks go; the trig stays on or off as it was.
                    if (Trig* trig = working_trig(e.track, e.step)) trig->locks.clear();
                } else if constexpr (std::is_same_v<E, cli_edit::SetTrackValue>) {
                    set_track_value(e.track, e.id, e.value);
                } else if constexpr (std::is_same_v<E, cli_edit::SetSwing>) {
                    swing = e.value;
                } else if constexpr (std::is_same_v<E, cli_edit::MetronomeOn>) {
                    metro.on = true;
                } else if constexpr (std::is_same_v<E, cli_edit::SetFxValue>) {
                    // The value is stored as given, without the range limit that track values get;
                    // an index past the end is ignored.
                    if (e.index < fx.size()) fx[e.index] = e.value;
                }
            },
            edit);
    }
}

}  // namespace quill
