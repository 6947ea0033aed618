// The SAMPLE ACTION pop-up: the actions it offers, their labels, and what
// each does to the project's sample slots and the +Rivur's files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "ui/samples/samples.hpp"
#include "util/rename_no_replace.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WRITE_PROTECTED = "FACTORY is write protected";

bool is_factory_path(std::string_view path) { return path.starts_with(FACTORY_PREFIX); }

template <class Set>
bool any_factory_path(const Set& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return is_factory_path(p); });
}

// The first slot whose reference has exactly this path.
std::optional<std::uint64_t> slot_of_path(const Project& project, const std::string& path) {
    // Slot n lives at index n - 1, so a result is at least 1 and 0 stays free to mean no sample.
    for (std::size_t i = 0; i < project.samples.size(); ++i)
        if (project.samples[i] && project.samples[i]->path == path) return i + 1;
    return std::nullopt;
}

// The file name of a path as the file system has it, and the part of it
// before its last '.' (the whole name when it has none).
std::string file_stem_native(const std::string& path) {
    // Just the last dot counts: "kick.v2.wav" gives "kick.v2", while ".wav" gives an empty stem.
    const std::string name = fs::path(path).filename().native();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Adds the slots that one list of tracks refers to, from the track values and from the trigs'
// locks. Values of 0 or below name no slot and are left out; a slot used several times is kept
// once by the set.
void add_track_slots(std::set<std::uint64_t>& used, const std::vector<Track>& tracks) {
    for (const Track& t : tracks) {
        // The size is checked first because a track's value list may be too short to have a SAMP
        // entry.
        if (static_cast<std::size_t>(pid::SAMP) < t.values.size() && t.values[pid::SAMP] > 0)
            used.insert(static_cast<std::uint64_t>(t.values[pid::SAMP]));
        for (const Trig& trig : t.steps)
            if (const std::optional<std::int16_t> v = trig.lock(pid::SAMP); v && *v > 0)
                used.insert(static_cast<std::uint64_t>(*v));
    }
}

// ---- the actions, one function each

constexpr std::string_view NOT_LOADED_TO_TRACK = "The sample was not loaded (no free slot, or the file cannot be read)";

// The sample of `slot` on the active track (LOAD TO TRACK's end).
void put_on_track(App& app, std::uint64_t slot);

// Works in two steps: the ticked paths are gathered now, and the slots are filled in the callback
// once the samples have been decoded. Ticks and pop-up stay as they are until then.
void load_to_project(App& app) {
    SamplesBrowser& b = app.samples_browser;
    std::vector<std::string> paths;
    // Going through the rows rather than the selection gives the slots in the order of the
    // listing; the set on its own would give them sorted by path.
    for (const SampleRow& row : b.rows)
        if (const auto* f = std::get_if<sample_row::File>(&row); f && b.drive_selection.contains(f->path))
            paths.push_back(f->path);
    // If no ticked file is among the current rows, the ticked paths are taken as they stand in the
    // set.
    if (paths.empty()) paths.assign(b.drive_selection.begin(), b.drive_selection.end());

    // Decoded beside the interface; the slots are filled in the frame that
    // takes the samples over.
    app.with_samples_for_paths(paths, [paths](App& app, const App::SamplesByPath& samples) {
        // The callback works on its own copy of the paths, because the ticks may have changed by
        // the time it runs.
        SamplesBrowser& b = app.samples_browser;
        std::size_t loaded = 0, already = 0, unreadable = 0;
        for (const std::string& path : paths) {
            // Asked against the project as it is now, so a sample that got a slot while the
            // decoding ran is counted as already loaded and takes no second one.
            if (slot_of_path(app.project, path)) {
                ++already;
                continue;
            }
            // Searched anew for each path, since the path before it may have taken a slot. Without
            // a destination bank the search covers the whole range; when nothing is free the loop
            // ends and the samples loaded so far stay.
            const std::optional<std::uint64_t> slot = free_sample_slot(app.project, b.dest_bank);
            if (!slot) break;
            const auto it = samples.find(path);
            SharedSample sample = it == samples.end() ? nullptr : it->second;
            // An unreadable file leaves the slot it was offered free for the next path.
            if (!sample) {
                ++unreadable;
                continue;
            }
            app.set_pool_sample(*slot, SampleRef{sample->name, path}, sample);
            ++loaded;
        }
        b.drive_selection.clear();
        b.popup_open = false;
        std::string text = fmt::format("{} SAMPLE(S) LOADED TO THE PROJECT", loaded);
        if (already > 0) text += fmt::format("; {} already loaded", already);
        if (unreadable > 0) text += fmt::format("; {} not readable", unreadable);
        app.set_status_message_owned(std::move(text));
    });
}

// Takes the first path of the selection; action_rows offers this action just when one file is
// ticked. A file that already has a slot is put on the track at once, with no decoding and no
// second slot.
void load_to_track(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.drive_selection.empty()) return;
    const std::string path = *b.drive_selection.begin();
    if (const std::optional<std::uint64_t> slot = slot_of_path(app.project, path)) {
        put_on_track(app, *slot);
        return;
    }
    const std::optional<std::uint64_t> slot = free_sample_slot(app.project, b.dest_bank);
    if (!slot) {
        app.set_status_message(NOT_LOADED_TO_TRACK);
        return;
    }
    // Decoded beside the interface; the slot and the track take it in the
    // frame that takes it over.
    app.with_samples_for_paths({path}, [path, slot = *slot](App& app, const App::SamplesByPath& samples) {
        const auto it = samples.find(path);
        // A path missing from the result and a null sample are treated alike: neither the slot nor
        // the track is changed.
        if (it == samples.end() || !it->second) {
            app.set_status_message(NOT_LOADED_TO_TRACK);
            return;
        }
        app.set_pool_sample(slot, SampleRef{it->second->name, path}, it->second);
        put_on_track(app, slot);
    });
}

