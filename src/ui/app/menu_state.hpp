// The device menus' state on the App, in its start state: the SETTINGS menu,
// the preset and kit library, the preset tags editor, the samples browser and
// name entry. The menus' own code fills and uses these records.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/preset.hpp"
#include "model/sample_source.hpp"
#include "model/settings.hpp"
#include "model/song.hpp"
#include "ui/menu/menu_row.hpp"
#include "util/newest_job.hpp"

namespace quill {

struct Project;

// ---------------------------------------------------------------- SETTINGS

// One entry of the SETTINGS menu path.
struct MenuPos {
    std::uint8_t id = 0;       // menu id 0..22
    std::uint8_t sub = 0;      // variant of the menu
    std::uint64_t arg = 0;     // slot of the slot operations, sub-page of TO MAIN/TO SEND FX
    std::uint64_t cursor = 0;  // selected row

    bool operator==(const MenuPos&) const = default;
};

// One project slot as the slot list shows it; no name for a slot without a
// readable project file.
struct SlotSummary {
    std::optional<std::string> name;
    bool protected_ = false;

    bool operator==(const SlotSummary&) const = default;
};

// What YES does while a SETTINGS confirmation is pending; the variant's index
// is the tag.
namespace confirm_action {
struct LoadProject { std::optional<std::size_t> slot; bool operator==(const LoadProject&) const = default; };
struct SaveToSlot { std::size_t slot = 0; bool operator==(const SaveToSlot&) const = default; };
struct ClearSlot { std::size_t slot = 0; bool operator==(const ClearSlot&) const = default; };
struct DeleteSlot { std::size_t slot = 0; bool operator==(const DeleteSlot&) const = default; };
struct InitSlot { std::size_t slot = 0; bool operator==(const InitSlot&) const = default; };
struct PurgeAll { bool operator==(const PurgeAll&) const = default; };
struct PatternPart {
    std::uint8_t operation = 0;  // 0 CLEAR, 1 SAVE, 2 RELOAD
    std::uint8_t part = 0;       // 0 WHOLE PATTERN, 1 KIT DATA, 2 SEQUENCE DATA
    bool operator==(const PatternPart&) const = default;
};
struct ClearSong { bool operator==(const ClearSong&) const = default; };
struct LoadSong { std::size_t index = 0; bool operator==(const LoadSong&) const = default; };
struct FormatDrive { bool operator==(const FormatDrive&) const = default; };
}  // namespace confirm_action

using ConfirmAction =
    std::variant<confirm_action::LoadProject, confirm_action::SaveToSlot, confirm_action::ClearSlot,
                 confirm_action::DeleteSlot, confirm_action::InitSlot, confirm_action::PurgeAll,
                 confirm_action::PatternPart, confirm_action::ClearSong, confirm_action::LoadSong,
                 confirm_action::FormatDrive>;

struct SettingsConfirm {
    std::string prompt;
    ConfirmAction action;
};

struct UsbPairing {
    bool active = false;
    std::uint8_t track = 0;
};

struct SettingsMenu {
    std::vector<MenuPos> path;           // empty: the menu is closed
    std::vector<SlotSummary> slots;      // the 128 project slots, when listed
    std::vector<Song> file_songs;        // songs of the project's file, for LOAD SONG
    Settings settings;                   // the device settings every page edits
    std::vector<std::string> midi_in_names;
    std::vector<std::string> midi_out_names;
    std::vector<std::string> audio_in_names;
    std::vector<std::string> audio_out_names;
    std::optional<SettingsConfirm> confirm;
    std::uint64_t sysex_kind = 0;
    bool sysex_focus = false;
    std::array<bool, 2> format_choice{};  // PROJ+PST+KIT, SAMPLES
    UsbPairing usb_pairing;

