// What the library does with its rows: load, save, copy to a bank, transfer
// to the pool, and the actions of the OPERATIONS pop-up.
#include <algorithm>
#include <fmt/format.h>

#include "audio/midi/midi_ports.hpp"
#include "audio/midi/midi_sysex_dump.hpp"
#include "model/folders.hpp"
#include "model/labels.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/library/library_internal.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

// Moves presets and kits between their folders, the project's pool, tracks and patterns, and a
// MIDI output. library_operation turns a menu entry into its action, which works either on the
// cursor row or on the ids from library_selection. Saving a preset or a kit only opens the naming
// screen here, whereas a pool slot is filled at once. Copying and deleting go through their ids
// one by one, count the outcomes, then clear the selection, refresh the list and report the counts
// in one message.
bool pool_holds(const Project& project, std::uint64_t slot) {
    return slot < project.pool.size() && project.pool[slot].has_value();
}

// Bank 0 gives A and bank 7 gives H; the cap keeps larger numbers at H.
char bank_letter(std::uint64_t bank) { return static_cast<char>('A' + std::min<std::uint64_t>(bank, 7)); }

constexpr std::string_view SELECT_FIRST = "Select a preset or a kit first";

}  // namespace

// ---------------------------------------------------------------- load and save

void App::library_load(std::uint64_t slot) {
    if (library.kind == LibraryKind::Kits) {
        // A kit is read from its file at this moment, while a preset below comes from the entries
        // already listed. A failed load returns before the project is touched.
        Result<Kit> kit = load_kit(kits_dir(), slot);
        if (!kit) {
            set_status_message_owned(fmt::format("Kit load failed: {}", kit.error()));
            return;
        }
        // Missing samples do not undo the load: the kit is applied, and their number only changes
        // the message.
        const std::size_t missing = project.apply_kit(*kit, sample_buffers, sample_rate, *sample_loader);
        project.kit_slot = static_cast<std::uint16_t>(slot);
        dirty = true;
        screen = Screen::Main;
        if (missing != 0)
            set_status_message_owned(fmt::format("KIT {} loaded; {} sample(s) not found", kit->name, missing));
        else
            set_status_message_owned(
                fmt::format("KIT {} loaded to pattern {}", kit->name, pattern_label(project.current)));
        return;
    }

    // Holds a copy, so the pool entry or list entry stays as it is whatever apply_preset does to
    // the project. It stays empty for a slot without an entry, and the check below then ends the
    // load.
    std::optional<Preset> preset;
    if (library.kind == LibraryKind::Pool) {
        if (pool_holds(project, slot)) preset = project.pool[slot];
    } else if (const Preset* entry = find_entry(library.preset_entries, slot)) {
        preset = *entry;
    }
    if (!preset || track >= project.tracks.size()) return;
    // Unlike a kit load, this leaves the screen alone, so another preset can be loaded to the same
    // track straight away.
    const bool found = project.apply_preset(track, *preset, sample_buffers, sample_rate, *sample_loader);
    dirty = true;
    // The text is picked at run time, which fmt's compile-time check of format strings cannot
    // take, hence fmt::runtime. Tracks count from 0 inside and from 1 on screen.
    set_status_message_owned(fmt::format(fmt::runtime(found ? "PRESET {} loaded to track {}"
                                                             : "PRESET {} loaded to track {}; its sample was not found"),
                                         preset->name, track + 1));
}

// Protection is tested before anything else, so a protected slot never gets as far as the
// overwrite question. An empty slot is saved to directly, and a filled one only after the pop-up.
void App::library_save_here(const LibraryRow& row) {
    if (row.protected_) {
        set_status_message("The slot is write protected (TOGGLE in the OPERATIONS menu)");
    } else if (!row.name) {
        library_save_slot(row.slot);
    } else {
        library.popup = LibraryPopup::ConfirmOverwrite;
        // The pop-up's cursor field carries the slot that would be overwritten.
        library.popup_cursor = row.slot;
    }
}

