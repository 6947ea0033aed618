// The pattern's or the active track's length (with copies of the old pages
// into the new ones), the PAGE SETUP knobs, and the MACHINE list that picks
// the active track's source or filter machine.
#include "params/param_defs.hpp"
#include "params/value_tables.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/knob_steps.hpp"
#include "ui/controller/machine_list.hpp"
#include "ui/controller/page_lengths.hpp"

namespace quill {

namespace {

using knob_steps::add_clamped;

// The highest speed row; stored speeds are brought down to it before they are stepped.
constexpr std::int64_t LAST_SPEED = 6;
constexpr std::int64_t MAX_CHANGE = 1024;
constexpr std::int64_t NO_RESET = 1025;  // a stored RESET of 0
// The last row of the filter tab, used both to stop the cursor and to bound the index into
// FILTER_MACHINE_NAMES.
constexpr std::int64_t LAST_FILTER = 5;

// Copies page `from` of a track's steps onto page `to`.
void copy_page(Track& track, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t k = 0; k < STEPS_PER_PAGE; ++k) {
        const std::uint64_t a = from * STEPS_PER_PAGE + k;
        const std::uint64_t b = to * STEPS_PER_PAGE + k;
        // Both ends are checked for each step, so a page that runs past the end of the track's
        // steps is copied only as far as it exists.
        if (a < track.steps.size() && b < track.steps.size()) track.steps[b] = track.steps[a];
    }
}

// The row of the track's current choice on a tab.
std::uint64_t current_row(const App& app, std::uint64_t tab) {
    const Track& track = app.project.tracks[app.active_track()];
    // The stored value is signed and may lie outside the rows, so it is clamped to 0..5 before it
    // becomes an unsigned cursor.
    if (tab == 1) return static_cast<std::uint64_t>(std::clamp<std::int64_t>(track.values[pid::MACH], 0, LAST_FILTER));
    return machine_list_row(track.machine);
}

// Writes the row under the cursor into the active track, then shows the matching parameter page
// from its first subpage. machine_tab decides whether the row is a filter machine or a source
// machine.
void apply_machine_choice(App& app) {
    Track& track = app.project.tracks[app.active_track()];
    if (app.machine_tab == 1) {
        // A MIDI track takes no filter machine: its stored value and the current page stay as they
        // are.
        if (track.machine == Machine::Midi) {
            app.set_status_message(knob_msg::MIDI_NO_FILTER);
            return;
        }
        const auto row = static_cast<std::size_t>(std::min<std::uint64_t>(app.machine_cursor, LAST_FILTER));
        track.values[pid::MACH] = static_cast<std::int16_t>(row);
        app.page = Page::Fltr;
        app.subpage = 0;
        routes::say(app, knob_msg::FLTR_MACHINE, FILTER_MACHINE_NAMES[row]);
        return;
    }
    const auto row = static_cast<std::size_t>(std::min<std::uint64_t>(app.machine_cursor, MACHINE_LIST_ORDER.size() - 1));
    const Machine m = MACHINE_LIST_ORDER[row];
    track.machine = m;
    app.page = Page::Src;
    app.subpage = 0;
    // The order matters: MIDI is handled first because it needs no sample, and the hint is given
    // only to machines other than Treska while SAMP is 0, which stands for no sample.
    if (m == Machine::Midi) app.set_status_message(knob_msg::SRC_MIDI);
    else if (m != Machine::Treska && track.values[pid::SAMP] == 0) app.set_status_message(knob_msg::LOAD_SAMPLE_HINT);
    else routes::say(app, knob_msg::SRC_MACHINE, machine_label(m));
}

}  // namespace