    // The menu closed, with the settings of settings.json (the defaults when
    // it is missing or unreadable).
    // Thread: UI (reads settings.json)
    static SettingsMenu create();
};

// The figures of the STORAGE page (and the SYSEX RECEIVE bank counts) that
// need the disk. They are gathered when such a page opens, before it is first
// drawn, and then off the user-interface thread at most once a second while it
// shows; the screen reads the last figures.
struct StorageFigures {
    std::uint64_t projects = 0;                 // project slots whose file reads
    std::uint64_t presets = 0;                  // preset slot files found
    std::uint64_t kits = 0;                     // entries of the kits folder
    std::uint64_t drive_bytes = 0;              // all files below the +Rivur root
    std::vector<std::string> receive_banks;     // "ANYWHERE", "BANK A (n)" ...
};

struct StorageCache {
    std::shared_ptr<const StorageFigures> figures;  // none before the first gathering ends
    std::optional<std::chrono::steady_clock::time_point> started;  // the last gathering began
    // The gathering beside the interface: figures taken in the frame meanwhile
    // supersede it.
    NewestJob<StorageFigures> gathering;
};

// What a SETTINGS menu shows: its title and its rows (none for the pages the
// screen draws from the state: SYSEX SEND and RECEIVE, TO MAIN, TO SEND FX,
// STORAGE).
struct SettingsPage {
    std::string title;
    std::vector<MenuRow> rows;

    bool operator==(const SettingsPage&) const = default;
};

// ---------------------------------------------------------------- Library

enum class LibraryKind : std::uint8_t { Presets = 0, Pool = 1, Kits = 2 };
enum class LibraryMode : std::uint8_t { Load = 0, Save = 1, Manage = 2 };
enum class LibraryPopup : std::uint8_t {
    List = 0, Sorting = 1, Operations = 2, SelectBank = 3, Filter = 4, CopyToBank = 5,
    ConfirmOverwrite = 6,
};

// The items of the SORTING pop-up.
enum class SortingItem : std::uint8_t {
    AddToPool = 0, SelectBank = 1, Sort = 2, Filter = 3, Search = 4, ShowAllSlots = 5,
};

// The actions of the OPERATIONS pop-up.
enum class LibraryOperation : std::uint8_t {
    LoadTo = 0, CopyToBank = 1, SaveToHere = 2, LoadToEmpty = 3, Rename = 4, EditTags = 5,
    Delete = 6, SelectAll = 7, SelectUnused = 8, DeselectAll = 9, Toggle = 10, SendSysex = 11,
};

struct LibraryRow {
    std::string tags_text;
    std::optional<std::string> name;  // none: an empty slot
    std::uint64_t slot = 0;
    bool protected_ = false;

    bool operator==(const LibraryRow&) const = default;
};

struct LibraryState {
    std::optional<std::uint8_t> bank_filter;
    LibraryPopup popup = LibraryPopup::List;
    std::uint64_t popup_cursor = 0;
    std::vector<LibraryRow> rows;
    std::vector<std::uint64_t> selection;
    std::vector<std::string> tag_filter;
    std::string search;
    std::vector<std::pair<std::uint64_t, Preset>> preset_entries;
    std::vector<std::pair<std::uint64_t, Kit>> kit_entries;
    std::optional<std::string> preview_path;
    SharedSample preview_sample;
    std::uint64_t cursor = 0;
    bool sort_by_name = false;
    bool show_all_slots = false;
    bool back_to_main = false;
    LibraryKind kind = LibraryKind::Presets;
    LibraryMode mode = LibraryMode::Load;
};

// The PRESET TAGS editor.
struct TagEditState {
    std::vector<std::string> tags;
    std::vector<std::uint64_t> slots;       // EDIT TAGS; empty for a PRESET SAVE
    std::uint64_t save_slot = 0;
    std::optional<std::string> save_name;   // a PRESET SAVE in progress
    std::uint64_t tag_cursor = 0;           // 0..15 a tag, 16 <SAVE>
};

// ---------------------------------------------------------------- Samples browser

enum class SamplesView : std::uint8_t { Menu = 0, Drive = 1, Ram = 2 };

// Names in the listing are shown as text (bytes that are not UTF-8 read as
// U+FFFD); what finds the entry on disk is kept beside it as the file system
// has it, byte for byte.
namespace sample_row {
struct Folder {
    std::string name;
    bool protected_ = false;
    std::string native;  // the folder's own name on disk
    bool operator==(const Folder&) const = default;
};
struct File {
    std::string name;  // the file name before its last '.'
    std::string path;  // the file's path on disk, or a "factory:" reference inside FACTORY
    bool operator==(const File&) const = default;
};
}  // namespace sample_row

using SampleRow = std::variant<sample_row::Folder, sample_row::File>;

// The actions of the SAMPLE ACTION pop-up; the value is the action's code.
enum class SampleAction : std::uint8_t {
    LoadToProject = 0, LoadToTrack = 1, SelectAll = 2, SelectUnused = 3, DeselectAll = 4,
    MoveSelected = 5, MoveHere = 6, Rename = 7, Delete = 8, CreateFolder = 9, Replace = 10,
    Unload = 11, AutoPreview = 12, UploadHere = 13,
};

struct SamplesConfirm {
    enum class Kind : std::uint8_t { Delete = 0, Unload = 1, None = 2 };
    Kind kind = Kind::None;
    std::uint64_t count = 0;

