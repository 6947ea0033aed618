// Opening the SAMPLES screen, its keys, cursors and knob, and QUICK ASSIGN.
#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>

#include "factory/refs/factory_refs.hpp"
#include "model/folders.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

// The nine values of the bank choice in a ring: none, A .. H.
std::optional<std::uint8_t> step_bank(std::optional<std::uint8_t> bank, int direction) {
    // With the eight banks A to H, a step up from bank 7 gives none and the next gives bank 0;
    // stepping down runs the same ring backwards. A direction of 0 leaves the choice as it is.
    if (direction > 0) {
        if (!bank) return 0;
        if (*bank + 1 >= RAM_BANK_COUNT) return std::nullopt;
        return static_cast<std::uint8_t>(*bank + 1);
    }
    if (direction < 0) {
        if (!bank) return static_cast<std::uint8_t>(RAM_BANK_COUNT - 1);
        if (*bank == 0) return std::nullopt;
        return static_cast<std::uint8_t>(*bank - 1);
    }
    return bank;
}

// The cursor is cut to last before the signed conversion, so a stale or huge value cannot turn
// negative. With cursor 12, last 9 and delta -1 it becomes 9, then 8.
std::uint64_t clamp_cursor(std::uint64_t cursor, std::int32_t delta, std::uint64_t last) {
    const std::int64_t moved = static_cast<std::int64_t>(std::min<std::uint64_t>(cursor, last)) + delta;
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(moved, 0, static_cast<std::int64_t>(last)));
}

// Null means the cursor is past the rows or on a folder. The pointer leads into b.rows, so it must
// not be used after refresh(), which replaces them.
const sample_row::File* file_row(const SamplesBrowser& b) {
    if (b.list_cursor >= b.rows.size()) return nullptr;
    return std::get_if<sample_row::File>(&b.rows[b.list_cursor]);
}

// Slots count from 1 and the vector from 0, so slot n is samples[n - 1]. Slot 0, which the RAM
// cursor can reach, never holds a sample.
bool slot_holds_sample(const Project& p, std::uint64_t slot) {
    return slot >= 1 && slot <= p.samples.size() && p.samples[slot - 1].has_value();
}

// The folder names below the +Rivur root of the folder that holds the
// sample a path names; none when it lies elsewhere.
std::optional<std::vector<std::string>> folder_of_sample(const std::string& path) {
    std::vector<std::string> names;
    if (path.starts_with(FACTORY_PREFIX)) {
        const std::optional<std::string> library = resolve_factory_name(path);
        if (!library || !factory_sample_path(path)) return std::nullopt;
        // The factory folder's own name goes first because inside_factory() tests the front of the
        // folder path.
        names.emplace_back(FACTORY_FOLDER);
        // Each part that ends in a slash becomes a folder name and the rest, the sample's own
        // name, is dropped: "a/b/c" adds a and b.
        for (std::size_t start = 0;;) {
            const std::size_t slash = library->find('/', start);
            if (slash == std::string::npos) break;
            names.push_back(library->substr(start, slash - start));
            start = slash + 1;
        }
        return names;
    }
    // Both paths are compared as text after normalising, without asking the disk, so links are not
    // followed.
    const fs::path root = drive_root().lexically_normal();
    const fs::path parent = fs::path(path).lexically_normal().parent_path();
    const fs::path relative = parent.lexically_relative(root);
    if (relative.empty()) return std::nullopt;
    for (const fs::path& part : relative) {
        // A ".." means that the way from the root to the parent folder leads out of the root.
        if (part == "..") return std::nullopt;
        // A sample directly in the root gives ".", which adds no name. The answer is then an empty
        // list, meaning the root itself, and not none.
        if (part != "." && !part.empty()) names.push_back(part.native());
    }
    return names;
}

