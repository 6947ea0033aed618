// What every SETTINGS menu shows: its title and rows, built from the App alone.
#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "cli/unicode_text.hpp"
#include "model/labels.hpp"
#include "model/project_slots.hpp"
#include "params/counts.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

namespace {

using namespace std::string_view_literals;

constexpr std::array ROOT_LABELS{"PROJECT"sv, "SONG"sv, "PATTERN"sv, "MIDI CONFIG"sv,
                                 "SYSEX DUMP"sv, "AUDIO ROUTING"sv, "PERSONALIZE"sv, "SYSTEM"sv};
constexpr std::array PROJECT_LABELS{"LOAD PROJECT"sv, "SAVE PROJECT AS"sv, "MANAGE PROJECTS"sv};
// Indexed by the menu position's `sub`, so the order must follow the SLOT_LIST values, up to
// SLOT_LIST_MANAGE.
constexpr std::array SLOT_LIST_TITLES{"LOAD"sv, "SAVE AS"sv, "MANAGE"sv};
constexpr std::array SONG_LABELS{"RENAME"sv, "CLEAR"sv, "LOAD"sv, "SAVE TO PROJ"sv};
constexpr std::array PATTERN_LABELS{"RENAME"sv, "CLEAR"sv, "SAVE TO PROJ"sv, "RELOAD FROM PROJ"sv};
// Also indexed by `sub`; the three pages share the rows of PATTERN_PART_LABELS and differ in title
// alone.
constexpr std::array PATTERN_PART_TITLES{"CLEAR"sv, "SAVE"sv, "RELOAD"sv};
constexpr std::array PATTERN_PART_LABELS{"WHOLE PATTERN"sv, "KIT DATA"sv, "SEQUENCE DATA"sv};
constexpr std::array MIDI_LABELS{"SYNC"sv, "PORT CONFIG"sv, "CHANNELS"sv};
constexpr std::array SYSEX_LABELS{"SYSEX SEND"sv, "SYSEX RECEIVE"sv};
constexpr std::array ROUTING_PAGE_LABELS{"TO MAIN"sv, "TO SEND FX"sv};
constexpr std::array SYSTEM_LABELS{"USB CONFIG"sv, "OS UPGRADE"sv, "FORMAT +RIVUR"sv, "STORAGE"sv};
// A label's position is the `usb_config` value it stands for, so a new order would tick the wrong
// row.
constexpr std::array USB_CONFIG_LABELS{"TUNNELCAST"sv, "USB MIDI"sv, "USB AUDIO/MIDI"sv};
// Paired by position with the `format_choice` flags.
constexpr std::array FORMAT_LABELS{"PROJ+PST+KIT"sv, "SAMPLES"sv};
constexpr std::array SLOT_OPERATIONS_USED{"CLEAR"sv, "DELETE"sv, "RENAME"sv, "LOAD FROM"sv, "SAVE TO"sv, "TOGGLE"sv};
constexpr std::array SLOT_OPERATIONS_FREE{"SAVE TO"sv, "INIT NEW"sv};
constexpr std::string_view PURGE_ALL = "PURGE ALL";

// The labels are copied into the rows, so the list passed in need not outlive the call.
std::vector<MenuRow> rows_of(TextList labels) {
    std::vector<MenuRow> rows;
    rows.reserve(labels.size());
    menu_rows_from_labels(labels, rows);
    return rows;
}

std::vector<MenuRow> rows_with_more(TextList labels) {
    std::vector<MenuRow> rows = rows_of(labels);
    for (MenuRow& row : rows) row.value = MenuValue::more();
    return rows;
}

// Adds after the rows already there, which AUDIO ROUTING uses to put its values below its page
// links.
void append_value_rows(const SettingsMenu& menu, std::span<const SettingRow> settings, std::vector<MenuRow>& rows) {
    for (const SettingRow& r : settings)
        rows.push_back(MenuRow{{}, setting_label(r.id, r.param), setting_value(menu, r.id, r.param)});
}

}  // namespace

// ---------------------------------------------------------------- row builders

void menu_rows_from_labels(TextList labels, std::vector<MenuRow>& rows) {
    for (std::size_t i = 0; i < labels.size(); ++i) rows.push_back(MenuRow{{}, std::string(labels[i]), MenuValue::none()});
}