    bool operator==(const SamplesConfirm&) const = default;
};

struct SamplesBrowser {
    bool popup_open = false;
    std::uint64_t popup_cursor = 0;
    std::optional<std::uint8_t> dest_bank;     // none: any bank
    std::optional<std::uint64_t> replace_slot;
    SamplesConfirm confirm;
    std::vector<std::string> folder;           // below the +Rivur root
    std::vector<SampleRow> rows;
    std::vector<std::string> move_list;
    std::optional<std::filesystem::path> upload_folder;  // UPLOAD HERE armed
    std::uint64_t menu_cursor = 0;
    std::uint64_t list_cursor = 0;
    std::uint64_t ram_cursor = 0;
    std::set<std::string> drive_selection;
    std::set<std::uint64_t> ram_selection;
    bool quick_assign = false;
    bool bank_select = false;
    bool auto_preview = false;
    SamplesView view = SamplesView::Menu;

    // Back to the plain list after NO was held: the pop-up closed, the bank
    // choice off, no REPLACE slot, the top menu shown.
    void reset_to_menu() noexcept;

    // Rebuilds `rows` for the open folder.
    // Thread: UI (lists a folder)
    void refresh();

    // The open folder: the +Rivur root joined with every name of `folder`.
    std::filesystem::path current_folder() const;
    // Whether the open folder is FACTORY or lies inside it.
    bool inside_factory() const noexcept;
    // The actions the SAMPLE ACTION pop-up offers now, in the order shown.
    std::vector<SampleAction> action_rows(const Project& project) const;
};

// ---------------------------------------------------------------- Name entry

inline constexpr std::size_t NAME_LIMIT = 15;

struct NameBuffer {
    std::vector<char32_t> chars;  // at most NAME_LIMIT
    std::uint64_t cursor = 0;
    std::uint64_t grid_row = 0;
    std::uint64_t grid_col = 0;
    bool grid_picked = false;
};

// The typed name: the characters with white space removed at both ends.
std::string naming_text(const NameBuffer& buffer);

enum class SettingKind : std::uint8_t {
    TrackName = 0, PatternName = 1, SongName = 2, ProjectName = 3, ProjectSlotName = 4,
};

namespace name_target {
struct SampleName { bool operator==(const SampleName&) const = default; };
struct KitSave { std::uint64_t slot = 0; bool operator==(const KitSave&) const = default; };
struct PresetSave { std::uint64_t slot = 0; bool operator==(const PresetSave&) const = default; };
struct RenameSlot { std::uint64_t slot = 0; bool operator==(const RenameSlot&) const = default; };
struct Search { bool operator==(const Search&) const = default; };
struct RenameFile { std::string path; bool operator==(const RenameFile&) const = default; };
struct NewFolder { bool operator==(const NewFolder&) const = default; };
struct Setting {
    SettingKind kind = SettingKind::TrackName;
    std::uint64_t index = 0;
    bool operator==(const Setting&) const = default;
};
}  // namespace name_target

using NameTarget =
    std::variant<name_target::SampleName, name_target::KitSave, name_target::PresetSave,
                 name_target::RenameSlot, name_target::Search, name_target::RenameFile,
                 name_target::NewFolder, name_target::Setting>;

}  // namespace quill
