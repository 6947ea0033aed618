// Pieces of the SETTINGS screen that tests check on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oled/oled_buffer.hpp"
#include "ui/menu/text_list.hpp"

namespace quill {

struct App;

// What a SYSEX page shows: SEND or RECEIVE, the selected tab, whether the
// item list has the focus, its cursor, its items and the LISTENING box.
struct SysexPageView {
    bool receive = false;
    int tab = 0;
    bool focus = false;
    std::uint64_t cursor = 0;
    TextList items;
    bool listening = false;
};
void draw_sysex_page(OledBuffer& buf, const SysexPageView& view);

// The used sample time: the frames of every decoded sample and their minutes
// and seconds at the App's rate (a rate of 0 counts as 1).
struct StorageTime {
    std::uint64_t frames = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
};
StorageTime storage_time(const App& app) noexcept;

// A confirmation prompt broken into lines narrower than 109 pixels, word by
// word; a word too wide for any line stands on a line of its own.
std::vector<std::string> confirm_lines(std::string_view prompt);

// The YES/NO box over a SETTINGS page.
void draw_confirm_box(OledBuffer& buf, std::string_view prompt);

}  // namespace quill
