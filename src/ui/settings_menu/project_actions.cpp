// YES on the PROJECT, SONG and PATTERN menus, and what their confirmations do:
// project slots loaded, created, cleared, deleted and protected; the pool
// purged; songs and pattern parts moved between the open project and its file.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

using namespace settings_detail;

namespace {

// Both tables are indexed by the numbers below, so their order is fixed: part 1 must stay KIT DATA
// and operation 2 must stay RELOAD. The sequence part and RELOAD have no constant and are what
// remains after the other two are tested.
constexpr std::array<std::string_view, 3> PART_LABELS{"WHOLE PATTERN", "KIT DATA", "SEQUENCE DATA"};
constexpr std::array<std::string_view, 3> OPERATION_TITLES{"CLEAR", "SAVE", "RELOAD"};
constexpr std::uint8_t PART_WHOLE = 0;
constexpr std::uint8_t PART_KIT = 1;
constexpr std::uint8_t OPERATION_CLEAR = 0;
constexpr std::uint8_t OPERATION_SAVE = 1;
constexpr std::string_view SLOT_PROTECTED = "The project slot is write protected";

// A part above 2 reads as SEQUENCE DATA, the same choice the last branch of each part test in
// pattern_part makes.
std::string_view part_label(std::uint8_t part) { return PART_LABELS[std::min<std::size_t>(part, 2)]; }

// The slot of the row-th used slot of the LOAD list.
std::optional<std::size_t> nth_used_slot(const std::vector<SlotSummary>& slots, std::uint64_t row) {
    // Counts used slots only: with slots 0, 3 and 5 used, row 1 gives slot 3.
    std::uint64_t seen = 0;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (!slots[s].name) continue;
        if (seen++ == row) return s;
    }
    // Rows past the last used slot have no slot; project_menu_action takes that as the wish for a
    // new project.
    return std::nullopt;
}

// Answers from the slot list held by the menu, not from the file, so it is only as fresh as the
// last refresh_slots. A free slot or one past the list counts as unprotected.
bool slot_protected(const App& app, std::size_t slot) {
    const auto& slots = app.settings_menu.slots;
    return slot < slots.size() && slots[slot].name && slots[slot].protected_;
}

// Picks the branch by the operation's text, so the words here must match those of
// project_slot_operations. Apart from RENAME and TOGGLE, an operation only asks here, and
// run_confirmed_action does the work after YES.
void slot_operation(App& app, std::size_t s, std::string_view op) {
    const bool blocked = slot_protected(app, s);
    // TOGGLE is not in this list, as a protected slot could otherwise never be unprotected. LOAD
    // FROM only reads the slot.
    if ((op == "CLEAR" || op == "DELETE" || op == "RENAME" || op == "SAVE TO") && blocked) {
        app.set_status_message(SLOT_PROTECTED);
        return;
    }
    if (op == "CLEAR") {
        // Slots count from 0 inside and from 1 on screen: slot 0 is shown as 001.
        app.ask_confirm_owned(fmt::format("CLEAR PROJECT {:03}?", s + 1), confirm_action::ClearSlot{s});
    } else if (op == "DELETE") {
        app.ask_confirm_owned(fmt::format("DELETE PROJECT {:03}?", s + 1), confirm_action::DeleteSlot{s});
    } else if (op == "RENAME") {
        const auto& name = app.settings_menu.slots[s].name;
        open_naming(app, name ? *name : std::string(), SettingKind::ProjectSlotName, s);
    } else if (op == "SAVE TO") {
        app.ask_confirm_owned(fmt::format("SAVE THE ACTIVE PROJECT TO {:03}?", s + 1), confirm_action::SaveToSlot{s});
    } else if (op == "INIT NEW") {
        app.ask_confirm_owned(fmt::format("INIT A NEW PROJECT IN {:03}?", s + 1), confirm_action::InitSlot{s});
    } else if (op == "LOAD FROM") {
        app.ask_confirm_owned(fmt::format("LOAD PROJECT {:03}? UNSAVED CHANGES ARE LOST", s + 1),
                              confirm_action::LoadProject{s});
    } else if (op == "PURGE ALL") {
        // Acts on the open project, so the slot number is not carried along.
        app.ask_confirm("PURGE THE POOL AND THE UNUSED SAMPLES?", confirm_action::PurgeAll{});
    } else if (op == "TOGGLE") {
        const App::FileFailure failed = told_and_listed("TOGGLE failed: ");
        // The path is worked out before the work starts, and the work itself never touches the
        // App; only the finish it returns does, on the interface's side.
        app.start_file_work([s, path = project_slot_path(s), failed]() -> App::FileFinish {
            Result<Project> read = load_project_file(path);
            // A failed read passes its error on as the toggle's result, so the one test below
            // covers both steps.
            Result<bool> flag = read ? toggle_slot_protection(path, std::move(*read)) : Result<bool>(Error{read.error()});
            if (!flag) return failed(flag.error());
            return [s, flag = *flag](App& app) {
                // The open project holds its own copy of the flag, which has to follow the file if
                // this slot is the one open. The message and the refreshed list come in either
                // case.
                if (is_open_project_slot(app, s) && app.finish_on_own_project()) app.project.protected_ = flag;
                app.set_status_message(flag ? "Write protection ON" : "Write protection OFF");
                refresh_slots(app);
            };
        }, failed);
    }
}

