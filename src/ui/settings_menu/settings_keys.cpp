// The SETTINGS screen's keys and knob: opening and closing the menu, walking the
// path, moving the cursor, changing values and answering confirmations.
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "audio/audio_devices.hpp"
#include "audio/midi/midi_ports.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/setting_table.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "util/out_of_memory.hpp"

namespace quill {

namespace {

using settings_detail::go_back;

// Turns panel keys and the knob into moves through a stack of menu positions, settings_menu.path,
// whose last entry is the open menu and holds its cursor. settings_key offers each key first to a
// running SysEx reception, then to an open confirmation, then to the menu on top.
// enter_settings_menu gathers what a menu shows before it pushes the menu; for slot lists and LOAD
// SONG the push can come in a later frame, so callers cannot count on the path having grown on
// return. Value steps are saved at once, and cursor moves end in settings_row_hint.
constexpr std::uint64_t FAST_STEP = 5;

// Any key but Left counts as +1, so call it only once the key is known to be Left or Right.
int direction_of(PanelKind key) { return key == PanelKind::Left ? -1 : 1; }

}  // namespace

void App::open_settings() {
    // The path is replaced, not extended, and an old confirmation is dropped, so a question left
    // open when the menu was closed cannot be answered by the next YES.
    settings_menu.path = {MenuPos{menu_id::ROOT, 0, 0, 0}};
    settings_menu.confirm.reset();
    screen = Screen::Settings;
}

void App::open_save_project_as() {
    // Puts PROJECT under the slot list so that going back from the list lands there, with the
    // cursor on row 1. Expects the path to hold the root already, as open_settings leaves it.
    settings_menu.path.push_back(MenuPos{menu_id::PROJECT, 0, 0, 1});
    enter_settings_menu(MenuPos{menu_id::SLOT_LIST, SLOT_LIST_SAVE_AS, 0, 0});
}

void App::settings_panel_key(bool func_held) {
    if (screen == Screen::Naming) return;  // a random name: name entry's
    if (!func_held) {
        if (screen == Screen::Settings) {
            settings_menu.path.clear();
            screen = Screen::Main;
        } else {
            open_settings();
        }
        return;
    }
    // Without a file there is nothing to save to, so the key leads to the SAVE AS list instead.
    // open_settings must come first, as it resets the path that open_save_project_as extends.
    if (!project_path) {
        open_settings();
        open_save_project_as();
        constexpr std::string_view NO_SLOT_YET = "The project has no slot yet: pick one (SAVE PROJECT AS)";
        // If the slot list is still waiting for its summaries, the message is stored with that
        // wait; otherwise the list is open already and the message is set now.
        if (slot_list_wait && slot_list_wait->enter) slot_list_wait->message = std::string(NO_SLOT_YET);
        else set_status_message(NO_SLOT_YET);
        return;
    }
    // Protection holds for any file, slot or not.
    if (project.protected_) {
        set_status_message("The project is write protected (MANAGE PROJECTS > TOGGLE)");
        return;
    }
    // A path that belongs to a project slot is saved through the slot; any other file takes the
    // plain save.
    if (const std::optional<std::size_t> slot = project_slot_of_path(*project_path)) {
        save_project_to_slot(*slot);
    } else {
        save_project(false);
    }
}

void App::settings_key(PanelKind key, bool func_held) {
    SettingsMenu& m = settings_menu;
    // Comes before the confirmation and the menus: this NO only ends the reception and does not
    // also go back a level.
    if (key == PanelKind::No && sysex_listen) {
        sysex_listen.reset();
        set_status_message("SYSEX RECEIVE: stopped");
        return;
    }
    if (m.confirm) {
        if (key == PanelKind::Yes) {
            // The action is moved out because reset destroys the object that holds it. The reset
            // comes before the call so that an action which asks a further question does not have
            // that question wiped.
            const ConfirmAction action = std::move(m.confirm->action);
            m.confirm.reset();
            run_confirmed_action(action);
        } else if (key == PanelKind::No) {
            m.confirm.reset();
        }
        // While a question is open, keys other than YES and NO are swallowed and the menu below
        // stays as it is.
        return;
    }
    if (m.path.empty()) {
        screen = Screen::Main;
        return;
    }

    // A copy, since entering or leaving a menu changes the vector and would leave a reference
    // dangling. Changes to the open menu therefore have to go through m.path.back().
    const MenuPos top = m.path.back();
    const bool left_right = key == PanelKind::Left || key == PanelKind::Right;
    const auto value_change = [&] {
        const auto rows = settings_menu_rows(top);
        // Menus without value rows end here, before the save, so LEFT and RIGHT on them do not
        // write the settings.
        if (!rows || top.cursor >= rows->size()) return;
        const SettingRow row = (*rows)[top.cursor];
        change_setting(m, row.id, row.param, direction_of(key));
        save_settings();
    };

    if (top.id == menu_id::TO_MAIN || top.id == menu_id::TO_SEND_FX) {
        // These two pages have no rows: settings_row_count gives 0 for them, and UP and DOWN both
        // flip arg between sub-pages 0 and 1 instead of moving a cursor.
        if (key == PanelKind::Yes) settings_action(top, top.cursor);
        else if (key == PanelKind::No) go_back(*this);
        else if (key == PanelKind::Up || key == PanelKind::Down) m.path.back().arg = top.arg == 0 ? 1 : 0;
        else if (left_right) value_change();
        return;
    }

    if (left_right) {
        if (top.id == menu_id::SYSEX_SEND || top.id == menu_id::SYSEX_RECEIVE) {
            // RIGHT moves the focus to the list, LEFT back to the choice of kind; UP and DOWN
            // below act on whichever has it.
            m.sysex_focus = key == PanelKind::Right;
        } else if (top.id == menu_id::SLOT_OPERATIONS && key == PanelKind::Left) {
            go_back(*this);
        } else if (top.id == menu_id::SLOT_LIST && top.sub == SLOT_LIST_MANAGE && key == PanelKind::Right) {
            // The cursor becomes the slot number in arg, so a row past the last slot must not open
            // the operations menu.
            if (top.cursor < PROJECT_SLOT_COUNT) enter_settings_menu(MenuPos{menu_id::SLOT_OPERATIONS, 0, top.cursor, 0});
        } else if (top.id == menu_id::AUDIO_ROUTING && top.cursor >= 2) {
            // Routing rows start at row 2: cursor 3 gives index 1, which is id 26 (USB OUT). The
            // test for at least 2 above keeps the unsigned subtraction from wrapping.
            if (top.cursor - 2 < ROUTING_IDS.size()) change_routing(ROUTING_IDS[top.cursor - 2], direction_of(key));
        } else if (top.id == menu_id::FORMAT) {
            if (top.cursor < m.format_choice.size()) m.format_choice[top.cursor] = !m.format_choice[top.cursor];
        } else {
            value_change();
        }
        return;
    }

    if (key == PanelKind::Up || key == PanelKind::Down) {
        if ((top.id == menu_id::SYSEX_SEND || top.id == menu_id::SYSEX_RECEIVE) && !m.sysex_focus) {
            m.sysex_kind = key == PanelKind::Up ? 0 : 1;
            // The two kinds have lists of different lengths, so a cursor kept from one could lie
            // past the end of the other.
            m.path.back().cursor = 0;
            return;
        }
        const std::uint64_t n = settings_row_count(top);
        const std::uint64_t step = func_held ? FAST_STEP : 1;
        std::uint64_t& cursor = m.path.back().cursor;
        // The cursor is unsigned, so it is compared before subtracting: from row 3 a step of 5
        // goes to 0 rather than to a huge number. DOWN stops at the last row, and at 0 in a menu
        // without rows.
        if (key == PanelKind::Up) cursor = cursor > step ? cursor - step : 0;
        else cursor = std::min(cursor + step, n > 0 ? n - 1 : 0);
        settings_row_hint();
        return;
    }

    if (key == PanelKind::Yes) settings_action(top, top.cursor);
    else if (key == PanelKind::No) go_back(*this);
}

void App::settings_knob(std::int32_t delta) {
    SettingsMenu& m = settings_menu;
    if (m.confirm || m.path.empty()) return;
    const std::uint64_t n = settings_row_count(m.path.back());
    if (n == 0) return;
    std::uint64_t& cursor = m.path.back().cursor;
    // The cursor is first limited to n, so one left past the end of a shortened list responds at
    // once: 40 in a list of 10 counts as 10, and a turn of -1 lands on row 9. The sum is signed so
    // that a turn below 0 can be clamped.
    const std::int64_t moved = static_cast<std::int64_t>(std::min<std::uint64_t>(cursor, n)) + delta;
    cursor = static_cast<std::uint64_t>(std::clamp<std::int64_t>(moved, 0, static_cast<std::int64_t>(n - 1)));
    settings_row_hint();
}

// The SysEx pages are counted from the chosen kind; menus in the default case are built in full
// just to count their rows, so this is not a cheap call there.
std::uint64_t App::settings_row_count(const MenuPos& pos) const {
    const std::uint64_t kind = settings_menu.sysex_kind;
    switch (pos.id) {
    case menu_id::SYSEX_SEND: return kind == 0 ? 1 : PATTERN_COUNT;
    case menu_id::SYSEX_RECEIVE: return kind == 0 ? PATTERN_COUNT : 1 + LIBRARY_BANK_COUNT;
    case menu_id::TO_MAIN:
    case menu_id::TO_SEND_FX:
    case menu_id::STORAGE: return 0;
    default: return build_settings_menu(pos).rows.size();
    }
}

void App::enter_settings_menu(MenuPos pos) {
    SettingsMenu& m = settings_menu;
    switch (pos.id) {
    case menu_id::SLOT_LIST:
    case menu_id::STORAGE:
    case menu_id::SYSEX_RECEIVE: {
        SlotListWait wait;
        wait.enter = pos;
        const auto summaries = slot_summaries_or_wait(std::move(wait));
        if (!summaries) return;  // it opens in the frame that takes the summaries over
        settings_detail::take_slot_summaries(*this, pos, *summaries);
        break;
    }
    case menu_id::LOAD_SONG: {
        m.file_songs.clear();
        // Without a project file the menu opens at once with an empty list.
        if (!project_path) break;
        // The menu opens in the frame that takes the songs over, on the menu
        // it was asked on. A file that is gone or does not read opens it
        // empty; one that could not be read for want of memory, or work that
        // threw, does so with a message that says why.
        auto open_with = [pos, on = m.path](std::vector<Song> songs, std::optional<std::string> error) -> FileFinish {
            // The closure's captures are const when it runs, so the songs sit behind a shared_ptr:
            // that lets them be moved out below, and a copy of the closure shares them instead of
            // copying the list.
            return [pos, on, songs = std::make_shared<std::vector<Song>>(std::move(songs)), error](App& app) {
                // Set before the checks below, so a failure is reported even if the user has left
                // the menu meanwhile.
                if (error) app.set_status_message_owned("Load failed: " + *error);
                // The path is compared whole, cursor included: if the user moved on while the file
                // was read, the songs are dropped rather than a menu opened over another one.
                if (app.screen != Screen::Settings || app.settings_menu.path != on || !app.finish_on_own_project())
                    return;
                app.settings_menu.file_songs = std::move(*songs);
                MenuPos opened = pos;
                opened.cursor = 0;
                app.settings_menu.path.push_back(opened);
            };
        };
        start_file_work(
            [path = *project_path, open_with]() -> FileFinish {
                Result<Project> file = load_project_file(path);
                if (!file && file.error() == OUT_OF_MEMORY) return open_with({}, file.error());
                if (!file) return open_with({}, std::nullopt);
                return open_with(std::move(file->songs), std::nullopt);
            },
            [open_with](const std::string& error) { return open_with({}, error); });
        // Returns instead of breaking, as the push at the end would open the menu before its songs
        // are there.
        return;
    }
    case menu_id::PORTS:
        // Read on each entry, so ports plugged in since the last visit can be listed. Without a
        // MIDI layer the lists are empty, and LEFT or RIGHT on those rows then gives no name.
        m.midi_in_names = midi_layer ? midi_input_names(*midi_layer) : std::vector<std::string>{};
        m.midi_out_names = midi_layer ? midi_output_names(*midi_layer) : std::vector<std::string>{};
        break;
    case menu_id::AUDIO_ROUTING:
        m.audio_in_names = audio_host ? list_audio_devices(*audio_host, AudioDirection::Input) : std::vector<std::string>{};
        m.audio_out_names = audio_host ? list_audio_devices(*audio_host, AudioDirection::Output) : std::vector<std::string>{};
        m.usb_pairing = UsbPairing{};
        break;
    default:
        break;
    }
    // A menu opened here starts on its first row, whatever cursor the caller passed.
    pos.cursor = 0;
    m.path.push_back(pos);
}

// Acts only on the four rows that hold a device name; other rows return early and leave the status
// message alone.
void App::settings_row_hint() {
    const SettingsMenu& m = settings_menu;
    if (m.path.empty()) return;
    const MenuPos& top = m.path.back();
    std::optional<SettingRow> row;
    if (top.id == menu_id::AUDIO_ROUTING) {
        if (top.cursor >= 2 && top.cursor - 2 < ROUTING_IDS.size()) row = SettingRow{ROUTING_IDS[top.cursor - 2], 0};
    } else if (const auto rows = settings_menu_rows(top); rows && top.cursor < rows->size()) {
        row = (*rows)[top.cursor];
    }
    if (!row) return;
    const Settings& s = m.settings;
    const std::string* name = nullptr;
    switch (row->id) {
    case setting_id::MIDI_IN: name = &s.midi_in; break;
    case setting_id::MIDI_OUT: name = &s.midi_out; break;
    case setting_id::USB_DEV_IN: name = &s.usb_dev_in; break;
    case setting_id::USB_DEV_OUT: name = &s.usb_dev_out; break;
    default: return;
    }
    // The row shows the name in upper case, while this message gives it as stored. With no name
    // stored, no message is set.
    if (!name->empty()) set_status_message_owned(fmt::format("{}: {}", setting_label(row->id, 0), *name));
}

}  // namespace quill