// Rule 4 of the keys: YES, NO and the arrows by view, no pop-up or question open.
void view_key(App& app, PanelKind kind, bool func) {
    SamplesBrowser& b = app.samples_browser;
    switch (kind) {
    case PanelKind::Yes:
        if (b.view == SamplesView::Menu) {
            if (b.menu_cursor == 0) {
                // The folder may have changed on disk since the last listing, so the rows are read
                // again on entry. The RAM view takes its slots from the project and needs no
                // listing.
                b.view = SamplesView::Drive;
                b.refresh();
            } else {
                b.view = SamplesView::Ram;
            }
            return;
        }
        if (func) {
            app.preview_sample_under_cursor();
            return;
        }
        if (b.view == SamplesView::Ram) {
            const std::uint64_t n = b.ram_cursor;
            if (!slot_holds_sample(app.project, n)) return;
            // erase() answers how many entries it removed, so 0 means the slot was not selected
            // and is added now. The Drive rows toggle the same way below.
            if (!b.ram_selection.erase(n)) b.ram_selection.insert(n);
            return;
        }
        if (b.list_cursor >= b.rows.size()) return;
        if (const auto* f = std::get_if<sample_row::Folder>(&b.rows[b.list_cursor])) {
            // The native name is used because the shown one may have replacement characters and
            // then would not open the folder. It is copied before refresh() destroys the row that
            // f points to.
            b.folder.push_back(f->native);
            b.list_cursor = 0;
            b.refresh();
            return;
        }
        if (const sample_row::File* file = file_row(b)) {
            const sample_row::File row = *file;  // the actions below may relist
            // Replacing a slot goes before QUICK ASSIGN, and both go before plain selecting.
            if (b.replace_slot) {
                app.load_sample_to_slot(*b.replace_slot, row.name, row.path);
            } else if (b.quick_assign) {
                // The selection is cut down to this one path before the action runs, so files
                // selected earlier take no part.
                b.drive_selection = {row.path};
                app.sample_action(SampleAction::LoadToTrack);
                b.quick_assign = false;
                app.stop_preview();
                app.screen = Screen::Main;
            } else if (!b.drive_selection.erase(row.path)) {
                b.drive_selection.insert(row.path);
            }
        }
        return;
    case PanelKind::No:
        if (b.view == SamplesView::Menu) {
            // This also cancels a preview that is still being decoded, not just one that plays.
            app.stop_preview();
            app.screen = Screen::Main;
        } else if (b.view == SamplesView::Ram) {
            b.view = SamplesView::Menu;
        } else if (!b.folder.empty()) {
            // Going up a level puts the cursor on the folder just left. Its name is copied because
            // pop_back() destroys the original, and row 0 is the fallback when the new listing no
            // longer has it.
            const std::string left = b.folder.back();
            b.folder.pop_back();
            b.refresh();
            b.list_cursor = 0;
            for (std::size_t i = 0; i < b.rows.size(); ++i) {
                const auto* f = std::get_if<sample_row::Folder>(&b.rows[i]);
                if (f && f->native == left) {
                    b.list_cursor = i;
                    break;
                }
            }
        } else if (b.replace_slot) {
            // Reached in the root folder only, since deeper folders go up one level first. NO then
            // gives up the replacement and returns to the RAM view it belongs to.
            b.replace_slot.reset();
            b.view = SamplesView::Ram;
        } else {
            b.view = SamplesView::Menu;
        }
        return;
    case PanelKind::Up:
    case PanelKind::Down:
        app.samples_move_cursor(kind == PanelKind::Up ? -1 : 1);
        return;
    case PanelKind::Left:
        // One bank back at the same place within the bank. The cursor is unsigned, so a value
        // below RAM_BANK_SLOTS goes to 0 instead of wrapping round.
        if (b.view == SamplesView::Ram) b.ram_cursor = b.ram_cursor >= RAM_BANK_SLOTS ? b.ram_cursor - RAM_BANK_SLOTS : 0;
        return;
    case PanelKind::Right:
        if (b.view != SamplesView::Menu) {
            b.popup_open = true;
            b.popup_cursor = 0;
        }
        return;
    default:
        return;
    }
}

}  // namespace

