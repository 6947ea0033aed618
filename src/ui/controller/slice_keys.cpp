// Slices by key and knob: the SLICE menu, CREATE SLICE GRID, the slice
// editor, and the lock generators of the SLICE and ALLOCATE SLICE menus.
#include <algorithm>
#include <array>
#include <cmath>

#include "params/param_defs.hpp"
#include "sample/trim_view.hpp"
#include "slices/slice_edit.hpp"
#include "slices/slicing.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/slice_locks.hpp"

namespace quill {
namespace {

// Turns key presses and knob steps into changes of the active track's slices and SLICE locks. The
// App holds the state between calls: preset_kit_cursor for both menus, slice_grid_count and
// slice_grid_confirm for the grid, slice_view for the editor. YES in a menu opens a screen or runs
// generate_slice_locks. YES on the grid replaces the slices and hands over to open_slice_editor,
// which fits them to the sample before the editor shows. The editor's key and knob handlers fetch
// the sample and limit the cursor again on each call, because both may have changed since the last
// one.
constexpr std::uint8_t SLICE_PARAM = pid::SLICE;
// The one limit for lock values, the grid count and splitting. It is signed and 64 bits wide, so
// sums with knob steps can be clamped before they are narrowed.
constexpr std::int64_t MAX_SLICES = 64;
constexpr std::int16_t MIN_GRID_COUNT = 2;
constexpr std::array<const char*, 4> SLICE_MENU_LABELS{"EDIT SLICE POINTS", "CREATE SLICE GRID",
                                                       "CREATE LINEAR LOCKS", "CREATE RANDOM LOCKS"};
constexpr std::array<const char*, 2> LOCK_MENU_LABELS{"CREATE LINEAR LOCKS", "CREATE RANDOM LOCKS"};
constexpr const char* NO_SAMPLE = "NO SAMPLE: select a sample with SAMP (knob D) first";

// The state must not be 0, since shifts and XORs of 0 give 0 again and the sequence would stand
// still.
std::uint64_t xorshift(std::uint64_t& x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Nanoseconds since 1970 from the App's clock; 7 before 1970.
std::uint64_t clock_seed(const App& app) {
    const std::optional<std::uint64_t> ns = app.clock ? app.clock->wall_ns() : std::nullopt;
    // With the fixed fallback, random locks come out the same on each run for the same number of
    // note trigs and the same n.
    return ns ? *ns : 7;
}

// The frames the view spans at its zoom: at least a column's worth, at most
// the sample, never below 1.
double view_frames(std::uint64_t frames, std::int32_t zoom) {
    const double f = static_cast<double>(frames);
    // Each zoom step halves the span: 48000 frames at zoom 3 give 6000. A negative zoom counts as
    // 0.
    double w = std::fmax(std::ldexp(f, -std::max(zoom, 0)), double{SliceView::COLUMNS});
    // This limit follows the column minimum, so a sample shorter than the columns gives its own
    // length. The final limit of 1 serves an empty sample, where callers still divide the span or
    // take half of it.
    w = std::fmin(w, f);
    return std::fmax(w, 1.0);
}

Track& active(App& app) { return app.project.tracks[app.active_track()]; }

// n may come straight from a parameter: generate_slice_locks limits it, so a value of 0 or less
// gives slice 1 to each note trig.
void run_lock_generator(App& app, const char* label, bool random, std::int64_t n) {
    Track& t = active(app);
    const std::uint64_t k =
        generate_slice_locks(t.steps, app.project.track_length(app.active_track()), random, clock_seed(app), n);
    app.dirty = true;
    if (k == 0) app.set_status_message("No note trigs on this track");
    else routes::say(app, "{}: {} trigs", label, k);
}

// Selects slice i: the cursor, the shown position, and the view moved so
// that the slice's start is in sight.
void select_slice(App& app, std::size_t i, const Slice& slice, std::uint64_t frames) {
    SliceView& v = app.slice_view;
    v.cursor = i;
    v.position = slice.start;
    const double w = view_frames(frames, v.zoom);
    const double h = w / 2.0;
    // hi is raised to h so that the clamps below have ordered bounds. With the whole sample in
    // view both are half its length, and the centre can take just that one value.
    const double hi = std::fmax(static_cast<double>(frames) - h, h);
    const double c = std::clamp(v.centre, h, hi);
    const double start = slice.start;
    // The view moves only if the start is out of sight, so stepping through near slices doesn't
    // make it jump. With 1000 frames, a span of 200 and the centre on 500, frames 400 to 599 show:
    // a start at 550 changes nothing, one at 700 moves the centre to 700, and one at 950 moves it
    // to 900, the last centre that keeps the view inside the sample.
    if (start < c - h || start >= c + h) v.centre = std::clamp(start, h, hi);
}

}  // namespace

std::uint64_t generate_slice_locks(std::span<Trig> steps, std::uint64_t length, bool random, std::uint64_t seed,
                                   std::int64_t n) {
    // The lower limit of 1 also keeps the two remainders below from dividing by zero.
    const std::uint64_t count = static_cast<std::uint64_t>(std::clamp<std::int64_t>(n, 1, MAX_SLICES));
    std::uint64_t x = seed | 1;
    std::uint64_t k = 0;
    // The loop stops at the shortest of the track length, STEP_COUNT and the span, so a length
    // longer than the span is harmless.
    for (std::uint64_t i = 0; i < length && i < STEP_COUNT && i < steps.size(); ++i) {
        Trig& trig = steps[static_cast<std::size_t>(i)];
        if (!trig.on || trig.lock_trig) continue;
        // k counts locked trigs, not steps, so the linear order has no gaps where steps are
        // skipped. With n = 3, note trigs on steps 0, 4, 8 and 12 get 1, 2, 3 and 1. Lock values
        // count from 1, while slice indices count from 0.
        const std::uint64_t v = random ? xorshift(x) % count + 1 : k % count + 1;
        trig.set_lock(SLICE_PARAM, static_cast<std::int16_t>(v));
        ++k;
    }
    return k;
}

// Brings the slices into a state the editor can rely on, at least one and each within the sample,
// and then shows the screen. Without a sample the screen stays as it is. slice_grid_key ends here
// too, so the fitting also covers freshly made slices.
void App::open_slice_editor() {
    const SharedSample sample = active_track_sample();
    if (!sample) {
        set_status_message(NO_SAMPLE);
        return;
    }
    const std::uint64_t n = sample->left.size();
    Track& t = active(*this);
    if (t.slices.empty()) {
        t.slices = equal_slices(n, 1);
        dirty = true;
    }
    for (Slice& s : t.slices) {
        const Slice before = s;
        // The order matters: the end is cut to the sample first, the start is then held on or
        // before the slice's last frame, and the loop is clamped between the two, whose bounds are
        // by now in order. In a sample of 1000 frames, a slice from 900 to 1200 with its loop at
        // 1100 becomes 900 to 1000 with its loop at 999.
        s.end = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.end, n));
        // e is the last frame of the slice, as end is one past it. The test for 0 keeps the
        // unsigned subtraction from wrapping.
        const std::uint32_t e = s.end == 0 ? 0 : s.end - 1;
        s.start = std::min(s.start, e);
        s.loop = std::clamp(s.loop, s.start, e);
        if (!(s == before)) dirty = true;  // the engine must play the fitted slices
    }
    if (t.slices.empty()) return;  // equal_slices gives none only for an empty sample
    // The cursor is kept where it can be and limited to the last slice, as it may come from a
    // track with more slices. The check above keeps size() - 1 from wrapping.
    slice_view.cursor = std::min<std::uint64_t>(t.slices.size() - 1, slice_view.cursor);
    slice_view.centre = 0.0;
    slice_view.zoom = 0;
    slice_view.amp_zoom = 0;
    slice_view.position = t.slices[static_cast<std::size_t>(slice_view.cursor)].start;
    slice_view.linked = true;
    screen = Screen::SliceEdit;
}

