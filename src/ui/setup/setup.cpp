// SETUP: the list of the active track's hidden settings and its sub-pages
// (CONTROL ALL CONFIG, COMPRESSOR ROUTING, TRACK SWAP, PORTAMENTO,
// MODULATION), by key, knob and trig key; and CONTROL ALL, a knob turn with
// TRK held that changes one parameter on several tracks, with its revert.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "fx/fx_ids.hpp"
#include "params/param_defs.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "ui/setup/setup_rows.hpp"

namespace quill {
namespace {

// The cursor, 0 to 4, is added to this id, so the five parameters must keep consecutive ids in
// this order.
constexpr int PORTAMENTO_FIRST = pid::SLOPE;  // SLOPE, AMOUNT, STYLE, LEGATO ONLY, GATING
// Limits for the MODULATION knobs, which clamp to these and not to the range in the parameter's
// definition.
constexpr std::int16_t DEST_MAX = 68, DEPTH_MIN = -64, DEPTH_MAX = 63;
constexpr std::uint64_t LAST_ROW = SETUP_ROW_COUNT - 1;

enum SetupPage : std::uint64_t { List = 0, ControlAll = 1, CompRouting = 2, TrackSwap = 3, Portamento = 4, Modulation = 5 };

// An id that is negative or past the track's values reads as 0.
std::int16_t value_of(const Track& track, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < track.values.size() ? track.values[static_cast<std::size_t>(id)] : 0;
}

// `setup_item` also holds the line of COMPRESSOR ROUTING, so it is set anew when either page opens
// and bounded here before use.
std::uint64_t mod_source(const App& app) { return std::min<std::uint64_t>(app.setup_item, MOD_SOURCES.size() - 1); }

// Each source has a block of MOD_STRIDE ids: k 0 to 3 are its destinations, 4 to 7 its depths.
// Source 1 with k 5 is MOD_DEST + MOD_STRIDE + 5.
int mod_param(const App& app, std::uint8_t k) { return pid::MOD_DEST + pid::MOD_STRIDE * static_cast<int>(mod_source(app)) + k; }

// The delta YES gives a row value: +1, or back to the minimum from the
// maximum when it wraps (always on PORTAMENTO, on the list only for short ranges).
std::int32_t yes_step(std::int16_t v, const ParamDef& def, bool always_wrap) {
    const bool wraps = always_wrap || def.max - def.min < 8;
    // With a range of 0 to 2, a value of 2 gives 0 - 2 = -2 and so returns to 0. A long range on
    // the list gives +1 at its maximum, which the clamp in setup_set_param then holds there.
    return v >= def.max && wraps ? def.min - v : 1;
}

void toggle_fx_bit(App& app, std::size_t fx, std::uint8_t bit) {
    if (fx >= app.project.fx.size()) return;
    // The mask is stored signed; going through the unsigned type lets bit 15 flip like the others.
    const auto mask = static_cast<std::uint16_t>(app.project.fx[fx]);
    app.project.fx[fx] = static_cast<std::int16_t>(static_cast<std::uint16_t>(mask ^ (1u << bit)));
    app.dirty = true;
}

}  // namespace

// Walks to a place in the menu by its rows: {8, 2} puts the cursor on row 8, YES opens PORTAMENTO,
// and its cursor goes to 2, STYLE. Every row but the last must open a page, since YES on a
// parameter row changes the value.
void App::open_setup_menu(const std::vector<std::size_t>& rows) {
    screen = Screen::Setup;
    setup_page = List;
    setup_cursor = 0;
    pending_dest.reset();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row of the page that shows: the list, PORTAMENTO or the
        // COMPRESSOR ROUTING line; the other pages have none.
        if (setup_page == List) setup_cursor = std::min<std::uint64_t>(rows[i], LAST_ROW);
        else if (setup_page == Portamento) portamento_cursor = std::min<std::uint64_t>(rows[i], 4);
        else if (setup_page == CompRouting) setup_item = std::min<std::uint64_t>(rows[i], 1);
        // No YES after the last row, which is only selected.
        if (i + 1 < rows.size()) setup_key(PanelKind::Yes, false);
    }
}

