// The samples browser: the SAMPLES menu, the +RIVUR list of the open folder and
// the PROJECT RAM list of the sample slots; over them the SAMPLE ACTION pop-up
// and the DELETE/UNLOAD question.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/samples_screen.hpp"

namespace quill {

// Draws the samples browser from the state in app.samples_browser and changes none of it.
// draw_samples_screen picks the menu, drive list or RAM list by the view, then paints the action
// pop-up and the question over it, so the order of those calls decides what stays visible. Both
// lists scroll the same way: the cursor moves down the page until it reaches the bottom line, then
// the rows move under it. slot_label and sample_is_mono serve the lists and can be called from
// outside; slot 0 is A001, slot 127 is B001 and slot 1015 is H127.
ShortText slot_label(std::uint64_t s) {
    return ShortText("{}{:03}", static_cast<char>('A' + std::min<std::uint64_t>(s / 127, 7)), s % 127 + 1);
}

// An empty right channel counts as mono, while a shorter one that holds data counts as stereo;
// that early return also keeps the reads of right within bounds. Frames of a right channel beyond
// the left's length are not compared. An empty left channel gives no probes and reads as mono.
bool sample_is_mono(const SampleData& sample) noexcept {
    const std::size_t f = sample.left.size();
    if (sample.right.size() < f) return sample.right.empty();
    // The step must be at least 1 or the loop would not advance, hence the extra 1 below 1024
    // frames. With 48000 frames the step is 46, about 1044 probes; the count stays under 2048
    // however long the sample is, which matters because the RAM list runs this for its visible
    // rows at each draw.
    const std::size_t k = f / 1024 + (f < 1024 ? 1 : 0);
    for (std::size_t i = 0; i < f; i += k) {
        const float l = sample.left[i];
        const float r = sample.right[i];
        if (!(l == r)) return false;  // a NaN differs too
    }
    return true;
}

namespace {

constexpr int LIST_ROWS = 7;

// The points run one step down and then up to the right, within x 0 to 4, so the mark fits left of
// the row text that starts at x 6.
void draw_tick(OledBuffer& buf, int y, std::uint8_t c) {
    constexpr std::array<ScreenPoint, 5> tick{{{0, 3}, {1, 4}, {2, 3}, {3, 2}, {4, 1}}};
    draw_points(buf, tick, 0, y, c);
}

// The chosen line is a filled bar with its text in colour 0; a cursor other than 0 or 1 highlights
// neither line.
void draw_samples_menu(const SamplesBrowser& b, OledBuffer& buf) {
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, "SAMPLES", 124, 0);
    if (b.menu_cursor == 0) Oled::fill_rect(buf, 4, 16, 120, 9, 1);
    Oled::text(buf, 8, 18, FONT_SMALL, "+RIVUR", b.menu_cursor == 0 ? 0 : 1);
    if (b.menu_cursor == 1) Oled::fill_rect(buf, 4, 26, 120, 9, 1);
    Oled::text(buf, 8, 28, FONT_SMALL, "PROJECT RAM", b.menu_cursor == 1 ? 0 : 1);
}

// The first project slot whose sample has exactly this path.
std::optional<std::size_t> slot_of_path(const Project& p, std::string_view path) {
    for (std::size_t s = 0; s < p.samples.size(); ++s) {
        if (p.samples[s] && p.samples[s]->path == path) return s;
    }
    return std::nullopt;
}

void draw_drive_list(const App& app, const SamplesBrowser& b, OledBuffer& buf) {
    const std::string_view title = b.folder.empty() ? std::string_view("/") : first_chars(b.folder.back(), 24);
    const int w = text_width(FONT_SMALL, title);
    // Icon and title are centred as one piece, with the text starting 9 pixels after the icon. For
    // a title 30 wide, (30 + 9) / 2 is 19, so the icon goes to x 45 and the text to x 54, ending
    // at 84.
    Oled::folder_icon(buf, 64 - (w + 9) / 2, 1, 1);
    Oled::text(buf, 73 - (w + 9) / 2, 1, FONT_SMALL, title, 1);
    Oled::fill_rect(buf, 0, 8, 122, 1, 1);

    const std::size_t n = b.rows.size();
    if (n == 0) Oled::text_centered(buf, 64, 30, FONT_SMALL, "EMPTY", 120, 1);
    const std::uint64_t c = b.list_cursor;
    // The first visible row. With 20 rows and the cursor on 10 it is min(13, 4) = 4, which puts
    // the cursor on the last of the seven lines. Both differences are guarded because the values
    // are unsigned and would wrap below zero. A cursor past the end shows the last page with no
    // row highlighted.
    const std::size_t f = static_cast<std::size_t>(
        std::min<std::uint64_t>(n > LIST_ROWS ? n - LIST_ROWS : 0, c > 6 ? c - 6 : 0));
    for (std::size_t r = f; r < n && r < f + LIST_ROWS; ++r) {
        const int j = static_cast<int>(r - f);
        const int y = 11 + 8 * j;
        const bool cursor = r == c;
        const std::uint8_t colour = cursor ? 0 : 1;
        if (cursor) Oled::fill_rect(buf, 0, 9 + 8 * j, 123, 8, 1);
        if (const auto* folder = std::get_if<sample_row::Folder>(&b.rows[r])) {
            const int end = Oled::text(buf, 6, y, FONT_SMALL, first_chars(folder->name, 24), colour);
            if (folder->protected_) Oled::lock_icon(buf, end + 3, y - 1, colour);
            Oled::folder_icon(buf, 113, y - 1, colour);
        } else {
            const auto& file = std::get<sample_row::File>(b.rows[r]);
            // The tick and the ">" of the move list share the column left of the name.
            if (b.drive_selection.contains(file.path)) draw_tick(buf, y, colour);
            if (std::find(b.move_list.begin(), b.move_list.end(), file.path) != b.move_list.end()) {
                Oled::text(buf, 0, y, FONT_SMALL, ">", colour);
            }
            Oled::text(buf, 6, y, FONT_SMALL, first_chars(file.name, 20), colour);
            // A file already held by a project slot shows that slot's label, right-aligned to end
            // at x 121, with a small triangle pointing at it. For a label 16 wide the text starts
            // at 105 and the triangle covers x 100 to 102.
            if (const auto s = slot_of_path(app.project, file.path)) {
                const ShortText label = slot_label(*s);
                const int lw = text_width(FONT_SMALL, label);
                Oled::text(buf, 121 - lw, y, FONT_SMALL, label, colour);
                Oled::vline(buf, 116 - lw, y, 5, colour);
                Oled::vline(buf, 117 - lw, y + 1, 3, colour);
                Oled::set_pixel(buf, 118 - lw, y + 2, colour);
            }
        }
    }
    // The bar appears once the rows outnumber the page, which also keeps n - 7 from being zero.
    // The thumb is 55 * 7 / n high but at least 3: for 20 rows it is 19, and at the last page (f =
    // 13) its top is 9 + 36 = 45, so it ends exactly at the bar's end, 64.
    if (n >= 8) {
        Oled::vline(buf, 125, 9, 55, 1);
        const int t = n > 385 ? 3 : std::max(static_cast<int>(385 / n), 3);
        const int top = 9 + static_cast<int>((55 - t) * f / (n - 7));
        Oled::fill_rect(buf, 124, top, 3, t, 1);
    }
}

void draw_ram_list(const App& app, const SamplesBrowser& b, OledBuffer& buf) {
    const std::uint64_t c = std::min<std::uint64_t>(b.ram_cursor, RAM_ROWS - 1);
    // Row 0 is OFF, so slots start at row 1: rows 1 to 127 are bank A and row 128 opens bank B.
    // Without the test for row 0, c - 1 would wrap and the title would read bank H.
    const std::uint64_t bank = c >= 1 ? (c - 1) / 127 : 0;
    const ShortText title("RAM > BANK {}", static_cast<char>('A' + std::min<std::uint64_t>(bank, 7)));
    Oled::text(buf, 64 - text_width(FONT_SMALL, title) / 2, 1, FONT_SMALL, title, 1);
    Oled::fill_rect(buf, 0, 8, 122, 1, 1);

    // The list has a fixed length, so the first row stops at 1010 and the seven rows end at 1016;
    // the loop needs no further check against the end.
    const std::uint64_t f = std::min<std::uint64_t>(c > 6 ? c - 6 : 0, RAM_ROWS - LIST_ROWS);
    const Project& p = app.project;
    for (std::uint64_t r = f; r < f + LIST_ROWS; ++r) {
        const int j = static_cast<int>(r - f);
        const int y = 11 + 8 * j;
        const bool cursor = r == c;
        const std::uint8_t colour = cursor ? 0 : 1;
        if (cursor) Oled::fill_rect(buf, 0, 9 + 8 * j, 123, 8, 1);
        // ram_selection is looked up by list row, not by slot index, so slot s is found under s +
        // 1.
        if (b.ram_selection.contains(r)) draw_tick(buf, y, colour);
        if (r == 0) {
            Oled::text(buf, 6, y, FONT_SMALL, "A000:OFF", colour);
            // Leaving here keeps the r - 1 below from wrapping on row 0.
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(r - 1);
        // An empty slot, or one beyond the project's list, gets an empty name and shows just its
        // label, such as "A005:".
        const std::string_view name =
            s < p.samples.size() && p.samples[s] ? first_chars(p.samples[s]->name, 16) : std::string_view();
        Oled::text(buf, 6, y, FONT_SMALL, ShortText("{}:{}", std::string_view(slot_label(s)), name), colour);
        // The size comes from the loaded buffers, not from the project's slots, so a named slot
        // without a buffer shows no size.
        if (s < app.sample_buffers.size() && app.sample_buffers[s]) {
            const SampleData& data = *app.sample_buffers[s];
            // Sizes count 2 bytes per channel and frame: 480000 frames read 1.83MB as stereo and
            // 0.92MB as mono.
            const double bytes = sample_is_mono(data) ? 2.0 : 4.0;
            const ShortText size("{:.2f}MB", static_cast<double>(data.left.size()) * bytes / 1048576.0);
            Oled::text(buf, 122 - text_width(FONT_SMALL, size), y, FONT_SMALL, size, colour);
        }
    }
    Oled::vline(buf, 125, 9, 55, 1);
    // The thumb is fixed at 3 pixels and travels 55 - 3 = 52, so at the last first row, 1010, it
    // covers y 61 to 63.
    Oled::fill_rect(buf, 124, 9 + static_cast<int>(f * 52 / (RAM_ROWS - LIST_ROWS)), 3, 3, 1);
}

// Clears the whole screen first, so nothing of the list below shows through. The left part tells
// what is selected and, in the drive view, where it goes; the right part lists the actions.
void draw_action_popup(const App& app, const SamplesBrowser& b, OledBuffer& buf) {
    Oled::fill_rect(buf, 0, 0, 128, 64, 0);
    const bool ram = b.view == SamplesView::Ram;
    const std::size_t ticked = ram ? b.ram_selection.size() : b.drive_selection.size();
    Oled::text(buf, 2, 2, FONT_SMALL, ShortText("{} SAMPLE{}", ticked, ticked == 1 ? "" : "S"), 1);
    Oled::text(buf, 2, 9, FONT_SMALL, "SELECTED", 1);
    for (int x = 2; x <= 56; x += 2) Oled::set_pixel(buf, x, 17, 1);
    if (b.view == SamplesView::Drive) {
        Oled::text(buf, 2, 22, FONT_SMALL, "DESTIN.:", 1);
        Oled::text(buf, 2, 30, FONT_SMALL, "RAM", 1);
        Oled::text(buf, 2, 37, FONT_SMALL, "BANK", 1);
        // No destination bank reads ANY; a bank number above 7 is shown as H.
        const ShortText bank = b.dest_bank ? ShortText("{}", static_cast<char>('A' + std::min<int>(*b.dest_bank, 7)))
                                           : ShortText("ANY");
        Oled::text(buf, 22, 33, FONT_TALL, bank, 1);
        Oled::rect(buf, 8, 47, 40, 11, 1);
        // While the bank is being selected, the FN+Y box is filled and its text is drawn in colour
        // 0.
        if (b.bank_select) Oled::fill_round_rect(buf, 8, 47, 40, 11, 1);
        Oled::text_centered(buf, 28, 50, FONT_SMALL, "FN+Y", 36, b.bank_select ? 0 : 1);
    }
    Oled::dotted_vline(buf, 61, 0, 64);

    // The rows depend on the browser's state and the project, and popup_cursor is an index into
    // this list, so anything acting on the cursor must use the same rows.
    const std::vector<SampleAction> actions = b.action_rows(app.project);
    const std::size_t n = actions.size();
    const std::uint64_t c = b.popup_cursor;
    // Eight lines fit here because there is no heading: with 10 actions and the cursor on 9, the
    // first row is min(2, 2) = 2.
    const std::size_t f = static_cast<std::size_t>(std::min<std::uint64_t>(n > 8 ? n - 8 : 0, c > 7 ? c - 7 : 0));
    for (std::size_t r = f; r < n && r < f + 8; ++r) {
        const int y = 8 * static_cast<int>(r - f);
        const bool cursor = r == c;
        const std::uint8_t colour = cursor ? 0 : 1;
        if (cursor) Oled::fill_rect(buf, 63, y, 60, 8, 1);
        const int e = Oled::text(buf, 64, y + 1, FONT_SMALL, sample_action_labels(actions[r], app.active_track()), colour);
        // This action carries a check box after its label, placed from the x that the text call
        // returned and filled while auto preview is on.
        if (actions[r] == SampleAction::AutoPreview) {
            Oled::rect(buf, e + 3, y + 1, 5, 5, colour);
            if (b.auto_preview) Oled::fill_rect(buf, e + 4, y + 2, 3, 3, colour);
        }
    }
    if (n > 8) {
        Oled::vline(buf, 126, 0, 64, 1);
        // The thumb is 64 * 8 / n high: for 10 actions it is 51, and at f = 2 its top is 13, so it
        // ends at 64.
        const int t = n > 512 ? 0 : static_cast<int>(512 / n);
        Oled::fill_rect(buf, 125, static_cast<int>((64 - t) * f / (n - 8)), 3, t, 1);
    }
}

// Blanks its own rectangle before framing it, so the list or pop-up stays visible around it. Kinds
// other than Delete read UNLOAD, so the caller lets through just the two real questions.
void draw_samples_question(const SamplesConfirm& confirm, OledBuffer& buf) {
    Oled::fill_rect(buf, 10, 18, 108, 28, 0);
    Oled::rect(buf, 10, 18, 108, 28, 1);
    const char* verb = confirm.kind == SamplesConfirm::Kind::Delete ? "DELETE" : "UNLOAD";
    Oled::text_centered(buf, 64, 23, FONT_SMALL, ShortText("{} {} SAMPLES?", verb, confirm.count), 104, 1);
    Oled::text_centered(buf, 64, 34, FONT_SMALL, "CONFIRM? Y/N", 104, 1);
}

}  // namespace

void draw_samples_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const SamplesBrowser& b = app.samples_browser;
    switch (b.view) {
        case SamplesView::Drive: draw_drive_list(app, b, buf); break;
        case SamplesView::Ram: draw_ram_list(app, b, buf); break;
        default: draw_samples_menu(b, buf); break;
    }
    // The pop-up wipes the screen, so it has to come after the view and before the question.
    if (b.popup_open) draw_action_popup(app, b, buf);
    if (b.confirm.kind == SamplesConfirm::Kind::Delete || b.confirm.kind == SamplesConfirm::Kind::Unload) {
        draw_samples_question(b.confirm, buf);
    }
}

}  // namespace quill