// Both ways through load_to_track end here, with a slot that already holds the sample. It also
// finishes the pop-up: the ticks are cleared and the window is closed.
void put_on_track(App& app, std::uint64_t slot) {
    SamplesBrowser& b = app.samples_browser;
    // A track number past the end falls back to the last track. The project must have at least one
    // track, as size() - 1 would wrap around on an empty list.
    Track& t = app.project.tracks[std::min<std::uint64_t>(app.track, app.project.tracks.size() - 1)];
    // Tracks on these two machines are switched to Oneshot; other machines keep their setting.
    if (t.machine == Machine::Midi || t.machine == Machine::Treska) t.machine = Machine::Oneshot;
    // The cast loses nothing for slots up to 1016, which fit a 16-bit value.
    if (static_cast<std::size_t>(pid::SAMP) < t.values.size()) t.values[pid::SAMP] = static_cast<std::int16_t>(slot);
    app.dirty = true;
    b.drive_selection.clear();
    b.popup_open = false;
    app.set_status_message_owned(fmt::format("Sample {} on track {}", sample_slot_label(slot), app.track + 1));
}

// Replaces the ticks of the view being shown and leaves those of the other view alone. In the
// drive view just file rows are ticked, so other kinds of row never get into the selection.
void select_all(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.view == SamplesView::Drive) {
        b.drive_selection.clear();
        for (const SampleRow& row : b.rows)
            if (const auto* f = std::get_if<sample_row::File>(&row)) b.drive_selection.insert(f->path);
    } else if (b.view == SamplesView::Ram) {
        b.ram_selection.clear();
        for (std::size_t i = 0; i < app.project.samples.size() && i < MAX_SAMPLE_SLOT; ++i)
            if (app.project.samples[i]) b.ram_selection.insert(i + 1);
    }
    // The pop-up's rows depend on how much is ticked, so the old cursor position could now stand
    // on a different action.
    b.popup_cursor = 0;
}

// Ticks the filled slots that used_sample_slots does not report, dropping earlier ticks. With
// samples in slots 1, 2 and 3 and just slot 2 in use, it ticks 1 and 3.
void select_unused(App& app) {
    SamplesBrowser& b = app.samples_browser;
    const std::set<std::uint64_t> used = used_sample_slots(app.project);
    b.ram_selection.clear();
    for (std::size_t i = 0; i < app.project.samples.size() && i < MAX_SAMPLE_SLOT; ++i)
        if (app.project.samples[i] && !used.contains(i + 1)) b.ram_selection.insert(i + 1);
    b.popup_cursor = 0;
    app.set_status_message_owned(fmt::format("{} unused sample(s) selected", b.ram_selection.size()));
}