std::vector<MenuRow> menu_rows_with_checks(TextList labels, std::span<const bool> flags) {
    std::vector<MenuRow> rows;
    // The shorter of the two lists sets the row count, so a label without a flag gets no row.
    const std::size_t n = std::min(labels.size(), flags.size());
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) rows.push_back(MenuRow{{}, std::string(labels[i]), MenuValue::check(flags[i])});
    return rows;
}

// LOAD lists named slots only, so there a row's position is not its slot: with slots 1 and 3
// named, the second row is slot 3. The other lists have one row for every slot.
std::vector<MenuRow> slot_list_rows(std::span<const SlotSummary> slots, std::uint8_t sub,
                                    std::optional<std::size_t> open_slot) {
    const bool load = sub == SLOT_LIST_LOAD;
    std::vector<MenuRow> rows;
    rows.reserve(PROJECT_SLOT_COUNT + 1);
    for (std::size_t i = 0; i < PROJECT_SLOT_COUNT; ++i) {
        // The summaries may be fewer than the slots; a slot past their end reads as unnamed.
        const SlotSummary* slot = i < slots.size() ? &slots[i] : nullptr;
        const bool named = slot && slot->name;
        if (load && !named) continue;
        // Without an open slot the comparison is false for every row. Index 4, open, protected and
        // named "Demo", gives ">005 *DEMO".
        const char marker = open_slot == i ? '>' : ' ';
        std::string label = named ? fmt::format("{}{:03} {}{}", marker, i + 1, slot->protected_ ? "*" : "",
                                                to_upper_unicode(*slot->name))
                                  : fmt::format("{}{:03} ----", marker, i + 1);
        rows.push_back(MenuRow{{}, std::move(label), MenuValue::none()});
    }
    // This row stands for no slot and comes last, so its position is the number of named slots. It
    // is the extra row reserved above.
    if (load) rows.push_back(MenuRow{{}, "CREATE NEW", MenuValue::none()});
    return rows;
}

std::vector<MenuRow> file_song_rows(std::span<const Song> songs) {
    std::vector<MenuRow> rows;
    rows.reserve(songs.size());
    for (std::size_t j = 0; j < songs.size(); ++j) {
        // An unnamed song reads "SONG n" in place of its name.
        const std::string name = to_upper_unicode(song_display_name(songs[j], j));
        // Numbers count from 1 on the screen: index 0 reads "S01".
        rows.push_back(MenuRow{{}, fmt::format("S{:02} {}", j + 1, name), MenuValue::none()});
    }
    return rows;
}

std::vector<MenuRow> usb_config_rows(std::uint8_t usb_config) {
    std::array<bool, USB_CONFIG_LABELS.size()> ticked{};
    // A value beyond the labels ticks no row.
    for (std::size_t i = 0; i < ticked.size(); ++i) ticked[i] = i == usb_config;
    return menu_rows_with_checks(USB_CONFIG_LABELS, ticked);
}

std::vector<std::string> sysex_pattern_rows(const Project& project) {
    std::vector<std::string> rows;
    rows.reserve(PATTERN_COUNT);
    for (std::size_t i = 0; i < PATTERN_COUNT; ++i) {
        const std::string* name = nullptr;
        // The current pattern's name is taken from the working copy, where a rename puts it; its
        // stored entry may still hold the older name.
        if (i == project.current) name = &project.pname;
        else if (i < project.patterns.size()) name = &project.patterns[i].name;
        // With 16 patterns to a bank, index 17 reads B02: 17 / 16 picks the second letter and 17 %
        // 16 + 1 the number. The bound keeps any pattern past the last bank on that bank's letter.
        const char bank = static_cast<char>('A' + std::min<std::size_t>(i / PATTERNS_PER_BANK, PATTERN_BANK_COUNT - 1));
        rows.push_back(fmt::format("{}{:02} {}", bank, i % PATTERNS_PER_BANK + 1,
                                   name && !name->empty() ? to_upper_unicode(*name) : std::string("UNTITLED")));
    }
    return rows;
}

// A used slot and a free one have different lists, so an operation must be known by its text or by
// its position in the right list. The views point at constants and stay valid after the return.
std::vector<std::string_view> project_slot_operations(bool slot_used, bool open_project_slot) {
    std::vector<std::string_view> ops;
    if (slot_used) ops.assign(SLOT_OPERATIONS_USED.begin(), SLOT_OPERATIONS_USED.end());
    else ops.assign(SLOT_OPERATIONS_FREE.begin(), SLOT_OPERATIONS_FREE.end());
    // Added last, so the operations before it keep their positions.
    if (open_project_slot) ops.push_back(PURGE_ALL);
    return ops;
}