// Does not ask about overwriting or protection; library_save_here does that beforehand. For
// presets and kits it starts naming with the name the slot has now, or else with the track's name
// or KIT and the slot label.
void App::library_save_slot(std::uint64_t slot) {
    if (track >= project.tracks.size()) return;
    switch (library.kind) {
    case LibraryKind::Pool: {
        if (slot >= project.pool.size()) return;
        project.pool[slot] = Preset::from_track(project, track, project.tracks[track].name);
        dirty = true;
        refresh_library();
        // The slot is shown from 1 with three digits: slot 6 reads 007.
        set_status_message_owned(fmt::format("Track {} saved to pool slot {:03}", track + 1, slot + 1));
        return;
    }
    case LibraryKind::Presets: {
        const Preset* now = find_entry(library.preset_entries, slot);
        start_naming(*this, name_target::PresetSave{slot}, now ? now->name : project.tracks[track].name);
        return;
    }
    case LibraryKind::Kits: {
        const Kit* now = find_entry(library.kit_entries, slot);
        start_naming(*this, name_target::KitSave{slot}, now ? now->name : "KIT " + kit_slot_label(slot));
        return;
    }
    }
}

// ---------------------------------------------------------------- copy and pool transfer

void App::library_copy_to_bank(std::uint64_t bank) {
    LibraryState& lib = library;
    if (lib.kind == LibraryKind::Pool || bank >= LIBRARY_BANK_COUNT) return;
    const bool presets = lib.kind == LibraryKind::Presets;
    // A bank covers the slots from bank * per_bank up to, but not including, the next bank's
    // first. With 128 slots per bank, bank 2 would be 256 to 383.
    const std::uint64_t per_bank = library_slots_per_bank(lib.kind);
    // Taken from the folder now: a slot whose file exists, readable or not,
    // is never written over.
    std::vector<std::uint64_t> used = existing_slots(lib.kind);

    std::uint64_t copied = 0;
    std::uint64_t failed = 0;  // written nowhere for another reason than a full bank
    bool bank_full = false;
    for (const std::uint64_t id : library_selection()) {
        const Preset* preset = presets ? find_entry(lib.preset_entries, id) : nullptr;
        const Kit* kit = presets ? nullptr : find_entry(lib.kit_entries, id);
        // An id without a listed entry is passed over and appears in none of the counts.
        if (!preset && !kit) continue;
        std::optional<std::uint64_t> target;
        // Takes the lowest free slot of the bank. The binary search needs `used` in ascending
        // order.
        for (std::uint64_t s = bank * per_bank; s < (bank + 1) * per_bank && !target; ++s)
            if (!std::binary_search(used.begin(), used.end(), s)) target = s;
        // One item without a slot ends the loop, since the items after it would search the same
        // full bank. Those left over are not counted as failed; the message says that the bank is
        // full.
        if (!target) {
            bank_full = true;
            break;
        }
        Status written;
        if (preset) {
            Preset copy = *preset;
            // The copy starts out unprotected, even when its source is write protected; the source
            // keeps its flag.
            copy.protected_ = false;
            written = save_preset(presets_dir(), *target, copy);
        } else {
            Kit copy = *kit;
            copy.protected_ = false;
            written = save_kit(kits_dir(), *target, copy);
        }
        // The slot is not entered in `used` after a failed write, so the next item tries the same
        // one.
        if (!written) {
            ++failed;
            continue;
        }
        // Inserting at the lower bound keeps the order the search relies on: 4 goes between 3 and
        // 5. Without this entry the next item would be given the slot just written.
        used.insert(std::lower_bound(used.begin(), used.end(), *target), *target);
        ++copied;
    }

    lib.selection.clear();
    refresh_library();
    // The parts add up to a text such as "3 copied to bank C: the bank is full, 1 could not be
    // copied".
    std::string message = fmt::format("{} copied to bank {}", copied, bank_letter(bank));
    if (bank_full) message += ": the bank is full";
    if (failed != 0) message += fmt::format(", {} could not be copied", failed);
    set_status_message_owned(std::move(message));
}

