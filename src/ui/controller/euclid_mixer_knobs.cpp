// The SEQUENCER screen's knobs (the active track's Euclidean generator) and
// the MIXER screen's (compressor, track levels, returns, the input mixer).
#include "params/fx_defs.hpp"
#include "params/mixer_knobs.hpp"
#include "params/value_text.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/knob_steps.hpp"
#include "ui/controller/page_lengths.hpp"

namespace quill {

namespace {

using knob_steps::add_clamped;

constexpr std::int32_t MAX_TURN = 8;       // detents of one turn on the bounded knobs
// Bounds the walk over the sources for one fast turn.
constexpr std::int64_t MAX_SCS_MOVES = 32;
constexpr std::int64_t LAST_OP = 3;
constexpr std::int16_t SCS_DUAL_GAP = 19;  // the input's sum, not a source while DUAL is on
constexpr std::int16_t SCS_NOT_COMP = 1;
constexpr std::int16_t SCS_FIRST_INPUT = 19;
constexpr std::int16_t SCS_LAST_INPUT = 21;
constexpr std::size_t FIRST_INPUT_FX = fxid::DUAL;  // the input mixer's rows, and every row after them

void say_input_closed(App& app) {
    if (app.input_error) app.set_status_message(*app.input_error);
    else app.set_status_message(knob_msg::INPUT_CLOSED);
}

// With DUAL on, 0 to 18, 20 and 21 pass; with it off, everything up to 19. There is no lower bound
// here, because mixer_knob checks the row's range first.
bool scs_valid(std::int32_t v, bool dual) {
    return dual ? (v <= 18 || v == 20 || v == 21) : v <= SCS_DUAL_GAP;
}

// Everything from step L on, and every step that is not a hit, emptied; the
// hits made note trigs with their locks.
void bake_hits(Track& track, const std::vector<bool>& hits, std::uint64_t length) {
    // A hit changes just two flags of its trig, so the locks stored on that step survive. With
    // length 16, steps 16 and up are reset even where they held trigs.
    for (std::size_t i = 0; i < track.steps.size(); ++i) {
        Trig& trig = track.steps[i];
        if (i < length && i < hits.size() && hits[i]) {
            trig.on = true;
            trig.lock_trig = false;
        } else {
            trig = Trig{};
        }
    }
}

void euclid_switch(App& app, std::size_t t, std::int32_t s) {
    Euclid& gen = app.project.euc[t];
    // Only the direction counts: a positive turn asks for on, anything else for off. Asking for
    // the present state returns before the project is marked as changed.
    if ((s > 0) == gen.on) return;
    app.dirty = true;
    if (s > 0) {
        gen.on = true;
        app.set_status_message(knob_msg::EUCLID_ON);
        return;
    }
    // FUNC keeps the generated rhythm by writing it over the track's steps, which replaces the
    // trigs placed by hand. Without FUNC those steps are left as they are.
    if (app.is_key_down(PanelKind::Func)) {
        const std::uint64_t length = app.project.track_length(t);
        bake_hits(app.project.tracks[t], gen.pattern(length), length);
        gen.on = false;
        app.set_status_message(knob_msg::EUCLID_BAKED);
        return;
    }
    gen.on = false;
    app.set_status_message(knob_msg::EUCLID_OFF);
}

}  // namespace

void App::euclid_knob(std::uint8_t knob, std::int32_t s) {
    const std::size_t t = active_track();
    Euclid& gen = project.euc[t];
    const std::int32_t d = std::clamp(s, -MAX_TURN, MAX_TURN);
    const auto length = static_cast<std::int64_t>(project.track_length(t));
    const auto pulses = [&](std::uint8_t& p) {
        // A pulse count can exceed a track that was shortened later, so it is capped before the
        // turn is added. With 12 pulses on 8 steps, one detent left gives 7, not 8.
        p = static_cast<std::uint8_t>(add_clamped(std::min<std::int64_t>(p, length), d, 0, length));
        dirty = true;
    };
    const auto rotation = [&](std::int8_t& r) {
        // Rotation reaches one step less than a full turn either way: -15 to 15 on a track of 16
        // steps.
        r = static_cast<std::int8_t>(add_clamped(r, d, 1 - length, length - 1));
        dirty = true;
    };
    switch (knob) {
    case 0: pulses(gen.pl1); return;
    case 1: pulses(gen.pl2); return;
    case 2:
        if (project.setup.per_track)
            set_track_length(static_cast<std::uint64_t>(add_clamped(length, d, 1, MAX_PATTERN_STEPS)));
        else
            set_status_message(knob_msg::LEN_PER_TRACK);
        return;
    case 3: euclid_switch(*this, t, s); return;
    case 4: rotation(gen.ro1); return;
    case 5: rotation(gen.ro2); return;
    case 6: rotation(gen.tro); return;
    case 7:
        gen.op = static_cast<std::uint8_t>(add_clamped(gen.op, d, 0, LAST_OP));
        dirty = true;
        return;
    default: return;
    }
}

void App::mixer_knob(std::uint8_t knob, std::int32_t e, std::int32_t s) {
    if (knob >= 8) return;
    std::vector<std::int16_t>& fx = project.fx;
    const bool dual = fx.size() > fxid::DUAL && fx[fxid::DUAL] != 0;
    // The page's layout depends on DUAL, so the same knob can mean another row once DUAL changes.
    // The check on knob above keeps the index within the eight entries, and a knob with no use on
    // this page comes back empty.
    const std::optional<FxKnob> k = fx_page_knobs(static_cast<std::size_t>(mixer_page), dual)[knob];
    if (!k) return;
    if (k->kind == FxKnob::Kind::TrackLevel) {
        if (k->index >= project.tracks.size()) return;
        std::int16_t& level = project.tracks[k->index].level;
        level = static_cast<std::int16_t>(add_clamped(level, e, 0, 127));
        dirty = true;
        return;
    }
    const std::size_t index = k->index;
    const SendRow row = fx_row(index);
    if (!row || index >= fx.size()) return;
    std::int16_t& v = fx[index];
    dirty = true;
    // Each move goes to the next source that scs_valid accepts, jumping over the others. With DUAL
    // on, one move right from 18 skips 19 and lands on 20. If no valid source is left in that
    // direction, the loop stops and v keeps its last valid value.
    if (index == fxid::SCS) {
        const std::int32_t dir = knob_steps::sign(s);
        const std::int64_t moves = std::min<std::int64_t>(knob_steps::magnitude(s), MAX_SCS_MOVES);
        for (std::int64_t m = 0; m < moves; ++m) {
            std::int32_t n = v + dir;
            while (n >= row->min && n <= row->max && !scs_valid(n, dual)) n += dir;
            if (n < row->min || n > row->max) break;
            v = static_cast<std::int16_t>(n);
        }
        if (v == SCS_NOT_COMP) set_status_message(knob_msg::NOT_COMP);
        else if (v >= SCS_FIRST_INPUT && v <= SCS_LAST_INPUT && !input_stream) say_input_closed(*this);
        else routes::say(*this, knob_msg::SCS, comp_source_text(v));
        return;
    }
    const SendFmt kind = row->fmt;
    const bool by_turn = kind == SendFmt::Switch || kind == SendFmt::AttackTime || kind == SendFmt::ReleaseTime ||
                         kind == SendFmt::CompRatio;
    // Switches, times and ratios move by detents, at most 8 a turn, so s = 20 counts as 8. The
    // other rows take e as it comes, and both stay within the row's limits.
    v = static_cast<std::int16_t>(add_clamped(v, by_turn ? std::clamp(s, -MAX_TURN, MAX_TURN) : e, row->min, row->max));
    if (index == fxid::DUAL) {
        const bool on = v != 0;
        if (fx.size() > fxid::SCS) {
            // Switching DUAL changes which sources are valid, so the stored one is moved along: 19
            // becomes 20 when it goes on, and 20 or 21 becomes 19 when it goes off. Other sources
            // are valid either way and stay.
            std::int16_t& scs = fx[fxid::SCS];
            if (on && scs == SCS_DUAL_GAP) scs = 20;
            else if (!on && (scs == 20 || scs == 21)) scs = SCS_DUAL_GAP;
        }
        // The last page is 5 with DUAL on and 4 with it off, so switching off on page 5 goes back
        // to page 4; lower pages are kept.
        mixer_page = std::min<std::uint64_t>(mixer_page, on ? 5 : 4);
    }
    // The value has been stored by now; a closed input adds the message but does not block the
    // change.
    if (index >= FIRST_INPUT_FX && !input_stream) say_input_closed(*this);
}

}  // namespace quill