void App::open_samples() {
    // A value still waiting for its confirmation is put back before the screen changes. The bounds
    // are tested because the track or parameter may no longer exist.
    if (pending_confirm.active) {
        const PendingConfirm p = pending_confirm;
        if (p.track < project.tracks.size() && p.param < project.tracks[p.track].values.size()) {
            project.tracks[p.track].values[p.param] = p.old_value;
            dirty = true;
        }
        set_status_message(p.param == static_cast<std::uint64_t>(pid::SAMP)
                               ? "SAMPLE not selected: the old sample is back"
                               : "DEST not confirmed: the old destination is back");
    }
    pending_confirm = PendingConfirm{};
    // Open questions and modes are reset, while the folder, the list and RAM cursors and the
    // selections stay from the last visit. Callers that want a mode or another view must set it
    // after this call.
    SamplesBrowser& b = samples_browser;
    b.quick_assign = false;
    b.bank_select = false;
    b.popup_open = false;
    b.replace_slot.reset();
    b.confirm = SamplesConfirm{};
    b.view = SamplesView::Menu;
    screen = Screen::Samples;
}

void App::samples_key(PanelKind kind, std::uint8_t index, bool func_held) {
    SamplesBrowser& b = samples_browser;
    // Holding NO returns to the top menu (the frame update times it).
    if (kind == PanelKind::No) no_hold_since = now();

    // The layers are asked in a fixed order: question, bank choice, pop-up, then the view. An open
    // question swallows every key except YES and NO.
    if (b.confirm.kind != SamplesConfirm::Kind::None) {
        const SamplesConfirm::Kind asked = b.confirm.kind;
        if (kind == PanelKind::Yes) {
            // The question is cleared before its action runs, so this reset cannot wipe out
            // anything the action sets in b.confirm.
            b.confirm = SamplesConfirm{};
            run_samples_confirmation(*this, asked);
        } else if (kind == PanelKind::No) {
            b.confirm = SamplesConfirm{};
        }
        return;
    }
    if (b.bank_select) {
        switch (kind) {
        case PanelKind::Trig:
            // The second group of RAM_BANK_COUNT trig keys picks the bank directly: with eight
            // banks, index 10 gives bank 2, which is C. Other trig keys do nothing here.
            if (index >= RAM_BANK_COUNT && index < 2 * RAM_BANK_COUNT)
                b.dest_bank = static_cast<std::uint8_t>(index - RAM_BANK_COUNT);
            return;
        case PanelKind::Left: b.dest_bank = step_bank(b.dest_bank, -1); return;
        case PanelKind::Right: b.dest_bank = step_bank(b.dest_bank, 1); return;
        case PanelKind::Yes:
        // dest_bank changes at once with each step, so NO closes the choice just as YES does and
        // does not bring the earlier bank back.
        case PanelKind::No: b.bank_select = false; return;
        default: return;
        }
    }
    if (kind == PanelKind::Trig) return;  // trig keys reach the browser only while it chooses a bank
    if (b.popup_open) {
        switch (kind) {
        case PanelKind::Yes:
            if (func_held && b.view == SamplesView::Drive) {
                // The pop-up stays open beneath the bank choice and gets the keys again once that
                // closes.
                b.bank_select = true;
            } else {
                // The actions are built afresh for this key, so the cursor is checked against the
                // current count before it is used.
                const std::vector<SampleAction> actions = b.action_rows(project);
                if (b.popup_cursor < actions.size()) sample_action(actions[b.popup_cursor]);
            }
            return;
        case PanelKind::No:
        case PanelKind::Left: b.popup_open = false; return;
        case PanelKind::Up: samples_move_cursor(-1); return;
        case PanelKind::Down: samples_move_cursor(1); return;
        default: return;
        }
    }
    view_key(*this, kind, func_held);
}