// ---------------------------------------------------------------- the menus

SettingsPage App::build_settings_menu(const MenuPos& pos) const {
    const SettingsMenu& m = settings_menu;
    switch (pos.id) {
    case menu_id::ROOT: return {"SETTINGS", rows_of(ROOT_LABELS)};
    case menu_id::PROJECT: return {"PROJECT", rows_of(PROJECT_LABELS)};
    case menu_id::SLOT_LIST: {
        // A project without a path has no slot, and no row gets the marker.
        const std::optional<std::size_t> open = project_path ? project_slot_of_path(*project_path) : std::nullopt;
        // Bounded for the title lookup only; slot_list_rows takes `sub` as it is and merely
        // compares it with SLOT_LIST_LOAD.
        const std::size_t sub = std::min<std::size_t>(pos.sub, SLOT_LIST_MANAGE);
        return {std::string(SLOT_LIST_TITLES[sub]), slot_list_rows(m.slots, pos.sub, open)};
    }
    case menu_id::SLOT_OPERATIONS: {
        // `arg` is the slot's index from 0; one beyond the summaries counts as free.
        const bool used = pos.arg < m.slots.size() && m.slots[pos.arg].name.has_value();
        // A path that is no slot's gives an empty optional, which equals no index.
        const bool open = project_path && project_slot_of_path(*project_path) == pos.arg;
        const std::vector<std::string_view> ops = project_slot_operations(used, open);
        return {"PROJECT", rows_of(ops)};
    }
    case menu_id::SONG: return {"SONG", rows_of(SONG_LABELS)};
    case menu_id::LOAD_SONG: return {"LOAD SONG", file_song_rows(m.file_songs)};
    case menu_id::PATTERN: return {"PATTERN", rows_with_more(PATTERN_LABELS)};
    case menu_id::PATTERN_PARTS: {
        const std::size_t sub = std::min<std::size_t>(pos.sub, PATTERN_PART_TITLES.size() - 1);
        return {std::string(PATTERN_PART_TITLES[sub]), rows_of(PATTERN_PART_LABELS)};
    }
    case menu_id::MIDI: return {"MIDI", rows_of(MIDI_LABELS)};
    case menu_id::SYNC:
    case menu_id::PORTS:
    case menu_id::CHANNELS:
    case menu_id::PERSONALIZE: {
        static constexpr std::array<std::string_view, 4> titles{"SYNC", "PORTS", "CHANNELS", "PERSONAL."};
        // Relies on the ids of SYNC, PORTS and CHANNELS following each other in that order;
        // PERSONALIZE lies apart and takes the last title.
        const std::size_t t = pos.id == menu_id::PERSONALIZE ? 3 : pos.id - menu_id::SYNC;
        SettingsPage page{std::string(titles[t]), {}};
        // The result is dereferenced unchecked, so settings_menu_rows must have rows for each of
        // the four ids that share this case.
        append_value_rows(m, *settings_menu_rows(pos), page.rows);
        return page;
    }
    case menu_id::SYSEX: return {"SYSEX", rows_of(SYSEX_LABELS)};
    // The page built here is a title without rows, as for the other pages with an empty list.
    case menu_id::SYSEX_SEND: return {"SYSEX SEND", {}};
    case menu_id::SYSEX_RECEIVE: return {"SYSEX RECEIVE", {}};
    case menu_id::AUDIO_ROUTING: {
        SettingsPage page{"ROUTING", rows_with_more(ROUTING_PAGE_LABELS)};
        std::array<SettingRow, ROUTING_IDS.size()> routing{};
        // The two page links come first, so entry i of ROUTING_IDS is row i + 2.
        for (std::size_t i = 0; i < routing.size(); ++i) routing[i] = {ROUTING_IDS[i], 0};
        append_value_rows(m, routing, page.rows);
        return page;
    }
    case menu_id::TO_MAIN: return {"TO MAIN", {}};
    case menu_id::TO_SEND_FX: return {"TO SEND FX", {}};
    case menu_id::SYSTEM: return {"SYSTEM", rows_of(SYSTEM_LABELS)};
    case menu_id::USB_CONFIG: return {"USB CFG", usb_config_rows(m.settings.usb_config)};
    case menu_id::FORMAT: return {"FORMAT", menu_rows_with_checks(FORMAT_LABELS, m.format_choice)};
    case menu_id::STORAGE: return {"STORAGE", {}};
    // An unknown id gives an empty title and no rows.
    default: return {};
    }
}

}  // namespace quill