// Sets the active track's own length when lengths are per track, else the length of the whole
// pattern. Any n is accepted and clamped to 1..128.
void App::set_track_length(std::uint64_t n) {
    Setup& setup = project.setup;
    const std::size_t t = active_track();
    const std::uint64_t length = std::clamp<std::uint64_t>(n, 1, MAX_PATTERN_STEPS);
    std::uint64_t old_pages = 0;
    if (setup.per_track) {
        // The old page count has to be taken before the length is overwritten, since the copy
        // below depends on it.
        old_pages = pages_of_length(setup.tlen[t]);
        setup.tlen[t] = static_cast<std::uint8_t>(length);
    } else {
        old_pages = pages_of_length(project.length);
        project.length = length;
    }
    const std::uint64_t pages = pages_of_length(length);
    // Only growth copies pages; a shorter length leaves the steps beyond it in place.
    if (old_pages < pages && settings().page_autocopy && !project.tracks.empty()) {
        for (std::size_t i = 0; i < project.tracks.size(); ++i) {
            if (setup.per_track && i != t) continue;
            // The old pages repeat in turn: going from 2 pages to 5 fills page 2 from 0, 3 from 1
            // and 4 from 0. old_pages is at least 1, so the modulo is defined, and a source page
            // is never one that this loop writes.
            for (std::uint64_t p = old_pages; p < pages; ++p) copy_page(project.tracks[i], p % old_pages, p);
        }
    }
    // Keeps the visible page inside the new length.
    step_page = std::min(step_page, pages - 1);
    dirty = true;
    const std::string label =
        setup.per_track ? fmt::format(knob_msg::TRACK_LENGTH_LABEL, t + 1) : std::string(knob_msg::LENGTH_LABEL);
    routes::say(*this, knob_msg::LENGTH, label, length, pages, length > STEPS_PER_PAGE ? "s" : "");
}

void App::page_setup_knob(std::uint8_t knob, std::int32_t e) {
    Setup& setup = project.setup;
    const std::size_t t = active_track();
    switch (knob) {
    case 0:
        // The sum is made in signed 64 bits and clamped to at least 1, so a large negative turn
        // cannot wrap when cast back to unsigned.
        set_track_length(static_cast<std::uint64_t>(
            add_clamped(static_cast<std::int64_t>(project.track_length(t)), e, 1, MAX_PATTERN_STEPS)));
        return;
    case 1: {
        std::uint8_t& speed = setup.per_track ? setup.tspeed[t] : setup.speed;
        // Only the direction of the turn counts, so a fast or accelerated turn still moves one
        // speed row.
        speed = static_cast<std::uint8_t>(add_clamped(std::min<std::int64_t>(speed, LAST_SPEED), knob_steps::sign(e), 0,
                                                      LAST_SPEED));
        dirty = true;
        return;
    }
    case 2:
        // CHANGE and RESET work only with per-track lengths; otherwise the turn is ignored and the
        // project is not marked dirty.
        if (!setup.per_track) return;
        setup.change = static_cast<std::uint16_t>(add_clamped(setup.change, e, 0, MAX_CHANGE));
        dirty = true;
        return;
    case 3: {
        if (!setup.per_track) return;
        // A stored 0 sits one above 1024 while the knob turns. From 0, a turn of -1 gives 1024;
        // from 1020, +8 gives 1028, which is stored as 0; from 3, -8 stops at 1.
        const std::int64_t r = (setup.reset == 0 ? NO_RESET : std::int64_t{setup.reset}) + e;
        setup.reset = r >= NO_RESET ? std::uint16_t{0} : static_cast<std::uint16_t>(std::max<std::int64_t>(r, 1));
        dirty = true;
        return;
    }
    default: return;
    }
}

void App::open_machine_list() {
    // The filter tab opens only from the filter page on the main screen; from anywhere else the
    // source tab does.
    machine_tab = screen == Screen::Main && page == Page::Fltr ? 1 : 0;
    machine_cursor = current_row(*this, machine_tab);
    screen = Screen::Machine;
}

void App::machine_list_key(PanelKind kind) {
    const std::uint64_t last = machine_tab == 1 ? LAST_FILTER : MACHINE_LIST_ORDER.size() - 1;
    switch (kind) {
    case PanelKind::Yes:
        dirty = true;
        // The list closes before the choice is applied, so it closes even when a MIDI track
        // refuses the filter machine.
        screen = Screen::Main;
        apply_machine_choice(*this);
        return;
    case PanelKind::No: screen = Screen::Main; return;
    case PanelKind::Up:
        if (machine_cursor > 0) --machine_cursor;
        return;
    case PanelKind::Down: machine_cursor = std::min(machine_cursor + 1, last); return;
    case PanelKind::Left:
    case PanelKind::Right:
        // With two tabs, left and right both switch to the other one. The cursor then jumps to the
        // track's current choice there, dropping any row moved to but not confirmed.
        machine_tab = machine_tab == 1 ? 0 : 1;
        machine_cursor = current_row(*this, machine_tab);
        return;
    default: return;
    }
}

}  // namespace quill