// First half of a move: the ticked paths go to move_list and no file is touched yet. While that
// list is not empty, action_rows offers MOVE HERE, which does the work. One factory file among the
// ticks refuses the whole move.
void move_selected(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (any_factory_path(b.drive_selection)) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    b.move_list.assign(b.drive_selection.begin(), b.drive_selection.end());
    b.drive_selection.clear();
    b.popup_open = false;
    app.set_status_message("Open the folder for the samples, then RIGHT > MOVE HERE");
}

// Second half of a move, into the folder now open. The two refusals come before move_list is
// emptied, so after one of them the user can open another folder and try again.
void move_here(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.folder.empty()) {
        app.set_status_message("Open a folder first");
        return;
    }
    if (b.inside_factory()) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    const fs::path destination = b.current_folder();
    // The list is taken out whole, so files skipped below are not kept for another MOVE HERE.
    const std::vector<std::string> paths = std::exchange(b.move_list, {});
    std::size_t moved = 0;
    for (const std::string& path : paths) {
        const fs::path name = fs::path(path).filename();
        // A path ending in a slash has no file name, and the target would then be the folder
        // itself.
        if (name.empty()) continue;
        const fs::path target = destination / name;
        // Never over a file of the same name: that one stays, this one is skipped.
        if (rename_no_replace(path, target)) continue;
        // Slots find their sample by its path, so references to the old place must follow the
        // file. The empty name leaves the slots' sample names unchanged.
        app.repoint_pool_samples(path, target.native(), std::nullopt);
        ++moved;
    }
    b.popup_open = false;
    b.refresh();
    app.set_status_message_owned(fmt::format("{} sample(s) moved", moved));
}

// Just opens the naming screen with the file's stem as the proposed name; the file keeps its name
// until YES is pressed there. The path travels in the naming target, so it no longer depends on
// the ticks.
void rename(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.drive_selection.empty()) return;
    const std::string path = *b.drive_selection.begin();
    if (is_factory_path(path)) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    b.popup_open = false;
    open_naming(app, name_target::RenameFile{path}, upper_file_name(file_stem_native(path)));
}

// Raises the question and deletes nothing. The confirmation carries a count and not the paths, so
// the ticks must stay in place until run_samples_confirmation reads them.
void delete_selected(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (any_factory_path(b.drive_selection)) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    b.popup_open = false;
    b.confirm = SamplesConfirm{SamplesConfirm::Kind::Delete, b.drive_selection.size()};
}

void create_folder(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.inside_factory()) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    b.popup_open = false;
    open_naming(app, name_target::NewFolder{}, "FOLDER");
}

// Remembers the slot under the RAM cursor, then shows the drive from its root so that a file can
// be picked. load_sample_to_slot clears replace_slot once the new sample is in.
void replace(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.ram_cursor == 0) return;  // not offered on A000
    b.replace_slot = b.ram_cursor;
    b.popup_open = false;
    b.folder.clear();
    b.list_cursor = 0;
    b.view = SamplesView::Drive;
    // Comes after the folder and view are set, so that the listing is made for the root and not
    // for the folder open before.
    b.refresh();
    app.set_status_message_owned(
        fmt::format("REPLACE: select a sample for slot {} and press YES", sample_slot_label(*b.replace_slot)));
}

void upload_here(App& app) {
    SamplesBrowser& b = app.samples_browser;
    if (b.inside_factory()) {
        app.set_status_message(WRITE_PROTECTED);
        return;
    }
    b.popup_open = false;
    if (!app.midi_ports || !app.midi_ports->receiver) {
        app.set_status_message("UPLOAD HERE: select a MIDI input (SETTINGS > MIDI CONFIG > PORT CONFIG > PC MIDI IN)");
        return;
    }
    // The destination is fixed here, so opening another folder later does not change it. The
    // receive state is replaced by a fresh one, which drops what an earlier dump had left.
    b.upload_folder = b.current_folder();
    app.sds = SdsReceiveState{};
    app.set_status_message("UPLOAD HERE: send a sample dump (SDS or Extended SDS) to the MIDI input now");
}

}  // namespace