MenuRow App::setup_row(std::uint64_t n) const {
    const Track& t = project.tracks[active_track()];
    const std::uint64_t row = std::min(n, LAST_ROW);
    MenuRow out;
    // The first three rows belong to the kit, the rest to the active track.
    out.group = row <= 2 ? std::string{"KIT"} : fmt::format("TRACK {}", active_track() + 1);
    const SetupRowDef& def = SETUP_ROWS[row];
    out.label = def.label;
    out.value = MenuValue::more();
    if (def.param >= 0) {
        const ParamDef* p = param_def(def.param);
        if (p) out.label = p->name;
        std::string text = param_value_text(def.param, value_of(t, def.param), {});
        // Brackets show that the value cannot be changed now: setup_set_param refuses it under the
        // same condition.
        if (def.param == pid::NOTE_PRIORITY && value_of(t, pid::LEGATO) != 1) text = fmt::format("({})", text);
        out.value = MenuValue::of_text(std::move(text));
    }
    return out;
}

// Returns the value after the change, or 0 for an unknown parameter or one the track does not
// hold.
std::int16_t App::setup_set_param(int id, std::int32_t delta) {
    Track& t = project.tracks[active_track()];
    const ParamDef* def = param_def(id);
    if (!def || static_cast<std::size_t>(id) >= t.values.size()) return 0;
    std::int16_t& v = t.values[static_cast<std::size_t>(id)];
    // Returns before `dirty` is set, as nothing has changed.
    if (id == pid::NOTE_PRIORITY && value_of(t, pid::LEGATO) != 1) {
        set_status_message("NOTE PRIORITY: set LEGATO to ON first (manual 9.8.2)");
        return v;
    }
    // Added in 64 bits and clamped before narrowing, so a large delta stops at the limit and
    // cannot wrap round.
    v = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{v} + delta, def->min, def->max));
    dirty = true;
    return v;
}

void App::setup_key(PanelKind kind, bool func_held) {
    // Meaningful for Left and Right only; any other key gets a negative step too, so `left_right`
    // must be tested before use.
    const std::int32_t d = (kind == PanelKind::Right ? 1 : -1) * (func_held ? 10 : 1);
    const bool left_right = kind == PanelKind::Left || kind == PanelKind::Right;
    switch (setup_page) {
    case List: {
        const std::uint64_t row = std::min(setup_cursor, LAST_ROW);
        const int param = SETUP_ROWS[row].param;
        switch (kind) {
        case PanelKind::Yes:
            // Rows with a parameter are handled first; the others are known by number below, so a
            // change in the order of SETUP_ROWS must be carried over here.
            if (param >= 0) {
                if (const ParamDef* def = param_def(param))
                    setup_set_param(param, yes_step(value_of(project.tracks[active_track()], param), *def, false));
            } else if (row == 0) {
                setup_page = ControlAll;
            } else if (row == 1) {
                setup_page = CompRouting;
                setup_item = 0;
            } else if (row == 2) {
                setup_page = TrackSwap;
                swap_hold = SwapHold{};
            } else if (row == 8) {
                setup_page = Portamento;
                portamento_cursor = 0;
            } else if (row >= 9 && row <= 14) {
                setup_page = Modulation;
                // Rows 9 to 14 become sources 0 to 5; row 11 is source 2.
                setup_item = row - 9;
                mod_test_value = 0.0f;
                pending_dest.reset();
            } else if (row == LAST_ROW) {
                // The track's index goes into the target, so the name lands on this track even if
                // another is active by the time of YES.
                open_naming(*this, name_target::Setting{SettingKind::TrackName, active_track()},
                            project.tracks[active_track()].name);
            }
            return;
        case PanelKind::No: screen = Screen::Main; return;
        case PanelKind::Up: setup_cursor = row == 0 ? 0 : row - 1; return;
        case PanelKind::Down: setup_cursor = std::min(row + 1, LAST_ROW); return;
        default:
            if (left_right && param >= 0) setup_set_param(param, d);
            return;
        }
    }
    case CompRouting:
        // There are two lines, so Up and Down both go to the other one.
        if (kind == PanelKind::Up || kind == PanelKind::Down) setup_item = setup_item == 0 ? 1 : 0;
        else if (kind == PanelKind::No) setup_page = List;
        return;
    case Portamento: {
        const std::uint64_t cursor = std::min<std::uint64_t>(portamento_cursor, 4);
        const int param = PORTAMENTO_FIRST + static_cast<int>(cursor);
        switch (kind) {
        case PanelKind::Yes:
            if (const ParamDef* def = param_def(param))
                setup_set_param(param, yes_step(value_of(project.tracks[active_track()], param), *def, true));
            return;
        case PanelKind::Up: portamento_cursor = cursor == 0 ? 0 : cursor - 1; return;
        case PanelKind::Down: portamento_cursor = std::min<std::uint64_t>(cursor + 1, 4); return;
        case PanelKind::No: setup_page = List; return;
        default:
            if (left_right) setup_set_param(param, d);
            return;
        }
    }
    case Modulation: {
        if (kind == PanelKind::Yes) {
            // A turned destination waits in `pending_dest`: YES keeps it, the first NO puts the
            // old one back and stays on the page, and a NO with nothing waiting leaves.
            if (pending_dest) {
                pending_dest.reset();
                set_status_message("DEST confirmed");
            }
            return;
        }
        if (kind != PanelKind::No) return;
        if (pending_dest) {
            Track& t = project.tracks[active_track()];
            const int id = mod_param(*this, pending_dest->knob);
            if (static_cast<std::size_t>(id) < t.values.size()) t.values[static_cast<std::size_t>(id)] = pending_dest->old_value;
            pending_dest.reset();
            dirty = true;
            set_status_message("DEST not confirmed: the old destination is back");
            return;
        }
        mod_test_value = 0.0f;
        const std::uint64_t s = mod_source(*this);
        // The test value goes back to 0 on leaving, so that it does not stay applied; only sources
        // from 2 on were sent one by setup_knob.
        if (s >= 2) send_command(cmd::SetPerformValue{0.0f, active_track(), s});
        setup_page = List;
        return;
    }
    default:
        // Of these keys only NO acts on the remaining pages.
        if (kind == PanelKind::No) setup_page = List;
        return;
    }
}

