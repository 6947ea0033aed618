// What the knobs stand for and where they point: the parameter a held trig or
// the active track gives each knob, the page's knob map, the pointer of every
// knob on every screen, the held trigs the knob routes edit and the active
// track's sample. Read-only, called every frame; nothing here allocates.
#include <algorithm>
#include <array>
#include <cstddef>

#include "fx/fx_ids.hpp"
#include "params/counts.hpp"
#include "params/fx_defs.hpp"
#include "params/mixer_knobs.hpp"
#include "params/tempo_range.hpp"
#include "sample/view_geometry.hpp"
#include "ui/app/app.hpp"
#include "util/num.hpp"

namespace quill {
namespace {


// (v - lo) / (hi - lo), the divisor at least 1.
float normalised(std::int64_t v, std::int64_t lo, std::int64_t hi) noexcept {
    // The result is not clamped: a value outside lo..hi gives a fraction outside 0..1. With
    // 0..127, 64 gives about 0.504.
    return static_cast<float>(v - lo) / static_cast<float>(std::max<std::int64_t>(hi - lo, 1));
}

float on_off(bool on) noexcept { return on ? 1.0f : 0.0f; }

// The first step of the visible page.
std::uint64_t visible_page_start(const App& app) noexcept {
    // The page is limited before the multiplication, so the start always lies on one of the
    // STEP_PAGE_COUNT pages.
    return std::min(app.step_page, STEP_PAGE_COUNT - 1) * STEPS_PER_PAGE;
}

// The stored value of parameter id, 0 for an id outside the list.
std::int16_t stored_value(const Track& track, int id) noexcept {
    if (id < 0 || static_cast<std::size_t>(id) >= track.values.size()) return 0;
    return track.values[static_cast<std::size_t>(id)];
}

bool main_screen(Screen s) noexcept {
    // Every screen declared after Settings counts as the main screen here, so the order of the
    // Screen values matters: a new value placed at the end gets the parameter knobs.
    return s == Screen::Main || static_cast<std::uint8_t>(s) > static_cast<std::uint8_t>(Screen::Settings);
}

// The tempo and swing the TEMPO knobs edit: the pattern's own when the
// pattern tempo is in force and set, else the project's.

// Fx value i, 0 past the list.
std::int16_t fx_value(const Project& p, std::size_t i) noexcept { return i < p.fx.size() ? p.fx[i] : 0; }

std::optional<float> fx_fraction(const Project& p, std::size_t index) noexcept {
    const SendRow row = fx_row(index);
    // An index without a row, or past the project's own values, gives the knob no pointer.
    if (!row || index >= p.fx.size()) return std::nullopt;
    return normalised(p.fx[index], row->min, row->max);
}

std::optional<float> main_knob_position(const App& app, std::uint8_t knob) {
    // The knob indexes the map directly and must be 0-7; knob_fraction turns larger numbers away
    // before they get here.
    const std::optional<std::uint8_t> id = app.page_knob_values()[knob];
    const ParamDef* def = id ? param_def(*id) : nullptr;
    if (!def) return std::nullopt;
    // SAMP runs up to the number of samples in the project instead of its defined maximum, so its
    // pointer moves when samples are added. The floor of 1 covers an empty list.
    const std::int64_t hi = *id == pid::SAMP ? std::max<std::int64_t>(static_cast<std::int64_t>(app.project.samples.size()), 1)
                                             : def->max;
    // Reads the effective value, so a held trig's lock moves the pointer in place of the track's
    // own value.
    return normalised(app.effective_param(*id).value, def->min, hi);
}

std::optional<float> tempo_knob_position(const Project& p, std::uint8_t knob) noexcept {
    switch (knob) {
        case 0:
        // Knobs 0 and 1 share one pointer, as both stand for the tempo; it is a fraction of a
        // float range, so normalised does not fit.
        case 1: return (p.tempo_in_force() - MIN_TEMPO) / (MAX_TEMPO - MIN_TEMPO);
        case 3: return normalised(p.swing_in_force(), MIN_SWING, MAX_SWING);
        case 4: return on_off(p.metro.on);
        case 5: return normalised(p.metro.sig_n, 1, 16);
        case 6: return normalised(p.metro.preroll, 0, 16);
        case 7: return normalised(p.metro.vol, 0, 127);
        default: return std::nullopt;
    }
}

// The ranges must agree with the clamps in App::page_setup_knob, or the pointer would not reach
// its ends when the value does.
std::optional<float> length_knob_position(const App& app, std::uint8_t knob) noexcept {
    const Setup& s = app.project.setup;
    const std::size_t t = app.active_track();
    switch (knob) {
        case 0: return normalised(static_cast<std::int64_t>(app.project.track_length(t)), 1, 128);
        case 1: return normalised(s.per_track ? s.tspeed[t] : s.speed, 0, 6);
        case 2: return s.per_track ? std::optional<float>(normalised(s.change, 0, 1024)) : std::nullopt;
        case 3:
            if (!s.per_track) return std::nullopt;
            // A stored 0 belongs at the top of the RESET range, one above 1024, so it is shown at
            // 1.0 and not at the bottom; 1024 gives just under 1.
            return s.reset == 0 ? 1.0f : normalised(s.reset, 0, 1025);
        default: return std::nullopt;
    }
}

std::optional<float> trim_knob_position(const App& app, std::uint8_t knob) {
    if (!app.sampler_view || !app.sampler_view->take) return std::nullopt;
    const SamplerView& v = *app.sampler_view;
    // At least 1, so an empty take does not divide by zero.
    const std::uint64_t len = std::max<std::uint64_t>(v.frames(), 1);
    const auto of_len = [len](double x) { return static_cast<float>(x / static_cast<double>(len)); };
    switch (knob) {
        case 3: return normalised(v.preview_mode, 0, 3);
        case 4: return of_len(static_cast<double>(v.start));
        // The largest zoom depends on the take's length, so the same zoom can point elsewhere for
        // another take.
        case 5: return normalised(v.zoom, 0, std::max<std::int32_t>(largest_zoom(len, SamplerView::COLUMNS), 1));
        case 6: return of_len(v.centre);
        case 7: return of_len(static_cast<double>(v.end));
        default: return std::nullopt;
    }
}

std::optional<float> mixer_knob_position(const App& app, std::uint8_t knob) noexcept {
    const Project& p = app.project;
    // The size is tested before the read, so a short fx list counts as not dual. The flag selects
    // which knob layout the page uses.
    const bool dual = p.fx.size() > fxid::DUAL && p.fx[fxid::DUAL] != 0;
    const std::optional<FxKnob> k = fx_page_knobs(static_cast<std::size_t>(app.mixer_page), dual)[knob];
    if (!k) return std::nullopt;
    // The index means a row of the fx values for this kind and a track number for the other, so
    // each is checked against its own list.
    if (k->kind == FxKnob::Kind::Fx) return fx_fraction(p, k->index);
    if (k->index >= p.tracks.size()) return std::nullopt;
    return normalised(p.tracks[k->index].level, 0, 127);
}

std::optional<float> sequencer_knob_position(const App& app, std::uint8_t knob) noexcept {
    const std::size_t t = app.active_track();
    const Euclid& e = app.project.euc[t];
    const auto len = static_cast<std::int64_t>(app.project.track_length(t));
    // Rotations run from -(len - 1) to len - 1 and are shifted up to start at 0. For 16 steps, -15
    // gives 0, 0 gives 15/30 = 0.5 and 15 gives 1. A length of 1 would leave a range of 0, hence
    // the floor of 1.
    const auto rotation = [len](std::int8_t r) {
        return normalised(std::int64_t{r} + len - 1, 0, std::max<std::int64_t>(2 * (len - 1), 1));
    };
    switch (knob) {
        // Pulses are measured against the track's length, so changing the length moves these
        // pointers too.
        case 0: return normalised(e.pl1, 0, len);
        case 1: return normalised(e.pl2, 0, len);
        case 3: return on_off(e.on);
        case 4: return rotation(e.ro1);
        case 5: return rotation(e.ro2);
        case 6: return rotation(e.tro);
        case 7: return normalised(e.op, 0, 3);
        default: return std::nullopt;
    }
}

std::optional<float> slice_edit_knob_position(const App& app, std::uint8_t knob) {
    const SharedSample sample = app.active_track_sample();
    const Track& track = app.project.tracks[app.active_track()];
    if (!sample || track.slices.empty()) return std::nullopt;
    // The cursor may lie past the last slice and is limited here; the subtraction relies on the
    // test for an empty list above.
    const Slice& slice = track.slices[std::min<std::size_t>(app.slice_view.cursor, track.slices.size() - 1)];
    const double len = static_cast<double>(std::max<std::size_t>(sample->left.size(), 1));
    const auto of_len = [len](double x) { return static_cast<float>(x / len); };
    switch (knob) {
        // Inverted: the pointer is at the top while linked is off.
        case 0: return on_off(!app.slice_view.linked);
        case 3: return of_len(slice.loop);
        case 4: return of_len(slice.start);
        case 5: return normalised(app.slice_view.zoom, 0, 16);
        case 6: return of_len(app.slice_view.centre);
        case 7: return of_len(slice.end);
        default: return std::nullopt;
    }
}

// A data knob (0-7) on the current screen.
std::optional<float> data_knob_position(const App& app, std::uint8_t knob) {
    const Project& p = app.project;
    // Tested before the switch because it covers a whole range of Screen values, which would
    // otherwise end in the default with no pointer.
    if (main_screen(app.screen)) return main_knob_position(app, knob);
    switch (app.screen) {
        case Screen::Tempo: return tempo_knob_position(p, knob);
        case Screen::Length: return length_knob_position(app, knob);
        case Screen::Sampling: return app.recorder.knob_fraction(knob);
        case Screen::Trim: return trim_knob_position(app, knob);
        case Screen::SendFx:
            // The fx values are laid out effect by effect, so the page picks the block and the
            // knob the row in it: knob 3 on page 1 reads row SEND_ROWS_PER_EFFECT + 3.
            return fx_fraction(p, std::min<std::uint64_t>(app.send_fx_page, SEND_EFFECT_COUNT - 1) * SEND_ROWS_PER_EFFECT + knob);
        case Screen::Mixer: return mixer_knob_position(app, knob);
        case Screen::KbSetup:
            if (knob == 0) return normalised(p.kb.scale, 0, 35);
            if (knob == 1) return normalised(p.kb.root, 0, 11);
            if (knob == 2) return on_off(p.kb.fold);
            return std::nullopt;
        case Screen::Quantize:
            if (knob == 4) return normalised(p.quant.trk[app.active_track()], 0, 127);
            if (knob == 7) return normalised(p.quant.ptn, 0, 127);
            return std::nullopt;
        case Screen::Sequencer: return sequencer_knob_position(app, knob);
        case Screen::SliceGrid:
            // The count starts at 2, so 2 points to 0 and 33 to 31/62 = 0.5.
            if (knob == 4) return normalised(app.slice_grid_count, 2, 64);
            if (knob == 7) return on_off(app.slice_grid_transient);
            return std::nullopt;
        case Screen::SliceEdit: return slice_edit_knob_position(app, knob);
        case Screen::Setup: return app.setup_knob_fraction(knob);
        default: return std::nullopt;
    }
}

}  // namespace

// Limits the selected track to the last one. The methods here index project.tracks with the result
// unchecked, so that list must hold TRACK_COUNT tracks.
std::size_t App::active_track() const noexcept {
    return static_cast<std::size_t>(std::min<std::uint64_t>(track, TRACK_COUNT - 1));
}

// The value a knob shows for parameter p, with a flag telling whether it comes from a held trig's
// lock or from the track.
EffectiveParam App::effective_param(int p) const {
    const Track& t = project.tracks[active_track()];
    if (!param_def(p)) return {};
    // Trig keys select steps only while recording and outside keyboard mode; otherwise the track's
    // value is used whatever is held.
    if ((grid_recording || step_recording) && !keyboard_mode) {
        const std::uint64_t first = visible_page_start(*this);
        for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k) {
            if (!is_key_down(PanelKind::Trig, k)) continue;
            const Trig* trig = t.trig_at(first + k);
            // Held keys on empty or switched-off steps are passed over, so a later held key can
            // still decide.
            if (!trig || !trig->on) continue;
            if (const std::optional<std::int16_t> lock = trig->lock(static_cast<std::uint8_t>(p)))
                return {*lock, true};
            // The first held key with an active trig decides alone. With keys 3 and 7 held on
            // active trigs, and only 7 locking p, the track's value is returned.
            break;
        }
    }
    return {stored_value(t, p), false};
}