// Reads the slot beside the interface and swaps the project in only when the finish runs. A file
// that does not read leaves the open project as it is.
void install_slot_project(App& app, std::size_t s) {
    const App::FileFailure failed = App::status_failure("Load failed: ");
    app.start_file_work([s, path = project_slot_path(s), failed]() -> App::FileFinish {
        Result<Project> read = load_project_file(path);
        if (!read) return failed(read.error());
        // The finish is a lambda whose captures are const when it is called, so a Project held by
        // value could only be copied out. Through the pointer it can be moved.
        return [s, path, read = std::make_shared<Project>(std::move(*read))](App& app) {
            // A project opened meanwhile stays.
            if (!app.finish_on_own_project()) return;
            // Sample files that are not found do not stop the load; their count only changes the
            // message.
            const std::size_t missing = app.set_project(std::move(*read));
            app.project_path = path;
            app.mark_patterns_saved();
            app.screen = Screen::Main;
            // An empty menu path belongs with the main screen, the same pairing go_back keeps.
            app.settings_menu.path.clear();
            if (missing > 0)
                app.set_status_message_owned(fmt::format("Project loaded; {} sample file(s) not found", missing));
            else app.set_status_message_owned(fmt::format("Project {:03} loaded", s + 1));
        };
    }, failed);
}

// Needs no file, so it happens at once. With the path reset, the pattern menu's SAVE and RELOAD
// are refused until the project has been saved.
void install_new_project(App& app) {
    app.set_project(Project::create());
    app.project_path.reset();
    app.mark_patterns_saved();
    app.screen = Screen::Main;
    app.settings_menu.path.clear();
    app.set_status_message("New project");
}

// Serves both CLEAR and INIT NEW. It writes a fresh project to the slot's file and leaves the
// project open in memory alone, even if it came from that slot.
void write_clean_slot(App& app, std::size_t s) {
    const App::FileFailure failed = told_and_listed("Failed: ");
    app.start_file_work([s, path = project_slot_path(s), failed]() -> App::FileFinish {
        Project clean = Project::create();
        clean.name = UNTITLED;
        Status written = set_aside_unreadable_slot(path);
        // The new file is written only if the step before it succeeded; an error from either one
        // ends in the same failure message.
        if (written) written = save_project_file(path, clean);
        if (!written) return failed(written.error());
        return [s](App& app) {
            app.set_status_message_owned(fmt::format("Project slot {:03} is a clean project", s + 1));
            refresh_slots(app);
        };
    }, failed);
}

// Runs directly on the interface, without start_file_work. The list is refreshed and the menu goes
// one level back after a failure too.
void delete_slot(App& app, std::size_t s) {
    const Status deleted = delete_project_slot(s);
    if (deleted) {
        // The project stays open in memory but no longer has a file, so later pattern saves ask
        // for SAVE PROJECT AS first.
        if (is_open_project_slot(app, s)) app.project_path.reset();
        app.set_status_message_owned(fmt::format("Project {:03} deleted", s + 1));
    } else {
        app.set_status_message_owned(fmt::format("Delete failed: {}", deleted.error()));
    }
    refresh_slots(app);
    go_back(app);
}

void purge_all(App& app) {
    Project& p = app.project;
    for (auto& preset : p.pool) preset.reset();
    // The order matters: the used samples are gathered from the project as it stands once the pool
    // is empty and the pattern is stored.
    p.store_pattern();
    const std::set<std::uint64_t> used = used_sample_slots(p);
    // The bound and the slots to free are taken first: set_sample trims the
    // list's empty end as it goes.
    const std::uint64_t last = p.samples.size();
    // Sample numbers start at 1 and sit at index k - 1. With samples 1 and 3 loaded and only 3 in
    // use, the list becomes {1}; empty places are skipped and not counted in the message.
    std::vector<std::uint64_t> unused;
    for (std::uint64_t k = 1; k <= last; ++k)
        if (p.samples[k - 1] && !used.contains(k)) unused.push_back(k);
    for (const std::uint64_t k : unused) {
        p.set_sample(k, std::nullopt);
        // The buffers may be fewer than the sample list, hence the bound before the index.
        if (k <= app.sample_buffers.size()) app.sample_buffers[k - 1].reset();
    }
    app.dirty = true;
    app.set_status_message_owned(fmt::format("Pool purged, {} unused sample(s) unloaded", unused.size()));
}