void App::slice_menu_key(PanelKind kind) {
    // The stored cursor also serves lock_menu_key, so each menu limits it to its own lines before
    // use.
    const std::uint64_t cursor = std::min<std::uint64_t>(preset_kit_cursor, 3);
    switch (kind) {
    case PanelKind::Up: preset_kit_cursor = cursor == 0 ? 0 : cursor - 1; return;
    case PanelKind::Down: preset_kit_cursor = std::min<std::uint64_t>(cursor + 1, 3); return;
    case PanelKind::No: screen = Screen::Main; return;
    case PanelKind::Yes: break;
    default: return;
    }
    if (cursor == 0) {
        open_slice_editor();
    } else if (cursor == 1) {
        if (!active_track_sample()) {
            set_status_message(NO_SAMPLE);
            return;
        }
        // Clears a question left open earlier, so that the first YES on the grid asks again before
        // slices are replaced.
        slice_grid_confirm = false;
        screen = Screen::SliceGrid;
    } else {
        const Track& t = active(*this);
        if (t.slices.empty()) {
            set_status_message("No slices: use CREATE SLICE GRID or EDIT SLICE POINTS first");
            return;
        }
        run_lock_generator(*this, SLICE_MENU_LABELS[cursor], cursor == 3, static_cast<std::int64_t>(t.slices.size()));
    }
}