namespace {

// The presets an operation on the ids hands on: a preset list's entries, or
// the 16 track presets of each kit.
std::vector<Preset> gather_presets(const LibraryState& lib, std::span<const std::uint64_t> ids) {
    // The result follows the order of the ids, so two kits give 32 presets, the first kit's tracks
    // first. Ids without an entry add nothing, and a pool list gives an empty result, which the
    // callers answer with SELECT_FIRST.
    std::vector<Preset> out;
    for (const std::uint64_t id : ids) {
        if (lib.kind == LibraryKind::Presets) {
            if (const Preset* p = find_entry(lib.preset_entries, id)) out.push_back(*p);
        } else if (lib.kind == LibraryKind::Kits) {
            if (const Kit* k = find_entry(lib.kit_entries, id)) {
                std::vector<Preset> tracks = k->track_presets();
                out.insert(out.end(), std::make_move_iterator(tracks.begin()), std::make_move_iterator(tracks.end()));
            }
        }
    }
    return out;
}

}  // namespace

void App::library_add_to_pool() {
    const std::vector<Preset> presets = gather_presets(library, library_selection());
    if (presets.empty()) {
        set_status_message(SELECT_FIRST);
        return;
    }
    // New places are empty optionals. The test makes sure that resize only grows the pool and
    // never cuts off entries.
    if (project.pool.size() < POOL_SIZE) project.pool.resize(POOL_SIZE);
    std::size_t stored = 0;
    for (const Preset& preset : presets) {
        // Each search starts at the front, so gaps are filled first: with slots 0 and 2 taken, two
        // presets go to 1 and 3.
        const auto free = std::find_if(project.pool.begin(), project.pool.end(),
                                       [](const std::optional<Preset>& p) { return !p; });
        // Leaves before add_sample, so a preset that finds no place does not bring its sample into
        // the project.
        if (free == project.pool.end()) break;
        if (preset.sample) project.add_sample(sample_buffers, sample_rate, *preset.sample, *sample_loader);
        *free = preset.upgraded();
        ++stored;
    }
    dirty = true;
    library.selection.clear();
    // The loop stops early only when no place is left, so a smaller count means a full pool. A
    // kit's 16 presets with 10 free places store 10.
    set_status_message_owned(fmt::format(fmt::runtime(stored < presets.size()
                                                          ? "{} preset(s) added to the pool: THE POOL IS FULL (128)"
                                                          : "{} preset(s) added to the pool"),
                                         stored));
}

// ---------------------------------------------------------------- OPERATIONS

