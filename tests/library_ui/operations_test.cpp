// What the library does to the files and the project: load, save through name
// entry and tags, copy, pool transfer, delete, protection, SysEx, and how
// each reports a failure.
#include <csignal>

#include <sys/resource.h>

#include "audio/midi/midi_sysex_dump.hpp"
#include "library_ui/library_fixture.hpp"

namespace quill {
namespace {

using library_testing::LibraryRig;
using library_testing::make_preset;
namespace fs = std::filesystem;

// Files may not grow past `bytes` while it lives: a disk that is full.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // could not raise it again afterwards. The limit holds for the whole process, so keep the
    // object's scope down to the call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
        // the program can report. It is set before the limit, so no write can meet the limit with
        // the default action in place.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Put back after the limit, the reverse of the constructor's order, so the signal stays
        // ignored for as long as the small limit is in force.
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    // The limit and the handler found at construction, which the destructor restores. Objects that
    // overlap must therefore end in reverse order of their creation.
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

// rfind with position 0 can match only at the start of the text, so the rest of it is not
// searched.
bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Bank B covers slots 256 to 511. The loop fills 256 to 510, slot 265 with garbage, which leaves
// 511 free. KICK takes it, and SNARE and HAT find no slot.
TEST(LibraryOperations, CopyToBankFillsFreeSlotsOnlyAndStopsWhenTheBankIsFull) {
    LibraryRig r;
    r.put_preset(0, make_preset("KICK", {}, true));
    r.put_preset(1, make_preset("SNARE"));
    r.put_preset(2, make_preset("HAT"));
    // Bank B: 254 presets, one file that does not read, one free slot (B256).
    const std::string one = LibraryRig::read_text(preset_slot_path(presets_dir(), 1));
    for (std::uint64_t s = 256; s < 511; ++s)
        LibraryRig::put_text(presets_dir(), preset_slot_path(presets_dir(), s).filename(), s == 265 ? "garbage" : one);
    // Kept to compare after the copy: an unreadable file still occupies its slot and must not be
    // taken for a free one.
    const std::string unreadable = LibraryRig::read_text(preset_slot_path(presets_dir(), 265));

    r.open(LibraryKind::Presets, LibraryMode::Manage);
    r.lib().selection = {0, 1, 2};
    r.app().library_copy_to_bank(1);
    EXPECT_EQ(r.status(), "1 copied to bank B: the bank is full");
    EXPECT_TRUE(r.lib().selection.empty());
    EXPECT_EQ(LibraryRig::read_text(preset_slot_path(presets_dir(), 265)), unreadable);
    // The 3 sources, plus 255 files put in bank B and the one copy.
    EXPECT_EQ(LibraryRig::files_in(presets_dir()), 3u + 256u);
    Result<Preset> copy = load_preset(presets_dir(), 511);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->name, "KICK");
    // Write protection belongs to the slot that was copied from: the copy starts unprotected, and
    // the source keeps its flag.
    EXPECT_FALSE(copy->protected_);
    EXPECT_TRUE(load_preset(presets_dir(), 0)->protected_);

