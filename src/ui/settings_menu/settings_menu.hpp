// The SETTINGS menu beside the App's own handlers (declared in app.hpp): the
// value texts and steps of the 41 settings, the row builders of the menus, the
// project-slot helpers and the erasing of the +Rivur by FORMAT.
//
// Menu ids: 0 SETTINGS, 1 PROJECT, 2 slot list (sub 0 LOAD, 1 SAVE AS, 2
// MANAGE), 3 slot operations (arg = slot), 4 SONG, 5 LOAD SONG, 6 PATTERN, 7
// pattern parts (sub 0 CLEAR, 1 SAVE, 2 RELOAD), 8 MIDI, 9 SYNC, 10 PORTS, 11
// CHANNELS, 12 SYSEX, 13 SYSEX SEND, 14 SYSEX RECEIVE, 15 AUDIO ROUTING, 16 TO
// MAIN, 17 TO SEND FX (arg = sub-page), 18 PERSONALIZE, 19 SYSTEM, 20 USB
// CONFIG, 21 FORMAT, 22 STORAGE.
// Thread: UI
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "model/project_files.hpp"
#include "ui/app/menu_state.hpp"
#include "ui/menu/menu_row.hpp"
#include "ui/menu/text_list.hpp"
#include "util/result.hpp"

namespace quill {

namespace menu_id {
inline constexpr std::uint8_t ROOT = 0;
inline constexpr std::uint8_t PROJECT = 1;
inline constexpr std::uint8_t SLOT_LIST = 2;
inline constexpr std::uint8_t SLOT_OPERATIONS = 3;
inline constexpr std::uint8_t SONG = 4;
inline constexpr std::uint8_t LOAD_SONG = 5;
inline constexpr std::uint8_t PATTERN = 6;
inline constexpr std::uint8_t PATTERN_PARTS = 7;
inline constexpr std::uint8_t MIDI = 8;
inline constexpr std::uint8_t SYNC = 9;
inline constexpr std::uint8_t PORTS = 10;
inline constexpr std::uint8_t CHANNELS = 11;
inline constexpr std::uint8_t SYSEX = 12;
inline constexpr std::uint8_t SYSEX_SEND = 13;
inline constexpr std::uint8_t SYSEX_RECEIVE = 14;
inline constexpr std::uint8_t AUDIO_ROUTING = 15;
inline constexpr std::uint8_t TO_MAIN = 16;
inline constexpr std::uint8_t TO_SEND_FX = 17;
inline constexpr std::uint8_t PERSONALIZE = 18;
inline constexpr std::uint8_t SYSTEM = 19;
inline constexpr std::uint8_t USB_CONFIG = 20;
inline constexpr std::uint8_t FORMAT = 21;
inline constexpr std::uint8_t STORAGE = 22;
}  // namespace menu_id

// Variants of the slot list (menu 2).
inline constexpr std::uint8_t SLOT_LIST_LOAD = 0;
inline constexpr std::uint8_t SLOT_LIST_SAVE_AS = 1;
inline constexpr std::uint8_t SLOT_LIST_MANAGE = 2;

// The setting ids of AUDIO ROUTING rows 2..8.
inline constexpr std::array<std::uint8_t, 7> ROUTING_IDS{25, 26, 27, 28, 29, 30, 31};

// ---------------------------------------------------------------- settings

// One row of a value page.
struct SettingRow {
    std::uint8_t id = 0;
    std::uint8_t param = 0;  // the track of TRACK {} CHANNEL, else 0

