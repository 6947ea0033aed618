// The keys of the naming screen: editing the name, and YES and NO handed to
// the part that asked for the name.
#include <algorithm>
#include <variant>

#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "ui/samples/samples.hpp"

namespace quill {

namespace {

// The highest place the text cursor may take: after the last character while
// the text is shorter than 15, else on the 15th.
std::uint64_t last_cursor(const NameBuffer& b) { return std::min<std::uint64_t>(b.chars.size(), NAME_LIMIT - 1); }

// Moves one axis of the grid with wrap-around and only clamps the other, so both are in range
// afterwards whatever they held before.
void move_grid(NameBuffer& b, PanelKind kind) {
    // Clamps v before the step, then wraps in signed numbers: row 0 with step -1 gives -1 and ends
    // at 3 of 4 rows, column 14 with step 1 gives 15 and ends at 0.
    const auto wrap = [](std::uint64_t v, int step, std::uint64_t n) {
        const auto m = static_cast<std::int64_t>(n);
        return static_cast<std::uint64_t>(((static_cast<std::int64_t>(std::min(v, n - 1)) + step) % m + m) % m);
    };
    switch (kind) {
    case PanelKind::Up:
    case PanelKind::Down:
        b.grid_row = wrap(b.grid_row, kind == PanelKind::Up ? -1 : 1, NAME_GRID_ROWS);
        b.grid_col = std::min<std::uint64_t>(b.grid_col, NAME_GRID_COLUMNS - 1);
        break;
    // Everything but Up and Down lands here and anything but Left moves right, so callers must
    // pass arrow keys only.
    default:
        b.grid_col = wrap(b.grid_col, kind == PanelKind::Left ? -1 : 1, NAME_GRID_COLUMNS);
        b.grid_row = std::min<std::uint64_t>(b.grid_row, NAME_GRID_ROWS - 1);
        break;
    }
    // Arms naming_enter_picked, which ignores the grid until this is set.
    b.grid_picked = true;
}

// YES without FUNC: the name goes to the part that asked for it.
void confirm(App& app) {
    // std::visit needs an overload for each alternative, so a new kind of target does not compile
    // until it gets its action here and in Cancel.
    struct Confirm {
        App& app;
        void operator()(const name_target::SampleName&) const { app.save_sampled_take(); }
        void operator()(const name_target::KitSave&) const { app.confirm_name(); }
        void operator()(const name_target::PresetSave&) const { app.confirm_name(); }
        void operator()(const name_target::RenameSlot&) const { app.confirm_name(); }
        void operator()(const name_target::Search&) const { app.confirm_name(); }
        void operator()(const name_target::RenameFile&) const { rename_sample_file(app); }
        void operator()(const name_target::NewFolder&) const { make_sample_folder(app); }
        void operator()(const name_target::Setting&) const { app.rename_from_settings(); }
    };
    std::visit(Confirm{app}, app.name_target);
}

// NO without FUNC: back to where the naming started.
void cancel(App& app) {
    struct Cancel {
        App& app;
        void operator()(const name_target::SampleName&) const { app.screen = Screen::Trim; }
        void operator()(const name_target::KitSave&) const { app.leave_library_naming(); }
        void operator()(const name_target::PresetSave&) const { app.leave_library_naming(); }
        void operator()(const name_target::RenameSlot&) const { app.leave_library_naming(); }
        void operator()(const name_target::Search&) const { app.leave_library_naming(); }
        void operator()(const name_target::RenameFile&) const { back_to_samples(); }
        void operator()(const name_target::NewFolder&) const { back_to_samples(); }
        void operator()(const name_target::Setting&) const { app.leave_naming(); }
        void back_to_samples() const {
            // The rename or new-folder target ends here; SampleName takes its place before the
            // SAMPLES screen shows.
            app.name_target = name_target::SampleName{};
            app.screen = Screen::Samples;
        }
    };
    std::visit(Cancel{app}, app.name_target);
}

}  // namespace

// FUNC chooses between two sets of actions: with it the arrows move the grid, YES inserts a space
// and NO deletes; without it the arrows edit the text or move the cursor, and YES and NO leave
// through the target.
void App::naming_key(PanelKind kind, bool func_held) {
    NameBuffer& b = name_buffer;
    switch (kind) {
    case PanelKind::Up:
    case PanelKind::Down:
        if (func_held) move_grid(b, kind);
        else naming_step_char(b, kind == PanelKind::Up ? 1 : -1);
        return;
    case PanelKind::Left:
    case PanelKind::Right:
        if (func_held) {
            move_grid(b, kind);
        } else {
            // The cursor is brought into range before it moves. With 3 characters the last place
            // is 3, where the next character is appended; with 15 it is 14, on the last character,
            // as nothing more fits.
            const std::uint64_t at = std::min(b.cursor, last_cursor(b));
            b.cursor = kind == PanelKind::Left ? (at == 0 ? 0 : at - 1) : std::min(at + 1, last_cursor(b));
        }
        return;
    case PanelKind::Yes:
        if (func_held) naming_insert_space(b);
        else confirm(*this);
        return;
    case PanelKind::No:
        if (!func_held) {
            cancel(*this);
            return;
        }
        // Deletes the character under the cursor and closes the gap, so the next one comes under
        // it. At the end of the text there is nothing to delete.
        if (b.cursor < b.chars.size()) b.chars.erase(b.chars.begin() + static_cast<std::ptrdiff_t>(b.cursor));
        b.cursor = std::min<std::uint64_t>(b.cursor, b.chars.size());
        return;
    case PanelKind::Settings: {
        // Replaces the whole text. Without a clock, random_name starts from its fixed seed and
        // gives the same name each time.
        const std::u32string name = random_name(clock ? clock->wall_ns() : std::nullopt);
        b.chars.assign(name.begin(), name.end());
        b.cursor = 0;
        return;
    }
    default:
        return;
    }
}

}  // namespace quill