namespace {

// Deletes the selected ids and sorts them into deleted, protected and failed. The `continue` of a
// protected entry leaves the switch as well and moves to the next id, so it is not counted a
// second time below.
void delete_ids(App& app) {
    LibraryState& lib = app.library;
    const std::vector<std::uint64_t> ids = app.library_selection();
    std::uint64_t deleted = 0;
    std::uint64_t protected_count = 0;
    std::uint64_t failed = 0;
    for (const std::uint64_t id : ids) {
        Status removed;
        switch (lib.kind) {
        case LibraryKind::Presets: {
            const Preset* p = find_entry(lib.preset_entries, id);
            // Only a listed entry can be known as protected. An id without one still goes to
            // delete_preset, and the outcome is counted.
            if (p && p->protected_) {
                ++protected_count;
                continue;
            }
            removed = delete_preset(presets_dir(), id);
            break;
        }
        case LibraryKind::Kits: {
            const Kit* k = find_entry(lib.kit_entries, id);
            if (k && k->protected_) {
                ++protected_count;
                continue;
            }
            removed = delete_kit(kits_dir(), id);
            break;
        }
        case LibraryKind::Pool:
            if (id < app.project.pool.size()) {
                // Empties the place without removing it from the vector. Preset locks refer to
                // pool entries by index, and erasing would shift the later ones.
                app.project.pool[id].reset();
                app.dirty = true;
            } else {
                removed = Error{"no such pool slot"};
            }
            break;
        }
        if (removed) ++deleted;
        else ++failed;
    }
    lib.selection.clear();
    app.refresh_library();
    std::string message = fmt::format("{} deleted", deleted);
    if (protected_count != 0) message += fmt::format(", {} write protected", protected_count);
    if (failed != 0) message += fmt::format(", {} could not be deleted", failed);
    app.set_status_message_owned(std::move(message));
}

// Replaces the selection with the listed entries that no pattern uses: kits by each pattern's kit
// slot, pool presets by the preset locks on its trigs.
void select_unused(App& app) {
    LibraryState& lib = app.library;
    Project& project = app.project;
    // Stores the working pattern first, because the loop reads project.patterns and would
    // otherwise miss what was changed since the last store.
    project.store_pattern();
    // One flag per slot of this kind. Numbers at or beyond its size are ignored, both when marking
    // and when selecting.
    std::vector<bool> used(library_slot_count(lib.kind), false);
    for (const Pattern& pattern : project.patterns) {
        if (lib.kind == LibraryKind::Kits) {
            if (pattern.kit_slot && *pattern.kit_slot < used.size()) used[*pattern.kit_slot] = true;
            continue;
        }
        for (const Track& t : pattern.tracks)
            for (const Trig& trig : t.steps)
                if (trig.preset && *trig.preset < used.size()) used[*trig.preset] = true;
    }
    lib.selection.clear();
    // With slots 0, 1 and 2 filled and only 1 in use, 0 and 2 are selected. Rows without a name
    // have nothing to select.
    for (const LibraryRow& row : lib.rows)
        if (row.name && row.slot < used.size() && !used[row.slot]) lib.selection.push_back(row.slot);
    app.set_status_message_owned(fmt::format(fmt::runtime(lib.kind == LibraryKind::Kits ? "{} unused kit(s) selected"
                                                                                         : "{} unused preset(s) selected"),
                                             lib.selection.size()));
}

// Flips each entry on its own, so one protected and one open preset swap states instead of
// becoming equal. The file is loaded anew and saved whole; one that cannot be loaded is passed
// over. Pool entries are not changed.
void toggle_protection(App& app) {
    const LibraryKind kind = app.library.kind;
    for (const std::uint64_t id : app.library_selection()) {
        if (kind == LibraryKind::Presets) {
            Result<Preset> p = load_preset(presets_dir(), id);
            if (!p) continue;
            p->protected_ = !p->protected_;
            (void)save_preset(presets_dir(), id, *p);
        } else if (kind == LibraryKind::Kits) {
            Result<Kit> k = load_kit(kits_dir(), id);
            if (!k) continue;
            k->protected_ = !k->protected_;
            (void)save_kit(kits_dir(), id, *k);
        }
    }
    app.refresh_library();
}

// Sends each preset as compact JSON in a dump message of its own. The selection is checked before
// the MIDI output, so with both lacking the hint is about the selection.
void send_sysex(App& app) {
    const std::vector<Preset> presets = gather_presets(app.library, app.library_selection());
    if (presets.empty()) {
        app.set_status_message(SELECT_FIRST);
        return;
    }
    if (!app.midi_ports || !midi_out_connected(*app.midi_ports)) {
        // No output chosen, or the chosen one is not open.
        const bool chosen = app.midi_ports && !app.midi_ports->output_name.empty();
        app.set_status_message_owned(
            chosen ? fmt::format("SEND SYSEX failed: {}", NO_MIDI_OUTPUT)
                   : std::string("SEND SYSEX: select a MIDI output (SETTINGS > MIDI CONFIG > PORT CONFIG > PC MIDI OUT)"));
        return;
    }
    std::uint64_t sent = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const std::string text = presets[i].to_json_compact();
        // A skipped preset is not counted as sent, but its index is used up: if the second of
        // three is skipped, the messages carry 0 and 2.
        if (!valid_utf8(text)) continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const std::vector<std::uint8_t> message =
            build_sysex_dump(static_cast<std::uint8_t>(SysexDumpType::Preset), static_cast<std::uint32_t>(i),
                             std::span(bytes, text.size()));
        // The first refusal ends the sending: the port would refuse the rest too.
        if (const Status status = midi_send_checked(*app.midi_ports, message); !status) {
            // Presets sent before this point stay sent; the message gives the error and not their
            // number.
            app.set_status_message_owned(fmt::format("SEND SYSEX failed: {}", status.error()));
            return;
        }
        ++sent;
    }
    app.set_status_message_owned(fmt::format("SEND SYSEX: {} preset(s) sent", sent));
}