// CLEAR changes the working pattern in memory and returns at once. SAVE and RELOAD read the
// project file as file work, merge the chosen part there, and leave the App to the finish.
void pattern_part(App& app, confirm_action::PatternPart action) {
    Project& p = app.project;
    const std::uint64_t i = p.current;
    Pattern working = p.working_pattern();
    const std::string_view label = part_label(action.part);
    if (action.operation == OPERATION_CLEAR) {
        // Clearing one half keeps the other: KIT DATA loads the sequence alone, SEQUENCE DATA the
        // kit alone, and WHOLE PATTERN an empty pattern.
        p.load_pattern(action.part == PART_WHOLE ? Pattern{}
                       : action.part == PART_KIT ? working.sequence_only()
                                                 : working.kit_only());
        app.dirty = true;
        app.set_status_message_owned(fmt::format("{} cleared", label));
        go_back(app);
        return;
    }
    // The path is dereferenced for the capture below, so a project without a file has to stop
    // here, whatever the menu checked before the question.
    if (!app.project_path) return;
    const bool saving = action.operation == OPERATION_SAVE;
    const App::FileFailure failed = App::status_failure(saving ? "Save failed: " : "Reload failed: ");
    // Path, pattern number and working pattern are captured by value, because the App may change
    // while the work runs on its thread.
    auto work = [path = *app.project_path, i, working = std::move(working), action, saving,
                 failed]() -> App::FileFinish {
        Result<Project> read = load_project_file(path);
        if (!read) return failed(read.error());
        Project& file = *read;
        // A file with too few patterns gives an empty finish: nothing is written and no message is
        // set, but then_back still leaves the menu.
        if (i >= file.patterns.size()) return {};
        const std::string_view label = part_label(action.part);
        if (saving) {
            const Pattern& stored = file.patterns[i];
            // The file's pattern is the base of a partial save: saving KIT DATA puts the working
            // kit beside the sequence already in the file.
            Pattern merged = action.part == PART_WHOLE ? working
                             : action.part == PART_KIT ? stored.with_kit_of(working)
                                                       : stored.with_sequence_of(working);
            file.patterns.set(i, merged);
            // The file keeps a working copy of its current pattern besides the list. Both must get
            // the merge, since RELOAD reads the working copy for that number and would otherwise
            // bring back the old state.
            if (i == file.current) file.load_pattern(merged);
            const Status written = save_project_file(path, file);
            if (!written) return failed(written.error());
            return [i, label, merged = std::make_shared<Pattern>(std::move(merged))](App& app) {
                // The saved state in memory follows the file only if the same project is still
                // open. The message is shown regardless, as the file has been written.
                if (i < app.saved_patterns.size() && app.finish_on_own_project())
                    app.saved_patterns.set(i, std::move(*merged));
                app.set_status_message_owned(fmt::format("{} saved to the project", label));
            };
        }
        const Pattern stored = i == file.current ? file.working_pattern() : file.patterns[i];
        // The reverse of saving: the working pattern is the base and only the chosen part comes
        // from the file.
        Pattern reloaded = action.part == PART_WHOLE ? stored
                           : action.part == PART_KIT ? working.with_kit_of(stored)
                                                     : working.with_sequence_of(stored);
        return [label, reloaded = std::make_shared<Pattern>(std::move(reloaded))](App& app) {
            if (!app.finish_on_own_project()) return;  // another project opened meanwhile
            app.project.load_pattern(std::move(*reloaded));
            app.dirty = true;
            app.set_status_message_owned(fmt::format("{} reloaded from the project", label));
        };
    };
    // The menu goes back once the work is taken over, after its message.
    const auto then_back = [](App::FileFinish done) -> App::FileFinish {
        // The inner finish may be empty, so it is tested before the call; going back happens
        // either way.
        return [done = std::move(done)](App& app) {
            if (done) done(app);
            go_back(app);
        };
    };
    // Success and failure are both wrapped, so the menu closes one level whichever way the work
    // ends.
    app.start_file_work([work = std::move(work), then_back]() -> App::FileFinish { return then_back(work()); },
                        [failed, then_back](const std::string& error) { return then_back(failed(error)); });
}

}  // namespace