void App::samples_move_cursor(std::int32_t delta) {
    SamplesBrowser& b = samples_browser;
    if (b.popup_open) {
        const std::size_t count = b.action_rows(project).size();
        // With no actions, count - 1 would wrap to a huge number, hence the separate case.
        b.popup_cursor = count == 0 ? 0 : clamp_cursor(b.popup_cursor, delta, count - 1);
        return;
    }
    switch (b.view) {
    case SamplesView::Menu:
        // The menu has two rows, so the sum is cut to 0 or 1: row 0 with delta 5 gives 1, row 1
        // with delta -1 gives 0.
        b.menu_cursor = static_cast<std::int64_t>(std::min<std::uint64_t>(b.menu_cursor, 1)) + delta > 0 ? 1 : 0;
        return;
    case SamplesView::Drive:
        b.list_cursor = clamp_cursor(b.list_cursor, delta, b.rows.empty() ? 0 : b.rows.size() - 1);
        break;
    case SamplesView::Ram:
        // The range starts at 0, the place labelled A000, so there is one more position than there
        // are slots.
        b.ram_cursor = clamp_cursor(b.ram_cursor, delta, MAX_SAMPLE_SLOT);
        break;
    }
    // The menu and the pop-up have returned by now. At either end of a list the cursor stays put,
    // yet the preview still starts again.
    if (b.auto_preview) preview_sample_under_cursor();
}

void App::samples_knob(std::int32_t delta) {
    SamplesBrowser& b = samples_browser;
    if (b.bank_select) {
        // Just the sign of the turn counts, so a fast turn of 5 still moves one bank.
        b.dest_bank = step_bank(b.dest_bank, (delta > 0) - (delta < 0));
        return;
    }
    samples_move_cursor(std::clamp<std::int32_t>(delta, -64, 64));
}

void App::quick_assign() {
    std::optional<std::string> path;
    if (track < project.tracks.size() && static_cast<std::size_t>(pid::SAMP) < project.tracks[track].values.size()) {
        const std::int16_t s = project.tracks[track].values[pid::SAMP];
        // The parameter holds a slot number from 1. Zero, a negative number, a number past the
        // pool or an empty slot leaves path without a value, and the browser then opens in the
        // root.
        if (s >= 1 && static_cast<std::uint64_t>(s) <= project.samples.size() && project.samples[s - 1])
            path = project.samples[s - 1]->path;
    }
    open_samples();
    SamplesBrowser& b = samples_browser;
    // This must follow open_samples(), which clears the flag.
    b.quick_assign = true;
    b.folder.clear();
    if (path)
        if (std::optional<std::vector<std::string>> names = folder_of_sample(*path)) b.folder = std::move(*names);
    b.view = SamplesView::Drive;
    b.refresh();
    if (path) {
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            const auto* f = std::get_if<sample_row::File>(&b.rows[i]);
            // The match is on the exact text of the path, in the form refresh() gives its rows.
            // Without a match the cursor keeps its earlier row, limited to the new listing.
            if (f && f->path == *path) {
                b.list_cursor = i;
                break;
            }
        }
    }
    set_status_message("QUICK ASSIGN: YES loads the sample to the track. FUNC + YES = preview");
}

void open_samples_screen(App& app, std::string_view word, const std::optional<std::string>& folder,
                         std::uint64_t cursor, bool open_actions) {
    // An unknown word leaves the current screen and any pending confirmation untouched.
    if (word != "samples" && word != "drive" && word != "ram") return;
    app.open_samples();
    SamplesBrowser& b = app.samples_browser;
    if (word == "ram") {
        b.view = SamplesView::Ram;
        b.ram_cursor = std::min<std::uint64_t>(cursor, MAX_SAMPLE_SLOT);
        if (slot_holds_sample(app.project, b.ram_cursor)) b.ram_selection.insert(b.ram_cursor);
    } else if (word == "drive") {
        b.view = SamplesView::Drive;
        b.folder.clear();
        if (folder)
            for (const fs::path& part : fs::path(*folder))
                if (!part.empty() && part != "/") b.folder.push_back(part.native());
        // Set before refresh(), which limits it to the last row, so a cursor of any size is
        // accepted.
        b.list_cursor = cursor;
        b.refresh();
        // A folder row or an empty listing selects nothing.
        if (const sample_row::File* f = file_row(b)) b.drive_selection.insert(f->path);
    } else {
        // The word "samples" stays on the top menu, where open_actions has no effect.
        return;
    }
    if (open_actions) {
        b.popup_open = true;
        b.popup_cursor = 0;
    }
}

}  // namespace quill
