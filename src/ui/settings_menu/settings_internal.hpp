// Shared between the files of the SETTINGS menu; not for other libraries.
// Thread: UI
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/app/app.hpp"

namespace quill::settings_detail {

// YES on a row of the project, song and pattern menus (1..7).
void project_menu_action(App& app, const MenuPos& pos, std::uint64_t row);
// YES on a row of the device menus (12..22).
void device_menu_action(App& app, const MenuPos& pos, std::uint64_t row);
// The confirmed FORMAT.
void run_format(App& app);

// Fills the name buffer with the first characters of `name`, names the target
// and shows the naming screen.
void open_naming(App& app, std::string_view name, SettingKind kind, std::uint64_t index);

// The slot list read afresh, now or in a later frame (slot_list_wait.cpp).
void refresh_slots(App& app);
// The failure of file work on a slot file: the message, `prefix` followed by
// the error's text, and the slot list read afresh.
App::FileFailure told_and_listed(std::string prefix);

// What the slot list (menu 2), STORAGE or SYSEX RECEIVE show of the slots'
// summaries, as they open.
void take_slot_summaries(App& app, const MenuPos& pos, const std::vector<std::optional<ProjectSlotSummary>>& summaries);

// Back one level; an empty path closes the screen.
void go_back(App& app);

// Whether the open project's file is the file of `slot`.
bool is_open_project_slot(const App& app, std::size_t slot);

}  // namespace quill::settings_detail