// The rows depend on the browser's state alone; the project is for callers
// that ask with it.
std::vector<SampleAction> SamplesBrowser::action_rows(const Project&) const {
    using A = SampleAction;
    // With one file ticked and no move pending, the drive view gives ten rows; with two ticked it
    // gives eight, as LOAD TO TRACK and RENAME need a single file.
    std::vector<A> out;
    if (view == SamplesView::Drive) {
        const std::size_t ticked = drive_selection.size();
        // A pending move comes first whatever is ticked, so it sits under a cursor at 0.
        if (!move_list.empty()) out.push_back(A::MoveHere);
        if (ticked == 0) {
            out.insert(out.end(), {A::SelectAll, A::CreateFolder, A::UploadHere, A::AutoPreview});
            return out;
        }
        out.push_back(A::LoadToProject);
        if (ticked == 1) out.push_back(A::LoadToTrack);
        out.insert(out.end(), {A::SelectAll, A::DeselectAll, A::MoveSelected});
        if (ticked == 1) out.push_back(A::Rename);
        out.insert(out.end(), {A::Delete, A::CreateFolder, A::UploadHere, A::AutoPreview});
    } else if (view == SamplesView::Ram) {
        if (ram_selection.empty()) {
            // A000 is no real slot, so there is nothing to replace there; replace() refuses it as
            // well.
            if (ram_cursor != 0) out.push_back(A::Replace);
            out.insert(out.end(), {A::SelectAll, A::SelectUnused, A::AutoPreview});
        } else {
            out.insert(out.end(), {A::SelectAll, A::SelectUnused, A::DeselectAll, A::Unload, A::AutoPreview});
        }
    }
    return out;
}

std::string sample_action_labels(SampleAction action, std::uint64_t track) {
    switch (action) {
    case SampleAction::LoadToProject: return "LOAD TO PROJECT";
    // Tracks count from 0 inside and from 1 on the screen: track 0 reads "LOAD TO TRK 01".
    case SampleAction::LoadToTrack: return fmt::format("LOAD TO TRK {:02}", track + 1);
    case SampleAction::SelectAll: return "SELECT ALL";
    case SampleAction::SelectUnused: return "SELECT UNUSED";
    case SampleAction::DeselectAll: return "DESELECT ALL";
    case SampleAction::MoveSelected: return "MOVE SELECTED";
    case SampleAction::MoveHere: return "MOVE HERE";
    case SampleAction::Rename: return "RENAME";
    case SampleAction::Delete: return "DELETE";
    case SampleAction::CreateFolder: return "CREATE FOLDER";
    case SampleAction::Replace: return "REPLACE";
    case SampleAction::Unload: return "UNLOAD";
    case SampleAction::AutoPreview: return "AUTO-PREVIEW";
    case SampleAction::UploadHere: return "UPLOAD HERE";
    }
    // Reached just for a value outside the enumeration, which gets an empty label.
    return {};
}

// Goes through working tracks, stored patterns and pool presets, the first two sharing
// add_track_slots. A slot missing from the result is what SELECT UNUSED ticks for unloading, so a
// new kind of reference to a slot has to be added here too.
std::set<std::uint64_t> used_sample_slots(const Project& project) {
    std::set<std::uint64_t> used;
    add_track_slots(used, project.tracks);
    for (const Pattern& pattern : project.patterns) add_track_slots(used, pattern.tracks);
    for (const std::optional<Preset>& preset : project.pool) {
        if (!preset || !preset->sample) continue;
        // Presets name their sample by path and not by slot; a path that no slot holds adds
        // nothing.
        if (const std::optional<std::uint64_t> slot = slot_of_path(project, preset->sample->path)) used.insert(*slot);
    }
    return used;
}

std::optional<std::uint64_t> free_sample_slot(const Project& project, std::optional<std::uint8_t> bank) {
    std::uint64_t first = 1;
    std::uint64_t last = MAX_SAMPLE_SLOT;
    if (bank) {
        // Bank 1 (B) starts at 127 * 1 + 1 = 128 and ends at 254; bank 7 covers 890 to 1016. A
        // larger bank number is treated as bank 7.
        first = RAM_BANK_SLOTS * std::min<std::uint8_t>(*bank, RAM_BANK_COUNT - 1) + 1;
        last = first + RAM_BANK_SLOTS - 1;
    }
    // The sample list may be shorter than the slot range, so the size test must come before the
    // access. The slot returned can therefore lie past the end of the list.
    for (std::uint64_t n = first; n <= last; ++n)
        if (n > project.samples.size() || !project.samples[n - 1]) return n;
    return std::nullopt;
}