// ---------------------------------------------------------------- helpers of the menu

namespace settings_detail {

// Leaves one menu level, and the settings altogether when none remains. Calling it with an empty
// path is harmless and also ends on the main screen.
void go_back(App& app) {
    std::vector<MenuPos>& path = app.settings_menu.path;
    if (!path.empty()) path.pop_back();
    if (path.empty()) app.screen = Screen::Main;
}

// Works in two stages: the outer function only joins prefix and error, so the work may call it on
// its own thread; the finish it returns touches the App.
App::FileFailure told_and_listed(std::string prefix) {
    return [prefix = std::move(prefix)](const std::string& error) -> App::FileFinish {
        return [message = prefix + error](App& app) {
            app.set_status_message_owned(message);
            refresh_slots(app);
        };
    };
}

// A project without a file, or with one that is no slot file, matches no slot.
bool is_open_project_slot(const App& app, std::size_t slot) {
    return app.project_path && project_slot_of_path(*app.project_path) == slot;
}


// Handles YES on the project, song and pattern menus. A row that matches nothing is ignored or
// clamped, depending on the menu.
void project_menu_action(App& app, const MenuPos& pos, std::uint64_t row) {
    SettingsMenu& m = app.settings_menu;
    switch (pos.id) {
    case menu_id::PROJECT:
        // The row becomes the list's sub, which tells loading, saving as and managing apart; rows
        // above 2 count as 2.
        app.enter_settings_menu(MenuPos{menu_id::SLOT_LIST, static_cast<std::uint8_t>(std::min<std::uint64_t>(row, 2)), 0, 0});
        return;
    case menu_id::SLOT_LIST:
        if (pos.sub == SLOT_LIST_LOAD) {
            // The LOAD list holds only used slots, so the row must be translated. In the other two
            // lists the row is the slot number itself.
            if (const auto s = nth_used_slot(m.slots, row)) {
                app.ask_confirm_owned(fmt::format("LOAD PROJECT {:03}? UNSAVED CHANGES ARE LOST", *s + 1),
                                      confirm_action::LoadProject{*s});
            } else {
                app.ask_confirm("CREATE A NEW PROJECT? UNSAVED CHANGES ARE LOST", confirm_action::LoadProject{});
            }
        } else if (row < PROJECT_SLOT_COUNT) {
            if (pos.sub == SLOT_LIST_SAVE_AS) {
                if (slot_protected(app, row)) {
                    app.set_status_message(SLOT_PROTECTED);
                } else {
                    open_naming(app, app.project.name.empty() ? UNTITLED : std::string_view(app.project.name),
                                SettingKind::ProjectName, row);
                }
            } else {
                app.enter_settings_menu(MenuPos{menu_id::SLOT_OPERATIONS, 0, row, 0});
            }
        }
        return;
    case menu_id::SLOT_OPERATIONS: {
        const std::size_t s = pos.arg;
        if (s >= PROJECT_SLOT_COUNT) return;
        const bool used = s < m.slots.size() && m.slots[s].name.has_value();
        // The operations are built anew at each press from the slot's present state, and the row
        // indexes that list; the text found there selects the branch.
        const std::vector<std::string_view> ops = project_slot_operations(used, is_open_project_slot(app, s));
        if (row < ops.size()) slot_operation(app, s, ops[row]);
        return;
    }
    case menu_id::SONG: {
        Song* song = app.project.selected_song();
        if (!song) return;
        if (row == 0) {
            open_naming(app, song->name, SettingKind::SongName, app.project.song);
        } else if (row == 1) {
            app.ask_confirm_owned(fmt::format("CLEAR SONG {}?", app.project.song + 1), confirm_action::ClearSong{});
        } else if (row == 2) {
            // Songs are loaded from the project's own file, so there must be one.
            if (!app.project_path) app.set_status_message("Save the project first (SAVE PROJECT AS)");
            else app.enter_settings_menu(MenuPos{menu_id::LOAD_SONG, 0, 0, 0});
        } else if (row == 3) {
            app.save_song_to_project();
        }
        return;
    }
    case menu_id::LOAD_SONG:
        if (row < m.file_songs.size())
            app.ask_confirm_owned(fmt::format("LOAD SONG {} INTO THE ACTIVE SONG?", row + 1),
                                  confirm_action::LoadSong{row});
        return;
    case menu_id::PATTERN:
        // Row 0 names the pattern; rows 1 to 3 become operations 0 to 2, so row 2 opens the parts
        // for SAVE.
        if (row == 0) open_naming(app, app.project.pname, SettingKind::PatternName, app.project.current);
        else if (row <= 3) app.enter_settings_menu(MenuPos{menu_id::PATTERN_PARTS, static_cast<std::uint8_t>(row - 1), 0, 0});
        return;
    case menu_id::PATTERN_PARTS: {
        const std::uint8_t operation = std::min<std::uint8_t>(pos.sub, 2);
        // CLEAR works in memory and is the one operation allowed without a project file.
        if (operation != OPERATION_CLEAR && !app.project_path) {
            app.set_status_message("You must save the project at least once first (manual 14.3.3)");
            return;
        }
        const auto part = static_cast<std::uint8_t>(std::min<std::uint64_t>(row, 2));
        app.ask_confirm_owned(fmt::format("{} {}?", OPERATION_TITLES[operation], PART_LABELS[part]),
                              confirm_action::PatternPart{operation, part});
        return;
    }
    default:
        return;
    }
}

}  // namespace settings_detail