void App::setup_knob(std::uint8_t knob, std::int32_t s) {
    const std::int32_t d = is_key_down(PanelKind::Func) ? 8 * s : s;
    if (setup_page == List) {
        // The list cursor moves by `s`, so FUNC does not speed it up.
        if (knob == LEVEL_KNOB)
            setup_cursor = static_cast<std::uint64_t>(
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::min(setup_cursor, LAST_ROW)) + s, 0,
                                         static_cast<std::int64_t>(LAST_ROW)));
        return;
    }
    if (setup_page == Portamento) {
        if (knob == LEVEL_KNOB)
            setup_set_param(PORTAMENTO_FIRST + static_cast<int>(std::min<std::uint64_t>(portamento_cursor, 4)), d);
        return;
    }
    if (setup_page != Modulation) return;
    const std::uint64_t source = mod_source(*this);
    if (knob == LEVEL_KNOB) {
        // Sources 0 and 3 run from -1 to 1, the others from 0 to 1.
        const float lo = source == 0 || source == 3 ? -1.0f : 0.0f;
        const float v = mod_test_value + static_cast<float>(d) / 64.0f;
        // A clamp lets NaN through, so that case is caught first. A step of 16 adds 0.25.
        mod_test_value = std::isnan(v) ? lo : std::clamp(v, lo, 1.0f);
        if (source >= 2) send_command(cmd::SetPerformValue{mod_test_value, active_track(), source});
        return;
    }
    if (knob >= 8) return;
    Track& t = project.tracks[active_track()];
    const int id = mod_param(*this, knob);
    if (static_cast<std::size_t>(id) >= t.values.size()) return;
    std::int16_t& v = t.values[static_cast<std::size_t>(id)];
    if (knob < 4) {
        const std::int16_t before = v;
        v = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{v} + d, 0, DEST_MAX));
        // A turn against the end of the range changes nothing and so asks for no confirmation.
        if (v == before) return;
        // The value before the first turn is kept through further ones: 5 to 6 to 7 still
        // remembers 5, and turning back to 5 leaves nothing to confirm. Turning another
        // destination knob replaces the entry, and the earlier change stands.
        if (pending_dest && pending_dest->knob == knob) {
            if (v == pending_dest->old_value) pending_dest.reset();
        } else {
            pending_dest = PendingDest{knob, before};
        }
        dirty = true;
        return;
    }
    // Depths take effect without confirmation.
    v = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{v} + d, DEPTH_MIN, DEPTH_MAX));
    dirty = true;
}