    // The refreshed list shows every readable file.
    EXPECT_EQ(r.lib().rows.size(), 3u + 255u);
}

// A copy whose file cannot be written is counted apart from a bank that ran
// out of free slots.
TEST(LibraryOperations, CopyToBankTellsFailedCopiesFromAFullBank) {
    // free_in_bank sets how many slots at the end of bank B are left without a file; copied is the
    // number of new files expected.
    struct Case {
        const char* name;
        std::uint64_t free_in_bank, copied;
        const char* status;
    };
    const Case cases[] = {
        {"room for all", 256, 2, "2 copied to bank B, 1 could not be copied"},
        {"one free slot", 1, 1, "1 copied to bank B: the bank is full, 1 could not be copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r;
        // It is first in the selection, so its failure comes before the other two copies and must
        // neither stop them nor use up a free slot.
        r.put_preset(0, make_preset(std::string(8000, 'X')));  // too big for the disk below
        r.put_preset(1, make_preset("SNARE"));
        r.put_preset(2, make_preset("HAT"));
        const std::string small = LibraryRig::read_text(preset_slot_path(presets_dir(), 1));
        // With 256 free the loop does not run. With 1 free it fills 256 to 510, and SNARE gets
        // slot 511 after the big preset has failed there; HAT then finds the bank full.
        for (std::uint64_t s = 256; s < 512 - c.free_in_bank; ++s)
            LibraryRig::put_text(presets_dir(), preset_slot_path(presets_dir(), s).filename(), small);

        r.open(LibraryKind::Presets, LibraryMode::Manage);
        r.lib().selection = {0, 1, 2};
        {
            // Room for a preset the size of SNARE or HAT with 1024 bytes to spare, but not for the
            // name of 8000 letters.
            FileSizeLimit full(small.size() + 1024);
            r.app().library_copy_to_bank(1);
        }
        EXPECT_EQ(r.status(), c.status);
        // 3 + 256 - 256 + 2 = 5 files in the first case and 3 + 256 - 1 + 1 = 259 in the second,
        // so a failed copy leaves no file behind.
        EXPECT_EQ(LibraryRig::files_in(presets_dir()), 3u + 256u - c.free_in_bank + c.copied);
    }
}

// The pool has 128 entries and 108 are filled, which leaves 20: the first kit's 16 tracks go to
// 108 to 123, and the second kit's first four to 124 to 127.
TEST(LibraryOperations, AddToPoolTakesTheKitsTrackPresetsUntilThePoolIsFull) {
    LibraryRig r;
    App& app = r.app();
    r.put_kit(0, "FIRST");
    // The rename comes between the two saves, so only the second kit has it. Track 4 of that kit
    // is the last preset that fits.
    app.project.tracks[3].name = "SECOND T4";
    r.put_kit(1, "SECOND");
    for (std::size_t i = 0; i < 108; ++i) app.project.pool[i] = make_preset("P" + std::to_string(i));
    // Cleared after the setup, so the check below shows that adding to the pool marks the project
    // as changed.
    app.dirty = false;

    r.open(LibraryKind::Kits, LibraryMode::Manage);
    // In MANAGE mode YES selects the row under the cursor and does not load it, so these three
    // keys select both kits.
    r.key(PanelKind::Yes);
    r.key(PanelKind::Down);
    r.key(PanelKind::Yes);
    r.sorting(SortingItem::AddToPool);
    EXPECT_EQ(r.status(), "20 preset(s) added to the pool: THE POOL IS FULL (128)");
    EXPECT_EQ(app.project.pool[108]->name, "T1");
    EXPECT_EQ(app.project.pool[123]->name, "T16");
    EXPECT_EQ(app.project.pool[127]->name, "SECOND T4");
    EXPECT_EQ(app.project.pool[127]->values.size(), PARAM_COUNT);
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(r.lib().selection.empty());

    // Nothing chosen: nothing to add.
    r.open(LibraryKind::Presets, LibraryMode::Load);
    r.sorting(SortingItem::AddToPool);
    EXPECT_EQ(r.status(), "Select a preset or a kit first");
}

TEST(LibraryOperations, DeleteSkipsProtectedSlotsAndCountsOtherFailures) {
    LibraryRig r;
    for (std::uint64_t s = 0; s < 4; ++s) r.put_preset(s, make_preset("P" + std::to_string(s), {}, s == 2));
    r.open(LibraryKind::Presets, LibraryMode::Manage);
    r.operation(LibraryOperation::SelectAll);
    EXPECT_EQ(r.lib().selection.size(), 4u);
    r.operation(LibraryOperation::Delete);
    EXPECT_EQ(r.status(), "3 deleted, 1 write protected");
    EXPECT_EQ(r.slots(), std::vector<std::uint64_t>{2});
    // The selection is emptied even though protected slot 2 was in it and is still listed.
    EXPECT_TRUE(r.lib().selection.empty());

    r.put_preset(5, make_preset("FIVE"));
    r.put_preset(6, make_preset("SIX"));
    // The files were written past the list, so it must be refreshed before its rows and selection
    // can refer to them.
    r.app().refresh_library();
    r.lib().selection = {5, 6};
    // Removed after the refresh, so the list still has the slot and the delete itself has to find
    // out. That is counted apart from write protection.
    fs::remove(preset_slot_path(presets_dir(), 6));  // gone behind the list
    r.operation(LibraryOperation::Delete);
    EXPECT_EQ(r.status(), "1 deleted, 1 could not be deleted");

    // Pool entries are never protected.
    r.app().project.pool[7] = make_preset("POOLED");
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    // Nothing is selected in the pool, so the operation works on the row under the cursor.
    r.lib().cursor = 7;
    r.operation(LibraryOperation::Delete);
    EXPECT_EQ(r.status(), "1 deleted");
    EXPECT_FALSE(r.app().project.pool[7]);
}

// Saving a preset takes three steps: slot, name, tags. The file is written only at the SAVE row of
// the tags, so each step before it can still be left without a trace on disk.
TEST(LibraryOperations, PresetSaveGoesThroughNameAndTags) {
    LibraryRig r;
    App& app = r.app();
    app.track = 2;
    app.project.tracks[2].name = "T3 BASS";
    app.preset_kit_cursor = 1;
    app.preset_kit_key(PanelKind::Yes);
    r.key(PanelKind::Yes);  // slot A001, free
    EXPECT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(app.name_target, NameTarget{name_target::PresetSave{0}});
    // Name entry opens with the name of the current track already in the buffer.
    EXPECT_EQ(app.name_buffer.chars.size(), 7u);  // "T3 BASS"

    r.confirm("");
    EXPECT_EQ(r.status(), "The name is empty");
    EXPECT_EQ(app.screen, Screen::Naming);
    // The spaces at both ends are cut off before saving: the file holds "MY BASS".
    r.confirm(" MY BASS ");
    EXPECT_EQ(app.screen, Screen::Tags);
    EXPECT_EQ(app.tag_editor.tag_cursor, TAG_SAVE_ROW);
    EXPECT_FALSE(fs::exists(preset_slot_path(presets_dir(), 0)));  // nothing written yet
    // The tags form a grid four wide, so UP from 11 gives 7 and then 3, while LEFT and RIGHT count
    // through the tags and cross row ends, as from 3 to 4.
    app.tags_key(PanelKind::Up);     // 12 NOISE
    app.tags_key(PanelKind::Left);   // 11
    app.tags_key(PanelKind::Up);     // 7
    app.tags_key(PanelKind::Up);     // 3
    app.tags_key(PanelKind::Right);  // 4
    app.tags_key(PanelKind::Right);  // 5 BASS
    app.tags_key(PanelKind::Yes);
    // On the tags screen the library knob moves the tag cursor, and a turn this large stops on the
    // SAVE row.
    app.library_knob(64);
    EXPECT_EQ(app.tag_editor.tag_cursor, TAG_SAVE_ROW);
    app.tags_key(PanelKind::Yes);

    EXPECT_EQ(r.status(), "PRESET MY BASS saved to slot A001");
    EXPECT_EQ(app.screen, Screen::Main);
    Result<Preset> saved = load_preset(presets_dir(), 0);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->name, "MY BASS");
    EXPECT_EQ(saved->tags, std::vector<std::string>{"BASS"});
    // The sound comes from the track chosen at the start; name and tags come from the two screens.
    EXPECT_EQ(saved->values, app.project.tracks[2].values);

    // Over a used slot: asked first; protected slots refuse.
    r.put_preset(1, make_preset("LOCKED", {}, true));
    r.open(LibraryKind::Presets, LibraryMode::Manage);
    r.cursor_to_slot(0);
    r.operation(LibraryOperation::SaveToHere);
    EXPECT_EQ(r.lib().popup, LibraryPopup::ConfirmOverwrite);
    // The question opens with its cursor on 0, the answer that a YES below accepts.
    EXPECT_EQ(r.lib().popup_cursor, 0u);
    r.key(PanelKind::No);
    EXPECT_EQ(r.lib().popup, LibraryPopup::List);
    r.cursor_to_slot(1);
    r.operation(LibraryOperation::SaveToHere);
    // Protection is checked before the overwrite question, so there is nothing to confirm for such
    // a slot.
    EXPECT_EQ(r.status(), "The slot is write protected (TOGGLE in the OPERATIONS menu)");
    r.cursor_to_slot(0);
    r.operation(LibraryOperation::SaveToHere);
    r.key(PanelKind::Yes);
    EXPECT_EQ(app.name_buffer.chars.size(), 7u);  // "MY BASS", the slot's preset
    r.confirm("NEWER");
    // Saving over a used slot starts from the tags of the preset there, so they survive unless
    // they are edited.
    EXPECT_EQ(app.tag_editor.tags, std::vector<std::string>{"BASS"});  // the slot's tags
    // Leaving the tags with NO also drops the new name: the file still says MY BASS.
    app.tags_key(PanelKind::No);  // writes nothing
    EXPECT_EQ(app.screen, Screen::Library);
    EXPECT_EQ(load_preset(presets_dir(), 0)->name, "MY BASS");
}

// A pool entry lives in the project, not in a file: SAVE TO HERE stores the track at once under
// its own name, without name entry or tags.
TEST(LibraryOperations, SavingToThePoolNamesTrackAndSlot) {
    LibraryRig r;
    App& app = r.app();
    app.track = 2;
    app.project.tracks[2].name = "LEAD";
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    r.lib().cursor = 4;
    r.operation(LibraryOperation::SaveToHere);
    // Both numbers count from 1 for the user: track 2 is shown as 3, entry 4 as 005.
    EXPECT_EQ(r.status(), "Track 3 saved to pool slot 005");
    EXPECT_EQ(app.project.pool[4]->name, "LEAD");
    EXPECT_EQ(r.lib().rows[4].name, std::optional<std::string>("LEAD"));

    r.operation(LibraryOperation::Rename);
    // Rename shares the name entry with saving. The target decides what confirming does and
    // carries the slot.
    EXPECT_EQ(app.name_target, NameTarget{name_target::RenameSlot{4}});
    r.confirm("SOLO");
    EXPECT_EQ(r.status(), "Renamed to SOLO");
    EXPECT_EQ(app.project.pool[4]->name, "SOLO");
    EXPECT_EQ(app.screen, Screen::Library);
}

TEST(LibraryOperations, SendSysexSendsEachTrackOfAKitAndNothingWithoutAnOutput) {
    test_support::RigOptions with_port = LibraryRig::empty_project();
    with_port.settings.midi_out = "Rig MIDI Out";
    LibraryRig r(with_port);
    r.put_kit(2, "DRUMS");
    r.open(LibraryKind::Kits, LibraryMode::Manage);
    r.operation(LibraryOperation::SendSysex);
    EXPECT_EQ(r.status(), "SEND SYSEX: 16 preset(s) sent");
    std::vector<SysexDump> dumps;
    // Anything the port was sent that does not parse as a dump is passed over, so the count below
    // is of preset dumps alone.
    for (const auto& bytes : r.rig->midi_double().sent())
        if (auto dump = parse_sysex_dump(bytes)) dumps.push_back(*dump);
    ASSERT_EQ(dumps.size(), 16u);
    for (std::uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(dumps[i].type, 3);
        // The index is the track number from 0, and the dumps arrive in track order.
        EXPECT_EQ(dumps[i].index, i);
    }
    // Compared with the kit read back from its file, so the dump must hold what was saved in slot
    // 2.
    EXPECT_EQ(dumps[0].text, load_kit(kits_dir(), 2)->track_presets()[0].to_json_compact());

    // No output is set in these settings, which gives advice on where to choose one. An output
    // that is set but not open gives another message.
    LibraryRig none;
    none.put_kit(2, "DRUMS");
    none.open(LibraryKind::Kits, LibraryMode::Manage);
    none.operation(LibraryOperation::SendSysex);
    EXPECT_EQ(none.status(), "SEND SYSEX: select a MIDI output (SETTINGS > MIDI CONFIG > PORT CONFIG > PC MIDI OUT)");
    EXPECT_TRUE(none.rig->midi_double().sent().empty());
}

// What SEND SYSEX says for each outcome of the port: sent, refused with the
// port's own text (the first refusal ends the sending), or no output open.
TEST(LibraryOperations, SendSysexReportsWhatThePortDid) {
    // A null port_error leaves the port working; otherwise it is the text the port double refuses
    // with.
    struct Row {
        const char* output;
        const char* port_error;
        const char* status;
        std::size_t sent;
    };
    const Row rows[] = {{"Rig MIDI Out", nullptr, "SEND SYSEX: 16 preset(s) sent", 16},
                        {"Rig MIDI Out", "device unplugged", "SEND SYSEX failed: device unplugged", 0},
                        {"Gone Out", nullptr, "SEND SYSEX failed: no MIDI output", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        test_support::RigOptions options = LibraryRig::empty_project();
        options.settings.midi_out = row.output;
        LibraryRig r(options);
        // With 0 the very first send is refused, so the sent list stays empty.
        if (row.port_error) r.rig->midi_double().fail_sends(0, row.port_error);
        r.put_kit(2, "DRUMS");
        r.open(LibraryKind::Kits, LibraryMode::Manage);
        r.operation(LibraryOperation::SendSysex);
        EXPECT_EQ(r.status(), row.status);
        EXPECT_EQ(r.rig->midi_double().sent().size(), row.sent);
    }
}

// Both kinds must survive a failed write with the old file intact and the typed name kept, so the
// user can make room and try again.
TEST(LibraryOperations, AFullDiskKeepsTheOldFileAndTheNamingScreen) {
    LibraryRig r;
    App& app = r.app();
    r.put_preset(0, make_preset("OLD"));
    const std::string old = LibraryRig::read_text(preset_slot_path(presets_dir(), 0));
    r.open(LibraryKind::Presets, LibraryMode::Save);
    r.key(PanelKind::Yes);  // slot A001 holds OLD: asked first
    r.key(PanelKind::Yes);
    r.confirm("NEW");
    {
        // 256 bytes are too few for a preset or a kit, so the write has to fail. The name is
        // confirmed before the limit starts, as a preset is written only from the tags screen.
        FileSizeLimit full(256);
        app.tags_key(PanelKind::Yes);
    }
    EXPECT_TRUE(starts_with(r.status(), "Preset save failed: ")) << r.status();
    EXPECT_EQ(LibraryRig::read_text(preset_slot_path(presets_dir(), 0)), old);
    // OLD is still the only file, so the failed save left no partial one beside it.
    EXPECT_EQ(LibraryRig::files_in(presets_dir()), 1u);

    r.open(LibraryKind::Kits, LibraryMode::Save);
    r.key(PanelKind::Yes);  // A001, free
    EXPECT_EQ(app.name_target, NameTarget{name_target::KitSave{0}});
    EXPECT_EQ(app.name_buffer.chars.size(), 8u);  // "KIT A001"
    {
        FileSizeLimit full(256);
        // Kits have no tags step: confirming the name writes the file, so the limit must already
        // be in force here.
        r.confirm("BEATS");
    }
    EXPECT_TRUE(starts_with(r.status(), "Kit save failed: ")) << r.status();
    EXPECT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(app.name_target, NameTarget{name_target::KitSave{0}});
    EXPECT_EQ(LibraryRig::files_in(kits_dir()), 0u);

    // Confirmed again without typing: the target and the buffer with BEATS were both kept through
    // the failure.
    app.confirm_name();  // the disk has room again
    EXPECT_EQ(r.status(), "KIT BEATS saved to slot A001");
    EXPECT_EQ(app.screen, Screen::Main);
    // Saving a kit also ties the project to its slot.
    EXPECT_EQ(app.project.kit_slot, std::optional<std::uint16_t>(0));
    EXPECT_EQ(load_kit(kits_dir(), 0)->name, "BEATS");
}

// The list is only a snapshot. Whether a slot is free is checked again when the file is written,
// since the user may spend a while on the name and tags.
TEST(LibraryOperations, ASlotFilledBehindTheListIsNotWrittenOver) {
    LibraryRig r;
    App& app = r.app();
    r.open(LibraryKind::Presets, LibraryMode::Save);
    r.key(PanelKind::Yes);  // A001, free when listed
    r.confirm("NEW");
    // The content is not a preset, yet its presence is enough: a slot counts as free only if it
    // has no file.
    LibraryRig::put_text(presets_dir(), "A001.json", "received meanwhile");
    app.tags_key(PanelKind::Yes);
    EXPECT_EQ(r.status(), "Preset save failed: the slot is no longer free");
    EXPECT_EQ(LibraryRig::read_text(preset_slot_path(presets_dir(), 0)), "received meanwhile");

    r.open(LibraryKind::Kits, LibraryMode::Save);
    r.key(PanelKind::Yes);
    // Written straight to the folder while name entry is open, so the program's list still has the
    // slot as free.
    r.put_kit(0, "SOMEONE ELSE'S");
    r.confirm("MINE");
    EXPECT_EQ(r.status(), "Kit save failed: the slot is no longer free");
    EXPECT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(load_kit(kits_dir(), 0)->name, "SOMEONE ELSE'S");
}

// A file can vanish between opening an editor and confirming it. Rename and tags must then report
// it and must not create the file anew.
TEST(LibraryOperations, RenameAndEditTagsOfFilesThatWentBehindTheList) {
    LibraryRig r;
    App& app = r.app();
    r.put_preset(0, make_preset("KICK", {"KICK"}));
    r.put_preset(1, make_preset("BASSLINE", {"LEAD", "FX"}));
    r.put_preset(2, make_preset("LOCKED", {}, true));
    r.open(LibraryKind::Presets, LibraryMode::Manage);

    r.lib().cursor = 2;
    r.operation(LibraryOperation::Rename);
    EXPECT_EQ(r.status(), "The slot is write protected");
    EXPECT_EQ(app.screen, Screen::Library);
    r.lib().selection = {2};
    r.operation(LibraryOperation::EditTags);
    // The protected preset is the whole selection, so nothing is left to edit and the tags screen
    // does not open.
    EXPECT_EQ(r.status(), "No preset to tag (write protected presets cannot be tagged)");

    r.lib().selection.clear();
    r.lib().cursor = 1;
    r.operation(LibraryOperation::Rename);
    EXPECT_EQ(app.screen, Screen::Naming);
    fs::remove(preset_slot_path(presets_dir(), 1));
    r.confirm("NEW NAME");
    EXPECT_TRUE(starts_with(r.status(), "Rename failed: ")) << r.status();
    EXPECT_FALSE(fs::exists(preset_slot_path(presets_dir(), 1)));
    // Unlike a failed save, a failed rename goes back to the list, since there is no file left to
    // retry on.
    EXPECT_EQ(app.screen, Screen::Library);

    r.put_preset(1, make_preset("BASSLINE", {"LEAD", "FX"}));
    r.put_preset(3, make_preset("BRASS", {"LEAD"}));
    r.app().refresh_library();
    r.lib().selection = {0, 1, 2, 3};
    r.operation(LibraryOperation::EditTags);
    EXPECT_EQ(app.screen, Screen::Tags);
    // The editor starts from the tags of the first selected preset, not from those of all of them;
    // protected slot 2 is dropped from its slots.
    EXPECT_EQ(app.tag_editor.tags, std::vector<std::string>{"KICK"});
    EXPECT_EQ(app.tag_editor.slots, (std::vector<std::uint64_t>{0, 1, 3}));
    EXPECT_EQ(app.tag_editor.tag_cursor, 0u);
    // Five steps right from tag 0 reach BASS, tag 5, and YES adds it. Three steps down then reach
    // the SAVE row.
    for (int i = 0; i < 5; ++i) app.tags_key(PanelKind::Right);
    app.tags_key(PanelKind::Yes);  // BASS
    for (int i = 0; i < 3; ++i) app.tags_key(PanelKind::Down);
    // Gone while the editor holds slots 0, 1 and 3: the other two are still saved, and this one is
    // counted as not saved.
    fs::remove(preset_slot_path(presets_dir(), 3));
    app.tags_key(PanelKind::Yes);
    EXPECT_EQ(r.status(), "Tags saved (2 preset(s)), 1 not saved");
    EXPECT_EQ(load_preset(presets_dir(), 0)->tags, (std::vector<std::string>{"KICK", "BASS"}));
    // The edited list replaces the tags of each preset and is not merged with them: LEAD and FX
    // are gone from slot 1.
    EXPECT_EQ(load_preset(presets_dir(), 1)->tags, (std::vector<std::string>{"KICK", "BASS"}));
    EXPECT_FALSE(fs::exists(preset_slot_path(presets_dir(), 3)));
    EXPECT_EQ(app.screen, Screen::Library);
    EXPECT_EQ(r.lib().rows[0].tags_text, "KICK BASS");
}

// Loading a preset changes the sound of the current track and stays in the list; loading a kit
// returns to the main screen.
TEST(LibraryOperations, LoadingPresetsAndKits) {
    LibraryRig r;
    App& app = r.app();
    Preset with_sample = make_preset("PIANO");
    with_sample.sample = SampleRef{"piano", "/samples/piano.wav"};
    Preset lost = make_preset("LOST");
    // CountingLoader refuses a path that contains "missing", so this sample cannot be loaded.
    lost.sample = SampleRef{"gone", "/samples/missing.wav"};
    r.put_preset(0, with_sample);
    r.put_preset(1, lost);
    app.track = 4;
    app.project.tracks[4].steps[3].on = true;
    app.dirty = false;

    r.open(LibraryKind::Presets, LibraryMode::Load);
    r.key(PanelKind::Yes);
    EXPECT_EQ(r.status(), "PRESET PIANO loaded to track 5");
    EXPECT_EQ(app.project.tracks[4].name, "PIANO");
    // The steps belong to the pattern and not to the preset, so the one set above must survive the
    // load.
    EXPECT_TRUE(app.project.tracks[4].steps[3].on);
    EXPECT_EQ(app.project.tracks[4].values[6], 1);  // SAMP: the new slot
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.screen, Screen::Library);
    r.key(PanelKind::Down);
    r.key(PanelKind::Yes);
    // A lost sample does not stop the load; the message only adds what was not found.
    EXPECT_EQ(r.status(), "PRESET LOST loaded to track 5; its sample was not found");

    r.put_kit(3, "DRUMS");
    LibraryRig::put_text(kits_dir(), "A005.json", "[1, 2");
    r.open(LibraryKind::Kits, LibraryMode::Load);
    ASSERT_EQ(r.slots(), std::vector<std::uint64_t>{3});
    r.key(PanelKind::Yes);
    EXPECT_EQ(r.status(), "KIT DRUMS loaded to pattern A01");
    EXPECT_EQ(app.project.kit_slot, std::optional<std::uint16_t>(3));
    EXPECT_EQ(app.screen, Screen::Main);

    // A kit file that does not read: the message, and the project untouched.
    const Project before = app.project;
    // The list leaves out the unreadable slot, so no key could reach it; the load is called
    // directly with slot 4, file A005.
    app.library_load(4);
    EXPECT_TRUE(starts_with(r.status(), "Kit load failed: ")) << r.status();
    EXPECT_EQ(app.project, before);
}

TEST(LibraryOperations, ToggleFlipsProtectionSilentlyAndPassesOverBadFiles) {
    LibraryRig r;
    r.put_preset(0, make_preset("A"));
    r.put_preset(1, make_preset("B", {}, true));
    r.open(LibraryKind::Presets, LibraryMode::Manage);
    // Slot 2 has no file yet. The unreadable one is written behind the list, so the toggle meets
    // it only when it reads the slot.
    r.lib().selection = {0, 1, 2};
    LibraryRig::put_text(presets_dir(), "A003.json", "nonsense");
    r.app().status_message.reset();
    r.operation(LibraryOperation::Toggle);
    // The status was cleared before, so the empty text shows that neither the two changes nor the
    // bad file are reported.
    EXPECT_EQ(r.status(), "");
    EXPECT_TRUE(load_preset(presets_dir(), 0)->protected_);
    EXPECT_FALSE(load_preset(presets_dir(), 1)->protected_);
    // Toggling reads a preset and writes it back; a file that cannot be read must keep its bytes.
    EXPECT_EQ(LibraryRig::read_text(preset_slot_path(presets_dir(), 2)), "nonsense");
    EXPECT_TRUE(r.lib().rows[0].protected_);
}

// A preset counts as used if any pattern refers to it. Entry 1 is used only by the working pattern
// and entry 2 only by stored pattern 5, which leaves entry 0.
TEST(LibraryOperations, SelectUnusedLooksAtEveryPatternWithTheWorkingOne) {
    LibraryRig r;
    App& app = r.app();
    for (std::size_t i : {0, 1, 2}) app.project.pool[i] = make_preset("P" + std::to_string(i));
    app.project.tracks[0].steps[0].on = true;
    // A search of the stored patterns alone would miss this reference and offer entry 1 as unused,
    // ready to be deleted.
    app.project.tracks[0].steps[0].preset = 1;  // working pattern, not stored yet
    app.project.patterns.edit(5).tracks[3].steps[9].preset = 2;
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    r.operation(LibraryOperation::SelectUnused);
    EXPECT_EQ(r.lib().selection, std::vector<std::uint64_t>{0});
    EXPECT_EQ(r.status(), "1 unused preset(s) selected");

    r.put_kit(0, "USED");
    r.put_kit(1, "SPARE");
    // For kits the reference is the kit slot of a pattern: pattern 7 uses kit 0, so only kit 1 is
    // spare.
    app.project.patterns.edit(7).kit_slot = 0;
    r.open(LibraryKind::Kits, LibraryMode::Manage);
    r.operation(LibraryOperation::SelectUnused);
    EXPECT_EQ(r.lib().selection, std::vector<std::uint64_t>{1});
    EXPECT_EQ(r.status(), "1 unused kit(s) selected");
    r.operation(LibraryOperation::DeselectAll);
    EXPECT_TRUE(r.lib().selection.empty());
}

// Of the 128 patterns the working one, pattern 0, has a step and so is not empty; the other 127
// receive the kit.
TEST(LibraryOperations, LoadToEmptyFillsEveryEmptyPatternAndKeepsTheWorkingOne) {
    LibraryRig r;
    App& app = r.app();
    app.project.tracks[0].steps[0].on = true;
    app.project.tracks[0].name = "MINE";
    // The name is in place only while the kit is saved and is put back afterwards, so "KIT SOUND"
    // in a pattern can only have come from the kit.
    app.project.tracks[1].name = "KIT SOUND";
    r.put_kit(0, "FULL");
    app.project.tracks[1].name = "T2";
    r.open(LibraryKind::Kits, LibraryMode::Manage);
    r.operation(LibraryOperation::LoadToEmpty);
    EXPECT_EQ(r.status(), "KIT FULL loaded to 127 empty pattern(s)");
    EXPECT_EQ(app.project.tracks[1].name, "T2");
    // Pattern 0 must be passed over in the stored patterns as well as in the working tracks.
    EXPECT_EQ(app.project.patterns[0].tracks[1].name, "T2");
    EXPECT_EQ(app.project.patterns[1].tracks[1].name, "KIT SOUND");
    EXPECT_EQ(app.project.patterns[127].kit_slot, std::optional<std::uint16_t>(0));
    // The filled patterns refer to kit 0, but the working pattern did not take the kit and so must
    // not name it.
    EXPECT_FALSE(app.project.kit_slot);
}

}  // namespace
}  // namespace quill