void App::lock_menu_key(PanelKind kind) {
    const std::uint64_t cursor = std::min<std::uint64_t>(preset_kit_cursor, 1);
    switch (kind) {
    case PanelKind::Up: preset_kit_cursor = 0; return;
    case PanelKind::Down: preset_kit_cursor = 1; return;
    case PanelKind::No: screen = Screen::Main; return;
    case PanelKind::Yes: {
        const Track& t = active(*this);
        // This menu takes its limit from the track's GRID value, not from the slice list. A track
        // whose values don't reach that far yields 0, which the generator raises to 1.
        const std::int16_t grid = pid::GRID < static_cast<int>(t.values.size()) ? t.values[pid::GRID] : 0;
        run_lock_generator(*this, LOCK_MENU_LABELS[cursor], cursor == 1, grid);
        return;
    }
    default: return;
    }
}

// YES works in two stages on a track that has slices: the first raises the pop-up, the second
// replaces them. A track without slices goes straight to the new grid.
void App::slice_grid_key(PanelKind kind) {
    switch (kind) {
    case PanelKind::Up:
    case PanelKind::Down:
        // The count is frozen while the pop-up is open, so YES confirms the count that was set
        // when the question came up.
        if (!slice_grid_confirm)
            slice_grid_count = static_cast<std::int16_t>(std::clamp<std::int32_t>(
                slice_grid_count + (kind == PanelKind::Up ? 1 : -1), MIN_GRID_COUNT, MAX_SLICES));
        return;
    // NO drops the question and the grid screen together; it doesn't step back from the pop-up to
    // the grid.
    case PanelKind::No:
        slice_grid_confirm = false;
        screen = Screen::Main;
        return;
    case PanelKind::Yes: break;
    default: return;
    }
    Track& t = active(*this);
    if (!slice_grid_confirm && !t.slices.empty()) {
        slice_grid_confirm = true;  // the pop-up asks before the old slices go
        return;
    }
    slice_grid_confirm = false;
    const SharedSample sample = active_track_sample();
    // The sample may have gone since the menu opened the grid. The old slices then stay, and the
    // pop-up is closed already.
    if (!sample) return;
    const auto asked = static_cast<std::uint32_t>(std::clamp<std::int32_t>(slice_grid_count, 1, MAX_SLICES));
    t.slices = slice_grid_transient ? detect_slices(*sample, static_cast<std::uint32_t>(std::max<std::int16_t>(slice_grid_count, 0)))
                                    : equal_slices(sample->left.size(), asked);
    // Counted before open_slice_editor runs, because that call adds a slice of its own if
    // detection found none. The message thus reports what the grid made.
    const std::size_t made = t.slices.size();
    dirty = true;
    // The old cursor belonged to slices that are gone. open_slice_editor would keep it, so the
    // view is reset here first.
    slice_view = SliceView{};
    slice_view.linked = true;
    open_slice_editor();
    if (slice_grid_transient && made < static_cast<std::size_t>(std::max<std::int16_t>(slice_grid_count, 0)))
        routes::say(*this, "{} slices (the sample has fewer transients)", made);
    else
        routes::say(*this, "{} slices", made);
}

