// Hearing a preset before loading it, the PRESET TAGS editor, and preset
// locks stepped through the pool with LEVEL/DATA.
#include <algorithm>
#include <fmt/format.h>

#include "engine/engine_command.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/library/library_internal.hpp"
#include "ui/samples/samples.hpp"

namespace quill {

// ---------------------------------------------------------------- preview

void App::library_preview(std::optional<std::int16_t> note) {
    // Nothing to hear without a device: nothing is decoded either.
    if (!audio) return;
    const std::optional<LibraryRow> row = library_cursor_row();
    if (!row) return;
    std::optional<Preset> preset;
    if (library.kind == LibraryKind::Pool) {
        if (row->slot < project.pool.size()) preset = project.pool[row->slot];
    } else if (library.kind == LibraryKind::Presets) {
        if (const Preset* entry = find_entry(library.preset_entries, row->slot)) preset = *entry;
    }
    // Ends here for an empty pool slot, a preset row without an entry and any row of a kit list.
    if (!preset) return;

    const Preset sound = preset->upgraded();
    cmd::TriggerWithLocks trigger;
    trigger.track = track;
    // Copies no more values than both sides hold; any left over in the trigger keep their initial
    // state.
    std::copy_n(sound.values.begin(), std::min(sound.values.size(), trigger.values.size()), trigger.values.begin());
    // Must follow the copy, which would otherwise put the preset's own first value back.
    if (note) trigger.values[0] = *note;

    if (sound.sample) {
        const std::string& path = sound.sample->path;
        const auto in_slot = std::find_if(project.samples.begin(), project.samples.end(),
                                          [&](const std::optional<SampleRef>& s) { return s && s->path == path; });
        // The sample comes from one of three places: a project sample slot with the same path, the
        // preview sample kept from before, or a new decode. Only the last one delays the sound.
        if (in_slot != project.samples.end()) {
            const auto index = static_cast<std::size_t>(in_slot - project.samples.begin());
            if (index < sample_buffers.size()) trigger.sample = sample_buffers[index];
        } else if (library.preview_path != path) {
            // Decoded beside the interface; the trigger goes when the sample
            // is there (take_decoded_preview). The same sample asked for
            // again meanwhile is not decoded twice: the newest trigger waits.
            auto* waiting = std::get_if<LibraryPreview>(&decoding_preview);
            // A decode starts when none is waiting, when the waiting one is for another path, or
            // when it is no longer pending. Otherwise the running one is kept and only its trigger
            // is replaced.
            if (!waiting || waiting->path != path || !preview_decode.pending()) {
                preview_decode.start(decode_for_preview(*this, *sound.sample), no_decoded_sample);
            }
            // Assigned after the test above, because `waiting` points into decoding_preview and
            // reads the previous request. The return then skips the cancel below, which would stop
            // this very decode.
            decoding_preview = LibraryPreview{path, std::move(trigger)};
            return;
        } else {
            trigger.sample = library.preview_sample;
        }
    }
    // A sound that can play at once drops an earlier request, whose trigger could otherwise still
    // go off after this one.
    preview_decode.cancel();
    decoding_preview = std::monostate{};
    send_command(EngineCommand{std::move(trigger)});
}

// ---------------------------------------------------------------- tags

void start_tag_edit(App& app) {
    const LibraryState& lib = app.library;
    if (lib.kind != LibraryKind::Presets) return;
    // A copy of its own, so dropping protected presets here does not change the selection in the
    // list.
    std::vector<std::uint64_t> ids = app.library_selection();
    std::erase_if(ids, [&](std::uint64_t id) {
        const Preset* p = find_entry(lib.preset_entries, id);
        return p && p->protected_;
    });
    if (ids.empty()) {
        app.set_status_message("No preset to tag (write protected presets cannot be tagged)");
        return;
    }
    // The editor opens with the tags of the first preset, and saving gives the edited list to all
    // of them. With A tagged X and B tagged Y, saving unchanged leaves both with X.
    const Preset* first = find_entry(lib.preset_entries, ids.front());
    // The empty save_name marks this as editing existing files, so save_tags uses the slot list
    // and not save_slot.
    app.tag_editor = TagEditState{first ? first->tags : std::vector<std::string>{}, std::move(ids), 0, std::nullopt, 0};
    app.screen = Screen::Tags;
}

namespace {

// YES on <SAVE>: writes the tags into the presets (EDIT TAGS), or the new
// preset with its name and tags (PRESET SAVE).
void save_tags(App& app) {
    // Takes the edit out and leaves an empty editor behind, so no tags or slots carry over whether
    // the save succeeds or not.
    const TagEditState edit = std::exchange(app.tag_editor, TagEditState{});
    if (!edit.save_name) {
        std::uint64_t written = 0;
        for (const std::uint64_t slot : edit.slots) {
            // Each file is read again and only its tags are replaced, so the rest is written back
            // as loaded.
            Result<Preset> preset = load_preset(presets_dir(), slot);
            if (!preset) continue;
            preset->tags = edit.tags;
            if (save_preset(presets_dir(), slot, *preset)) ++written;
        }
        // Counts files that could not be loaded as well as those that could not be written: 5
        // slots with 4 written gives 1.
        const std::uint64_t missed = edit.slots.size() - written;
        app.set_status_message_owned(missed == 0
                                         ? fmt::format("Tags saved ({} preset(s))", written)
                                         : fmt::format("Tags saved ({} preset(s)), {} not saved", written, missed));
    } else if (app.track < app.project.tracks.size()) {
        // The preset is built from the track as it is now, not as it was when naming began.
        Preset preset = Preset::from_track(app.project, app.track, *edit.save_name);
        preset.tags = edit.tags;
        // The slot is checked right before the write, after the time spent on naming and tagging;
        // a refusal skips the save.
        Status saved = check_slot_free(app.library, true, edit.save_slot);
        if (saved) saved = save_preset(presets_dir(), edit.save_slot, preset);
        if (saved)
            app.set_status_message_owned(
                fmt::format("PRESET {} saved to slot {}", *edit.save_name, preset_slot_label(edit.save_slot)));
        else
            app.set_status_message_owned(fmt::format("Preset save failed: {}", saved.error()));
    }
    if (app.library.mode == LibraryMode::Save) {
        app.screen = Screen::Main;
    } else {
        app.refresh_library();
        app.screen = Screen::Library;
    }
}

}  // namespace

// Moves through the tags as a grid four wide, with <SAVE> as the last position. Left and Right run
// on across row ends, and no move wraps around.
void App::tags_key(PanelKind kind) {
    std::uint64_t& cursor = tag_editor.tag_cursor;
    // Keeps the cursor at or below TAG_SAVE_ROW before any key uses it; a tag is looked up only
    // when it is below that.
    cursor = std::min(cursor, TAG_SAVE_ROW);
    switch (kind) {
    case PanelKind::Up:
        // The cursor is unsigned, so 2 - 4 would wrap to a huge number. Up from the first row goes
        // to tag 0 instead.
        cursor = cursor >= 4 ? cursor - 4 : 0;
        break;
    case PanelKind::Down:
        cursor = std::min(cursor + 4, TAG_SAVE_ROW);
        break;
    case PanelKind::Left:
        cursor = cursor > 0 ? cursor - 1 : 0;
        break;
    case PanelKind::Right:
        cursor = std::min(cursor + 1, TAG_SAVE_ROW);
        break;
    case PanelKind::Yes:
        if (cursor == TAG_SAVE_ROW) {
            save_tags(*this);
        } else {
            const std::string tag(PRESET_TAGS[cursor]);
            auto& tags = tag_editor.tags;
            const auto it = std::find(tags.begin(), tags.end(), tag);
            // YES switches a tag on or off. New tags go to the end, so the list keeps the order in
            // which they were chosen.
            if (it != tags.end()) tags.erase(it);
            else tags.push_back(tag);
        }
        break;
    case PanelKind::No:
        // Leaves without writing to any file.
        screen = Screen::Library;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- preset locks

void App::turn_preset_lock(std::int32_t delta) {
    const HeldSteps steps = held_note_trig_steps();
    if (steps.empty()) return;
    // Position 0 is "no preset lock", then the filled pool entries in order.
    std::vector<std::optional<std::uint8_t>> choices{std::nullopt};
    // The POOL_SIZE bound keeps the index small enough for the 8-bit number that a trig stores.
    for (std::size_t i = 0; i < project.pool.size() && i < POOL_SIZE; ++i)
        if (project.pool[i]) choices.emplace_back(static_cast<std::uint8_t>(i));
    if (choices.size() == 1) {
        set_status_message("The pool is empty: add presets with PRESET MANAGE, LEFT, ADD TO PRESET POOL");
        return;
    }

    auto& trigs = project.tracks[track].steps;
    // The first held step sets the starting point. A lock on a pool slot that has since been
    // emptied is not among the choices and counts as position 0.
    const auto now = std::find(choices.begin(), choices.end(), trigs[steps[0]].preset);
    const std::int64_t position = now == choices.end() ? 0 : now - choices.begin();
    const std::int64_t last = static_cast<std::int64_t>(choices.size()) - 1;
    // With pool slots 0, 3 and 7 filled, the choices are none, 0, 3, 7. From a lock on 3, at
    // position 2, a delta of 1 or of 5 gives 7, and -2 removes the lock.
    const std::int64_t next = std::clamp<std::int64_t>(position + std::int64_t{delta}, 0, last);
    // All held steps get the same choice, even if their locks differed before.
    for (const std::uint64_t step : steps) trigs[step].preset = choices[static_cast<std::size_t>(next)];

    for (std::uint8_t key = 0; key < TRIG_KEY_COUNT; ++key)
        if (is_key_down(PanelKind::Trig, key)) trig_edited[key] = true;
    pool_popup = true;
    dirty = true;
}

}  // namespace quill