// Runs the pop-up row that was chosen. Just the short actions are done in place; DESELECT ALL
// clears the ticks of both views, whichever one is shown.
void App::sample_action(SampleAction action) {
    SamplesBrowser& b = samples_browser;
    switch (action) {
    case SampleAction::LoadToProject: load_to_project(*this); return;
    case SampleAction::LoadToTrack: load_to_track(*this); return;
    case SampleAction::SelectAll: select_all(*this); return;
    case SampleAction::SelectUnused: select_unused(*this); return;
    case SampleAction::DeselectAll:
        b.drive_selection.clear();
        b.ram_selection.clear();
        b.popup_cursor = 0;
        return;
    case SampleAction::MoveSelected: move_selected(*this); return;
    case SampleAction::MoveHere: move_here(*this); return;
    case SampleAction::Rename: rename(*this); return;
    case SampleAction::Delete: delete_selected(*this); return;
    case SampleAction::CreateFolder: create_folder(*this); return;
    case SampleAction::Replace: replace(*this); return;
    case SampleAction::Unload:
        b.popup_open = false;
        // Only asks: the ticked slots are read and emptied in run_samples_confirmation after YES.
        b.confirm = SamplesConfirm{SamplesConfirm::Kind::Unload, b.ram_selection.size()};
        return;
    case SampleAction::AutoPreview: b.auto_preview = !b.auto_preview; return;
    case SampleAction::UploadHere: upload_here(*this); return;
    }
}

// Carries out what delete_selected or the Unload action asked about. In both cases the selection
// is moved out first, so no tick is left on a file or slot that is gone.
void run_samples_confirmation(App& app, SamplesConfirm::Kind kind) {
    SamplesBrowser& b = app.samples_browser;
    if (kind == SamplesConfirm::Kind::Delete) {
        const std::set<std::string> paths = std::exchange(b.drive_selection, {});
        std::size_t deleted = 0;
        // unlink removes a file or a link, never a folder that took a file's place.
        for (const std::string& path : paths)
            if (!is_factory_path(path) && ::unlink(path.c_str()) == 0) ++deleted;
        // Runs after the loop so that the listing reflects the deletions. Files that could not be
        // removed are missing from the count, and the project's slots are not touched.
        b.refresh();
        app.set_status_message_owned(
            fmt::format("{} sample(s) deleted from the +Rivur (loaded copies stay in the project RAM)", deleted));
    } else if (kind == SamplesConfirm::Kind::Unload) {
        const std::set<std::uint64_t> slots = std::exchange(b.ram_selection, {});
        for (const std::uint64_t n : slots) {
            app.project.set_sample(n, std::nullopt);
            // The reference and the decoded buffer are kept in separate lists and must both be
            // emptied. The buffer list may be shorter than the slot number, hence the range test.
            if (n >= 1 && n <= app.sample_buffers.size()) app.sample_buffers[n - 1].reset();
        }
        app.dirty = true;
        app.set_status_message_owned(fmt::format("{} sample(s) unloaded", slots.size()));
    }
}

// Ends a REPLACE. If the sample cannot be read, replace_slot and the drive view stay as they are,
// so another file can be picked for the same slot.
void App::load_sample_to_slot(std::uint64_t slot, const std::string& name, const std::string& path) {
    // Decoded beside the interface; the slot takes it in the frame that takes it over.
    with_samples_for_paths({path}, [slot, name, path](App& app, const SamplesByPath& samples) {
        const auto it = samples.find(path);
        SharedSample sample = it == samples.end() ? nullptr : it->second;
        if (!sample) {
            app.set_status_message("This sample cannot be read");
            return;
        }
        app.set_pool_sample(slot, SampleRef{sample->name, path}, sample);
        SamplesBrowser& b = app.samples_browser;
        b.replace_slot.reset();
        b.view = SamplesView::Ram;
        b.ram_cursor = slot;
        app.set_status_message_owned(fmt::format("{} is now in slot {}", name, sample_slot_label(slot)));
    });
}

// Goes through the whole list, since several slots may refer to the same path. The project is
// marked dirty only when a reference was changed, and the sample's name is kept unless a new one
// is given.
void App::repoint_pool_samples(const std::string& old_path, const std::string& new_path,
                               const std::optional<std::string>& name) {
    for (std::optional<SampleRef>& ref : project.samples) {
        if (!ref || ref->path != old_path) continue;
        ref->path = new_path;
        if (name) ref->name = *name;
        dirty = true;
    }
}

}  // namespace quill