void App::slice_edit_key(PanelKind kind, bool func_held) {
    const SharedSample sample = active_track_sample();
    Track& t = active(*this);
    if (!sample || t.slices.empty()) {
        screen = Screen::Main;
        return;
    }
    const std::size_t count = t.slices.size();
    const std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(count - 1, slice_view.cursor));
    const std::uint64_t frames = sample->left.size();
    switch (kind) {
    case PanelKind::Yes:
        if (func_held) {
            const Slice s = t.slices[i];
            // One preview is remembered at a time. The earlier one is stopped on the track it was
            // started on, which need not be the active track now.
            if (preview_track) send_command(cmd::StopPreview{*preview_track});
            send_command(cmd::PreviewSample{false, active_track(), s.start, s.end, sample});
            preview_track = active_track();
            return;
        }
        // YES without FUNC closes the editor just as NO does, stopping a running preview first.
        [[fallthrough]];
    case PanelKind::No:
        if (preview_track) send_command(cmd::StopPreview{*preview_track});
        preview_track.reset();
        screen = Screen::Main;
        return;
    case PanelKind::Left:
        if (!func_held) {
            const std::size_t j = i == 0 ? 0 : i - 1;
            // At the first slice j equals i, and selecting it again still puts the position back
            // on its start.
            select_slice(*this, j, t.slices[j], frames);
            return;
        }
        if (count == 1) {
            set_status_message("The last slice stays");
        } else {
            t.slices.erase(t.slices.begin() + static_cast<std::ptrdiff_t>(i));
            routes::say(*this, "Slice {} removed: {} slices", i + 1, count - 1);
            // count is the number before the removal, so count - 2 is the last index left. Of 4
            // slices, removing index 1 leaves the cursor on the slice that followed, and removing
            // index 3 moves it to 2.
            slice_view.cursor = std::min(count - 2, i);
        }
        dirty = true;
        return;
    case PanelKind::Right: {
        if (!func_held) {
            const std::size_t j = std::min(i + 1, count - 1);
            select_slice(*this, j, t.slices[j], frames);
            return;
        }
        // A copy, because the lines below overwrite the end and loop of this slice while the
        // second half still needs the old end.
        const Slice s = t.slices[i];
        // Two frames are the least that leave one in each half. The test of end against start
        // comes before the unsigned difference, which would wrap otherwise.
        if (count < static_cast<std::size_t>(MAX_SLICES) && s.end >= s.start && s.end - s.start >= 2) {
            const std::uint32_t mid = s.start + (s.end - s.start) / 2;
            t.slices[i].end = mid;
            // mid - 1 is the last frame of the first half. A slice from 100 to 201 with its loop
            // at 180 becomes 100 to 150 with loop 149, and 150 to 201 with loop 150. The cursor
            // stays on the first half.
            t.slices[i].loop = std::min(s.loop, mid - 1);
            t.slices.insert(t.slices.begin() + static_cast<std::ptrdiff_t>(i) + 1, Slice{mid, s.end, mid});
            routes::say(*this, "Slice {} split in two: {} slices", i + 1, count + 1);
        } else {
            set_status_message("No split: 64 slices or the slice is too short");
        }
        dirty = true;
        return;
    }
    default: return;
    }
}