    bool operator==(const SettingRow&) const = default;
};

// The rows of the value pages 9 SYNC, 10 PORTS, 11 CHANNELS and 18
// PERSONALIZE; nothing for any other menu.
std::optional<std::span<const SettingRow>> settings_menu_rows(const MenuPos& pos);

// The row label ("TRACK 16 CHANNEL" for id 20 with parameter 15).
std::string setting_label(std::uint8_t id, std::uint8_t param);

// The value as the row shows it: a check box or a text.
MenuValue setting_value(const SettingsMenu& menu, std::uint8_t id, std::uint8_t param);

// Steps the setting by direction -1 (LEFT) or +1 (RIGHT); saves nothing. Ids
// and parameters outside the table change nothing.
void change_setting(SettingsMenu& menu, std::uint8_t id, std::uint8_t param, int direction);

// The name after `stored` in `names` (direction +1) or before it (-1), with
// "no name" (empty) before the first; a stored name not in the list counts as
// no name. An empty list always gives the empty name.
std::string cycle_device_name(std::span<const std::string> names, std::string_view stored, int direction);

// The decimal digits of n, or `word` for 0.
std::string number_label(std::uint8_t n, std::string_view word);

// ---------------------------------------------------------------- row builders

// Appends one row per label, with no group and no tail.
void menu_rows_from_labels(TextList labels, std::vector<MenuRow>& rows);

// One check-box row per position both lists have.
std::vector<MenuRow> menu_rows_with_checks(TextList labels, std::span<const bool> flags);

// The project slot list (menu 2) of `slots` in variant `sub`: ">" marks the
// open project's slot (`open_slot`), "*" a protected one; LOAD shows only
// used slots and ends with CREATE NEW.
std::vector<MenuRow> slot_list_rows(std::span<const SlotSummary> slots, std::uint8_t sub,
                                    std::optional<std::size_t> open_slot);

// "S04 CHORUS", or "SONG 4" for a song without a name.
std::vector<MenuRow> file_song_rows(std::span<const Song> songs);

// TUNNELCAST, USB MIDI, USB AUDIO/MIDI, the row of `usb_config` ticked.
std::vector<MenuRow> usb_config_rows(std::uint8_t usb_config);

// The 128 patterns as the SysEx pages list them: "A01 UNTITLED", the name of
// the current pattern taken from the working fields.
std::vector<std::string> sysex_pattern_rows(const Project& project);

// ---------------------------------------------------------------- project slots

// The rows of the slot operations menu for a slot: a used slot has CLEAR,
// DELETE, RENAME, LOAD FROM, SAVE TO, TOGGLE, a free one SAVE TO, INIT NEW;
// PURGE ALL follows when the slot holds the open project.
std::vector<std::string_view> project_slot_operations(bool slot_used, bool open_project_slot);

// Inverts the project's write protection and writes it to the slot file at
// `path`; the new flag, or the writer's error.
// Thread: any (blocking I/O)
Result<bool> toggle_slot_protection(const std::filesystem::path& path, Project project);

// The slot summaries as the slot list keeps them (128 entries), read now.
std::vector<SlotSummary> read_slot_list();
// The same from summaries read.
std::vector<SlotSummary> slot_list_of(const std::vector<std::optional<ProjectSlotSummary>>& summaries);

// Before a save that would write over a slot file which exists but does not
// read (it lists as a free slot), moves that file aside to
// "{file}.unreadable" (or ".unreadable-2", ...), never over anything. Nothing
// to do for a free slot or a readable file. `path`: the slot's file.
// Thread: any (blocking I/O)
Status set_aside_unreadable_slot(const std::filesystem::path& path);


// ---------------------------------------------------------------- the +Rivur

// Removes every entry of the folder (a folder that is not a link with all it
// holds); the folder itself stays. The number of entries removed; 0 for a
// folder that cannot be listed or is a link.
std::size_t wipe_folder(const std::filesystem::path& folder);

// The bytes of all files below the folder, not following links.
std::uint64_t folder_size(const std::filesystem::path& folder);

// What the STORAGE page counts on the disk: readable project slots, preset
// slot files, entries of the kits folder, the +Rivur's size, and the SYSEX
// RECEIVE list of preset banks with their free counts.
// Thread: any (reads the disk)
StorageFigures gather_storage_figures();
// The same with the slots' summaries given (no project file is read).
StorageFigures gather_storage_figures(const std::vector<std::optional<ProjectSlotSummary>>& summaries);

// What FORMAT erases. With PROJ+PST+KIT the projects, presets and kits
// folders are emptied; when the projects folder comes from QUILL_PROJECTS_DIR
// only the project slot files there go. With SAMPLES every other entry of the
// +Rivur root goes (folders are emptied and stay), FACTORY excepted. The
// number of entries removed.
std::size_t format_drive(bool projects_presets_kits, bool samples);

}  // namespace quill