// Gives one kit to each pattern without an active trig. The project's working pattern serves as
// the workspace, so it is stored before the loop and the current pattern is loaded again after it.
void load_to_empty(App& app, std::uint64_t slot) {
    Result<Kit> kit = load_kit(kits_dir(), slot);
    if (!kit) {
        app.set_status_message_owned(fmt::format("Kit load failed: {}", kit.error()));
        return;
    }
    Project& project = app.project;
    // The loop loads other patterns over the working one, and changes not stored here would be
    // lost.
    project.store_pattern();
    std::uint64_t loaded = 0;
    for (std::size_t i = 0; i < project.patterns.size(); ++i) {
        const Pattern& pattern = project.patterns[i];
        // Only trig.on counts. A pattern whose steps hold settings but have no trig switched on is
        // treated as empty.
        const bool has_trigs = std::any_of(pattern.tracks.begin(), pattern.tracks.end(), [](const Track& t) {
            return std::any_of(t.steps.begin(), t.steps.end(), [](const Trig& trig) { return trig.on; });
        });
        if (has_trigs) continue;
        project.load_pattern(pattern);
        project.apply_kit(*kit, app.sample_buffers, app.sample_rate, *app.sample_loader);
        // Set before working_pattern() is read, so the kit slot is in place when the pattern is
        // put back.
        project.kit_slot = static_cast<std::uint16_t>(slot);
        project.patterns.set(i, project.working_pattern());
        ++loaded;
    }
    // If the current pattern was itself empty, it comes back here with the kit applied.
    project.load_pattern(project.patterns[project.current]);
    app.dirty = true;
    app.set_status_message_owned(fmt::format("KIT {} loaded to {} empty pattern(s)", kit->name, loaded));
}

}  // namespace

void App::library_operation(LibraryOperation operation) {
    LibraryState& lib = library;
    const std::optional<LibraryRow> row = library_cursor_row();
    // Loading and renaming need an entry under the cursor. SaveToHere asks for a row only, since
    // an empty slot is a proper place to save to.
    const bool named_row = row && row->name;
    switch (operation) {
    case LibraryOperation::LoadTo:
        if (named_row) library_load(row->slot);
        return;
    case LibraryOperation::CopyToBank:
        if (library_selection().empty()) {
            set_status_message(SELECT_FIRST);
        } else {
            // Only opens the pop-up with its first choice; the copying is done by
            // library_copy_to_bank.
            lib.popup = LibraryPopup::CopyToBank;
            lib.popup_cursor = 0;
        }
        return;
    case LibraryOperation::SaveToHere:
        if (row) library_save_here(*row);
        return;
    case LibraryOperation::LoadToEmpty:
        if (named_row && lib.kind == LibraryKind::Kits) load_to_empty(*this, row->slot);
        return;
    case LibraryOperation::Rename:
        if (!named_row) return;
        if (row->protected_) set_status_message("The slot is write protected");
        else start_naming(*this, name_target::RenameSlot{row->slot}, *row->name);
        return;
    case LibraryOperation::EditTags:
        start_tag_edit(*this);
        return;
    case LibraryOperation::Delete:
        delete_ids(*this);
        return;
    case LibraryOperation::SelectAll:
        // Cleared first, so that slots already selected do not appear twice.
        lib.selection.clear();
        for (const LibraryRow& r : lib.rows)
            if (r.name) lib.selection.push_back(r.slot);
        return;
    case LibraryOperation::SelectUnused:
        // Patterns refer to kit slots and pool entries, not to preset files, so there is no use to
        // look up for a preset list.
        if (lib.kind != LibraryKind::Presets) select_unused(*this);
        return;
    case LibraryOperation::DeselectAll:
        lib.selection.clear();
        return;
    case LibraryOperation::Toggle:
        toggle_protection(*this);
        return;
    case LibraryOperation::SendSysex:
        send_sysex(*this);
        return;
    }
}

}  // namespace quill