void App::slice_grid_knob(std::uint8_t knob, std::int32_t s) {
    if (slice_grid_confirm || s == 0) return;
    if (knob == 4) {
        if (!is_key_down(PanelKind::Func)) {
            // The sum is formed in 64 bits, so a large step can't overflow before the clamp.
            slice_grid_count = static_cast<std::int16_t>(
                std::clamp<std::int64_t>(std::int64_t{slice_grid_count} + s, MIN_GRID_COUNT, MAX_SLICES));
            return;
        }
        // Both binary searches need this list in rising order. From 12, up gives 16 and down gives
        // 8. From 16, upper_bound finds 32 and the entry before lower_bound is 8, so a count that
        // is a power itself still moves. The size of s makes no difference here.
        static constexpr std::array<std::int16_t, 6> POWERS{2, 4, 8, 16, 32, 64};
        if (s > 0) {
            const auto* next = std::upper_bound(POWERS.begin(), POWERS.end(), slice_grid_count);
            slice_grid_count = next == POWERS.end() ? POWERS.back() : *next;
        } else {
            const auto* below = std::lower_bound(POWERS.begin(), POWERS.end(), slice_grid_count);
            slice_grid_count = below == POWERS.begin() ? POWERS.front() : *(below - 1);
        }
    } else if (knob == 7) {
        slice_grid_transient = s > 0;
    }
}

void App::slice_edit_knob(std::uint8_t knob, std::int32_t s) {
    const SharedSample sample = active_track_sample();
    Track& t = active(*this);
    if (!sample || t.slices.empty() || knob >= 8) return;
    const std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(t.slices.size() - 1, slice_view.cursor));
    const std::uint64_t len = sample->left.size();
    const bool func = is_key_down(PanelKind::Func);
    // A knob step is worth one column of the view, so zooming in makes the points move more
    // finely, down to one frame a step.
    const double per_column = std::fmax(view_frames(len, slice_view.zoom) / double{SliceView::COLUMNS}, 1.0);
    // Rounded as a whole, not per step: at 10.5 frames a column, 3 steps give 31.5 and so 32
    // frames.
    const auto d = static_cast<std::int64_t>(std::llround(static_cast<double>(s) * per_column));
    // The point moved by d within the sample, at a zero crossing with FUNC.
    const auto moved = [&](std::uint32_t point) {
        // len itself is allowed, since an end point lies one past the last frame.
        const auto p = static_cast<std::uint64_t>(std::clamp<std::int64_t>(std::int64_t{point} + d, 0,
                                                                          static_cast<std::int64_t>(len)));
        return static_cast<std::int64_t>(func ? nearest_zero_crossing(*sample, p, s) : p);
    };
    switch (knob) {
    case 0:
        // Turning left links and turning right unlinks. This is state of the view, so the project
        // isn't marked as changed.
        slice_view.linked = s < 0;
        set_status_message(slice_view.linked ? "LINKED: the next and the previous slice follow the points"
                                             : "UNLINKED: the points move alone");
        return;
    case 3:
        set_slice_loop(t.slices, i, moved(t.slices[i].loop));
        // Read back from the slice and not from the moved value, so the position shows what
        // set_slice_loop stored. The start and end knobs do the same.
        slice_view.position = t.slices[i].loop;
        break;
    case 4:
        set_slice_start(t.slices, i, moved(t.slices[i].start), slice_view.linked);
        slice_view.position = t.slices[i].start;
        break;
    case 7:
        set_slice_end(t.slices, i, moved(t.slices[i].end), slice_view.linked, len);
        slice_view.position = t.slices[i].end;
        break;
    case 5:
        if (func) {
            slice_view.amp_zoom = std::clamp(slice_view.amp_zoom + (s > 0 ? 1 : -1), 0, 3);
        } else {
            const Slice& c = t.slices[i];
            // Zooms around the middle of the slice: 1000 to 3000 gives 500 + 1500 = 2000.
            slice_view.change_zoom(s, len, static_cast<double>(c.start) / 2.0 + static_cast<double>(c.end) / 2.0);
        }
        return;
    case 6:
        if (func) {
            // With FUNC this knob shifts the slice by d frames as it is; the search for a zero
            // crossing belongs to the single points.
            move_slice(t.slices, i, d, slice_view.linked, len);
            slice_view.position = t.slices[i].start;
        } else {
            slice_view.scroll(s, len);
        }
        break;
    default: return;
    }
    dirty = true;
}

}  // namespace quill