void App::setup_trig_key(std::uint8_t key) {
    // Must come before the key is used as an index.
    if (key >= TRIG_KEY_COUNT) return;
    clear_on_release[key] = false;
    if (setup_page == ControlAll) {
        // Bit n of the mask is key n, and control_all_param reads it as track n.
        toggle_fx_bit(*this, fxid::CTRL_ALL, key);
    } else if (setup_page == CompRouting) {
        if (setup_item == 0) toggle_fx_bit(*this, fxid::COMP_TRK, key);
        else if (key < 3) toggle_fx_bit(*this, fxid::COMP_OTH, key);
    }
}

void App::control_all_knob(std::uint8_t knob, std::int32_t s) {
    if (knob >= 8) return;
    const bool func = is_key_down(PanelKind::Func);
    std::optional<std::uint8_t> id;
    if (func && knob == 0 && page == Page::Fltr && subpage == 0) id = pid::FLT_DEL;  // the filter envelope's delay
    else id = page_knob_values()[knob];
    // A knob without a parameter on this page does nothing.
    if (!id) return;
    // NOTE moves by detents; every other parameter eight times as far with FUNC.
    control_all_param(*id, *id == pid::NOTE || !func ? s : 8 * s);
}

void App::control_all_param(int id, std::int32_t delta) {
    const ParamDef* def = param_def(id);
    if (!def) return;
    // The values of all tracks are saved before the first change only, so a revert goes back past
    // every turn since then, not just the last.
    if (!control_all_undo) {
        std::vector<std::vector<std::int16_t>> saved;
        saved.reserve(project.tracks.size());
        for (const Track& t : project.tracks) saved.push_back(t.values);
        control_all_undo = std::move(saved);
    }
    // Without the mask's entry no further track is chosen, and the active one changes alone.
    const auto mask = static_cast<std::uint16_t>(fxid::CTRL_ALL < project.fx.size() ? project.fx[fxid::CTRL_ALL] : 0);
    for (std::size_t t = 0; t < project.tracks.size() && t < TRACK_COUNT; ++t) {
        Track& track = project.tracks[t];
        // The active track takes part whatever its bit says: with bits 0 and 2 set and track index
        // 1 active, indexes 0, 1 and 2 change. The TRACK_COUNT bound above limits the shift.
        if (t != active_track() && !(mask & (1u << t))) continue;
        // A MIDI track is passed over even when it is the active one.
        if (track.machine == Machine::Midi || static_cast<std::size_t>(id) >= track.values.size()) continue;
        std::int16_t& v = track.values[static_cast<std::size_t>(id)];
        // Each track is clamped by itself, so distances between tracks can shrink at a limit: with
        // a maximum of 127, 120 and 126 plus 5 become 125 and 127. Turning back does not restore
        // them; the saved values do.
        v = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{v} + delta, def->min, def->max));
    }
    dirty = true;
}

// Returns false when there is nothing to revert. The saved values are whole tracks, so any other
// parameter changed since they were taken goes back as well.
bool App::control_all_revert() {
    if (!control_all_undo) return false;
    std::vector<std::vector<std::int16_t>> saved = std::move(*control_all_undo);
    // A moved-from optional still counts as filled; without the reset the next CONTROL ALL turn
    // would save nothing.
    control_all_undo.reset();
    // Bounded by both lists, in case the number of tracks has changed since the values were saved.
    for (std::size_t t = 0; t < saved.size() && t < project.tracks.size(); ++t)
        project.tracks[t].values = std::move(saved[t]);
    dirty = true;
    set_status_message("CONTROL ALL: changes reverted");
    return true;
}

}  // namespace quill