KnobMap App::page_knob_values() const {
    const Track& t = project.tracks[active_track()];
    // A fixed array on the stack avoids allocating; entries the track does not have stay 0.
    std::array<std::int16_t, PARAM_COUNT> values{};
    std::copy_n(t.values.begin(), std::min(t.values.size(), values.size()), values.begin());
    // The amp mode can change which knobs the page has, so a held trig's lock on it is put in
    // before the map is made.
    values[pid::AMP_MODE] = effective_param(pid::AMP_MODE).value;
    return page_knobs(page, t.machine, static_cast<std::size_t>(subpage), values);
}

// The pointer of a knob as a fraction of its range, or nothing when the knob has no use on the
// current screen. The main volume and level knobs are settled first, as they work on every screen.
std::optional<float> App::knob_fraction(std::uint8_t knob) const {
    if (knob == MAIN_VOL_KNOB) return normalised(project.master, 0, 127);
    if (knob == LEVEL_KNOB) {
        // The level knob follows the screen: the shown send effect's volume row, the mixer's
        // volume, or else the active track's level.
        if (screen == Screen::SendFx)
            return normalised(fx_value(project, std::min<std::uint64_t>(send_fx_page, SEND_EFFECT_COUNT - 1) * SEND_ROWS_PER_EFFECT + SEND_VOL_ROW), 0, 127);
        if (screen == Screen::Mixer) return normalised(fx_value(project, fxid::VOL), 0, 127);
        return normalised(project.tracks[active_track()].level, 0, 127);
    }
    // The functions behind this call index eight-entry knob maps, so higher numbers must stop
    // here.
    if (knob >= 8) return std::nullopt;
    return data_knob_position(*this, knob);
}