// ---------------------------------------------------------------- App

void App::settings_action(const MenuPos& pos, std::uint64_t row) {
    // The position in the table is the row on screen, so reordering menu rows means reordering
    // this table too.
    static constexpr std::array<std::uint8_t, 8> ROOT_TARGETS{
        menu_id::PROJECT, menu_id::SONG, menu_id::PATTERN, menu_id::MIDI,
        menu_id::SYSEX, menu_id::AUDIO_ROUTING, menu_id::PERSONALIZE, menu_id::SYSTEM};
    static constexpr std::array<std::uint8_t, 3> MIDI_TARGETS{menu_id::SYNC, menu_id::PORTS, menu_id::CHANNELS};
    if (pos.id == menu_id::ROOT) {
        if (row < ROOT_TARGETS.size()) enter_settings_menu(MenuPos{ROOT_TARGETS[row], 0, 0, 0});
    } else if (pos.id == menu_id::MIDI) {
        if (row < MIDI_TARGETS.size()) enter_settings_menu(MenuPos{MIDI_TARGETS[row], 0, 0, 0});
    } else if (pos.id <= menu_id::PATTERN_PARTS) {
        // The split relies on the numeric order of the menu ids: those up to PATTERN_PARTS go
        // here, higher ones to device_menu_action. ROOT and MIDI are taken out before.
        project_menu_action(*this, pos, row);
    } else {
        device_menu_action(*this, pos, row);
    }
}

// Carries out what a confirmation held, chosen by its type at compile time. An action type without
// a branch here does nothing.
void App::run_confirmed_action(const ConfirmAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, confirm_action::LoadProject>) {
                // No slot means the question was about creating a new project.
                if (a.slot) install_slot_project(*this, *a.slot);
                else install_new_project(*this);
            } else if constexpr (std::is_same_v<A, confirm_action::SaveToSlot>) {
                // A slot that lists as free may hold a file that does not read.
                save_project_to_slot(a.slot, true);
            } else if constexpr (std::is_same_v<A, confirm_action::ClearSlot> ||
                                 std::is_same_v<A, confirm_action::InitSlot>) {
                write_clean_slot(*this, a.slot);
            } else if constexpr (std::is_same_v<A, confirm_action::DeleteSlot>) {
                delete_slot(*this, a.slot);
            } else if constexpr (std::is_same_v<A, confirm_action::PurgeAll>) {
                purge_all(*this);
            } else if constexpr (std::is_same_v<A, confirm_action::PatternPart>) {
                pattern_part(*this, a);
            } else if constexpr (std::is_same_v<A, confirm_action::ClearSong>) {
                if (Song* song = project.selected_song()) {
                    // Only the rows go; the song keeps its name.
                    song->rows.clear();
                    dirty = true;
                    queue_next_song_row();
                    set_status_message_owned(fmt::format("Song {} cleared", project.song + 1));
                }
            } else if constexpr (std::is_same_v<A, confirm_action::LoadSong>) {
                Song* song = project.selected_song();
                // The index is checked again, since the question was asked earlier and the list is
                // read only now.
                if (!song || a.index >= settings_menu.file_songs.size()) return;
                *song = settings_menu.file_songs[a.index];
                dirty = true;
                queue_next_song_row();
                set_status_message_owned(
                    fmt::format("Song {} loaded into song {}", a.index + 1, project.song + 1));
                go_back(*this);
            } else if constexpr (std::is_same_v<A, confirm_action::FormatDrive>) {
                run_format(*this);
            }
        },
        action);
}

}  // namespace quill