std::optional<float> App::setup_knob_fraction(std::uint8_t knob) const {
    if (setup_page != 5 || knob >= 8) return std::nullopt;
    // Each setup item owns eight consecutive ids from 105 on: item 2, knob 3 is 105 + 16 + 3 =
    // 124. The item is limited to 5, so the highest id is 152.
    const int id = 105 + 8 * static_cast<int>(std::min<std::uint64_t>(setup_item, 5)) + knob;
    const std::int16_t v = stored_value(project.tracks[active_track()], id);
    // The first four knobs divide a value counted from 0 by 68. The other four hold signed values:
    // -64 gives 0, 0 gives about 0.504 and 63 gives 1.
    return knob < 4 ? static_cast<float>(v) / 68.0f : static_cast<float>(v + 64) / 127.0f;
}

SharedSample App::active_track_sample() const {
    const std::int16_t s = stored_value(project.tracks[active_track()], pid::SAMP);
    // Sample numbers count from 1 and 0 means none, so a number equal to the size is still valid
    // and 1 is subtracted for the index.
    if (s <= 0 || static_cast<std::size_t>(s) > sample_buffers.size()) return nullptr;
    const SharedSample& sample = sample_buffers[static_cast<std::size_t>(s) - 1];
    // An empty slot or a sample of fewer than two frames counts as no sample, so callers need only
    // test for null.
    return sample && sample->left.size() > 1 ? sample : nullptr;
}

// Returns key numbers, not steps, for the held keys whose trig is on. Lock trigs are included,
// unlike in collect_held_note_trigs.
HeldTrigKeys App::held_trig_steps_knob(std::uint64_t range_start, std::uint64_t range_length) const {
    HeldTrigKeys keys;
    const Track& t = project.tracks[active_track()];
    // A range shorter than the row of trig keys leaves the keys beyond it out.
    const std::uint64_t n = std::min<std::uint64_t>(range_length, TRIG_KEY_COUNT);
    for (std::uint8_t k = 0; k < n; ++k) {
        if (!is_key_down(PanelKind::Trig, k)) continue;
        // Checking the start first keeps the sum from wrapping for a huge range_start.
        const Trig* trig = range_start <= STEP_COUNT ? t.trig_at(range_start + k) : nullptr;
        if (trig && trig->on) keys.push_back(k);
    }
    return keys;
}

HeldSteps App::held_note_trig_steps() const {
    return collect_held_note_trigs(*this, active_track(), visible_page_start(*this), 0, TRIG_KEY_COUNT - 1);
}

HeldSteps collect_held_note_trigs(const App& app, std::size_t track, std::uint64_t first_step, std::uint8_t from,
                                  std::uint8_t to) {
    HeldSteps steps;
    if (track >= app.project.tracks.size() || first_step > STEP_COUNT) return steps;
    const Track& t = app.project.tracks[track];
    // The upper key is limited to the last trig key; a from above it runs no round and gives an
    // empty list.
    for (std::uint8_t k = from; k <= std::min<std::uint8_t>(to, TRIG_KEY_COUNT - 1); ++k) {
        if (!app.is_key_down(PanelKind::Trig, k)) continue;
        const Trig* trig = t.trig_at(first_step + k);
        if (trig && trig->on && !trig->lock_trig) steps.push_back(first_step + k);
    }
    return steps;
}

}  // namespace quill
