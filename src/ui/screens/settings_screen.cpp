// SETTINGS: the list pages with their information box, the two routing
// pages, the two SYSEX pages, STORAGE, and the YES/NO question over them.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/labels.hpp"
#include "model/project_slots.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/menu/list_widgets.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/settings_screen.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// Draws whichever settings page is last in the menu's path. draw_settings_screen sends storage,
// SysEx and routing pages to their own painters; other pages are built by the app and drawn as a
// list with the information box on the left. The SysEx page and the confirm box work from plain
// arguments, while draw_sysex gathers the rows from the app first. A pending question is painted
// last, over the page, and framed_box blanks the area under such boxes before outlining them.
void framed_box(OledBuffer& buf, int x, int y, int w, int h) {
    Oled::fill_rect(buf, x, y, w, h, 0);
    Oled::rect(buf, x, y, w, h, 1);
}

// Fills the narrow column centred on x 15 according to the page id; ids outside the three groups
// draw nothing.
void draw_info_box(const App& app, std::uint8_t m, OledBuffer& buf) {
    const Project& p = app.project;
    // A range test, so it depends on the ids between PROJECT and SLOT_OPERATIONS belonging to
    // project pages; an id added in between would get this box too.
    if (m >= menu_id::PROJECT && m <= menu_id::SLOT_OPERATIONS) {
        Oled::text_centered(buf, 15, 40, FONT_SMALL, p.name.empty() ? std::string_view("QUILL.BT") : p.name, 30, 1);
        if (app.project_path) {
            // The number appears when the project's path maps to a slot, and counts from 1: slot 0
            // reads 001.
            if (const auto slot = project_slot_of_path(*app.project_path)) {
                Oled::text_centered(buf, 15, 48, FONT_SMALL, ShortText("{:03}", *slot + 1), 30, 1);
            }
        }
    } else if (m == menu_id::SONG) {
        Oled::rect(buf, 1, 30, 29, 30, 1);
        Oled::text_centered(buf, 15, 36, FONT_TALL, ShortText("S{:02}", p.song + 1), 28, 1);
        // The song number is drawn in any case, but the name needs an existing entry in the list.
        if (p.song < p.songs.size()) {
            Oled::text_centered(buf, 15, 48, FONT_SMALL, song_display_name(p.songs[p.song], p.song), 28, 1);
        }
    } else if (m == menu_id::PATTERN || m == menu_id::PATTERN_PARTS) {
        Oled::rect(buf, 1, 30, 29, 30, 1);
        Oled::text_centered(buf, 15, 36, FONT_TALL, pattern_label(p.current), 28, 1);
        Oled::text_centered(buf, 15, 48, FONT_SMALL, p.pname, 28, 1);
    }
}

// Shows one of two lines of the page: argument 0 gives the sixteen tracks, any other value the
// effects and inputs. The small mark at the right edge tells which, at y 26 or 34.
void draw_routing_page(const App& app, const MenuPos& pos, OledBuffer& buf) {
    const bool to_main = pos.id == menu_id::TO_MAIN;
    const Settings& s = app.settings();
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, to_main ? "TO MAIN" : "TO SEND FX", 124, 0);
    const int line = pos.arg == 0 ? 0 : 1;
    if (line == 0) {
        Oled::text_centered(buf, 64, 13, FONT_SMALL, "SELECT TRACKS:", 126, 1);
        Oled::cell_grid(buf, 22, CellMask::of16(to_main ? s.main_trk : s.fx_trk), std::nullopt, false, 0);
    } else {
        // The two destinations have different sources: REV can be sent to main but is not offered
        // for the send effects, so each mask needs its own label list.
        constexpr std::array<std::string_view, 5> main_labels{"DEL", "REV", "CHR", "L", "R"};
        constexpr std::array<std::string_view, 4> fx_labels{"DEL", "CHR", "L", "R"};
        Oled::text(buf, 4, 13, FONT_SMALL, to_main ? "-SEND FX-   -IN-" : "SEND FX    -IN-", 1);
        if (to_main) {
            Oled::cell_grid(buf, 22, CellMask::of8(s.main_oth), TextList(main_labels), false, 0);
        } else {
            Oled::cell_grid(buf, 22, CellMask::of8(s.fx_oth), TextList(fx_labels), false, 0);
        }
    }
    Oled::text_centered(buf, 64, 58, FONT_SMALL, "TRG 1-16", 60, 1);
    Oled::fill_rect(buf, 125, 26 + 8 * line, 2, 3, 1);
}

}  // namespace

// Paints tabs on the left and a seven-row list on the right from the view alone. The focus decides
// which side is filled: without it the chosen tab is solid and the cursor row outlined, with it
// the tab is outlined and the row solid.
void draw_sysex_page(OledBuffer& buf, const SysexPageView& v) {
    constexpr std::array<std::array<std::string_view, 2>, 2> TABS{{{"PROJECT", "PATTERN"}, {"PATTERN", "PRESETS"}}};
    const auto& tabs = TABS[v.receive ? 1 : 0];
    for (int i = 0; i < 2; ++i) {
        const int y = 8 * i;
        const bool selected = i == v.tab;
        if (selected) {
            Oled::fill_rect(buf, 0, y, 46, 8, v.focus ? 0 : 1);
            if (v.focus) Oled::rect(buf, 0, y, 46, 8, 1);
        }
        Oled::text(buf, 2, y + 2, FONT_SMALL, tabs[static_cast<std::size_t>(i)], selected && !v.focus ? 0 : 1);
    }
    const std::uint64_t n = v.items.size();
    const std::uint64_t c = v.cursor;
    // The first visible row: with 20 items and the cursor on 19 it is min(13, 13) = 13, showing 13
    // to 19. Up to seven items start at 0, which also keeps n - 7 from wrapping.
    const std::uint64_t first = n < 8 ? 0 : std::min<std::uint64_t>(n - 7, c > 6 ? c - 6 : 0);
    for (std::uint64_t r = first; r < n && r < first + 7; ++r) {
        const int y = 9 * static_cast<int>(r - first);
        const bool cursor = r == c;
        if (cursor && !v.focus) Oled::rect(buf, 54, y, 68, 8, 1);
        if (cursor && v.focus) Oled::fill_rect(buf, 54, y, 68, 8, 1);
        // The text is cut by its width in pixels, not by a number of characters, to stay inside
        // the 68-pixel row.
        Oled::text(buf, 56, y + 2, FONT_SMALL, fit_prefix(FONT_SMALL, v.items[static_cast<std::size_t>(r)], 64),
                   cursor && v.focus ? 0 : 1);
    }
    // The count is capped before the cast so that it fits an int.
    Oled::scrollbar(buf, 124, 0, 64, static_cast<int>(first), 7, static_cast<int>(std::min<std::uint64_t>(n, 1u << 30)));
    // Painted after the list because it covers the lower part of it.
    if (v.receive && v.listening) {
        framed_box(buf, 10, 50, 108, 12);
        Oled::text_centered(buf, 64, 53, FONT_SMALL, "LISTENING... NO = STOP", 104, 1);
    }
}

namespace {

// Chooses the rows to match the tab names: PROJECT has a single row, PRESETS lists the receive
// banks, and PATTERN, which is the second tab when sending but the first when receiving, lists the
// project's patterns.
void draw_sysex(const App& app, const MenuPos& pos, OledBuffer& buf) {
    const bool receive = pos.id == menu_id::SYSEX_RECEIVE;
    const int tab = app.settings_menu.sysex_kind == 0 ? 0 : 1;
    std::vector<std::string> items;
    if (!receive && tab == 0) {
        items.emplace_back("ACTIVE PROJECT");
    } else if (receive && tab == 1) {
        // Until the storage figures are there, the list stays empty.
        if (app.storage_cache.figures) items = app.storage_cache.figures->receive_banks;
    } else {
        items = sysex_pattern_rows(app.project);
    }
    draw_sysex_page(buf, SysexPageView{receive, tab, app.settings_menu.sysex_focus, pos.cursor, TextList(items),
                                       app.sysex_listen.has_value()});
}

}  // namespace

// Adds up the left channels of the loaded buffers, so a stereo sample counts once and empty slots
// count nothing. A sample rate of 0 is replaced by 1 to avoid dividing by zero. At 48000, 6000000
// frames are 125 seconds, returned as 2 minutes and 5 seconds.
StorageTime storage_time(const App& app) noexcept {
    std::uint64_t frames = 0;
    for (const SharedSample& s : app.sample_buffers) frames += s ? s->left.size() : 0;
    const double rate = app.sample_rate == 0 ? 1.0 : static_cast<double>(app.sample_rate);
    const double t = static_cast<double>(frames) / rate;
    return {frames, sat_cast<std::uint32_t>(std::trunc(t / 60.0)), sat_cast<std::uint32_t>(std::trunc(std::fmod(t, 60.0)))};
}

namespace {

// Draws column c, 30 pixels to the right for each step. With 130 of 400 used, p is 32.5: the bar
// gets 3 of its 10 lines, the text rounds to 33% and 270MB are free.
void draw_gauge(OledBuffer& buf, int c, std::string_view label, double used, double maximum) {
    const int xc = 78 + 30 * c;
    Oled::text_centered(buf, xc, 2, FONT_SMALL, label, 28, 1);
    Oled::fill_rect(buf, 65 + 30 * c, 9, 26, 1, 1);
    Oled::rect(buf, 73 + 30 * c, 14, 10, 12, 1);
    const double p = clamp_nan(used / maximum * 100.0, 0.0, 100.0);
    // The bar counts whole tenths while the text rounds, so 99.6 reads 100% with nine lines lit.
    // It grows upwards from y 24, inside the frame.
    const int n = static_cast<int>(std::trunc(p / 10.0));
    Oled::fill_rect(buf, 74 + 30 * c, 25 - n, 8, n, 1);
    Oled::text_centered(buf, xc, 31, FONT_SMALL, ShortText("{}%", sat_cast<std::int64_t>(std::round(p))), 28, 1);
    Oled::text_centered(buf, xc, 40, FONT_SMALL, "FREE:", 28, 1);
    // Use above the maximum shows 0MB free rather than a negative number.
    Oled::text_centered(buf, xc, 48, FONT_SMALL,
                        ShortText("{}MB", sat_cast<std::int64_t>(std::trunc(fmax_nan(maximum - used, 0.0)))), 30, 1);
}

void draw_storage(const App& app, OledBuffer& buf) {
    // A static stand-by, so that the reference below has something lasting to bind to while no
    // figures are cached.
    static const StorageFigures NONE;
    const StorageFigures& f = app.storage_cache.figures ? *app.storage_cache.figures : NONE;
    std::uint64_t filled = 0;
    // Counts the project's filled slots, whereas the time below comes from the loaded buffers, so
    // the two need not agree.
    for (const auto& slot : app.project.samples) filled += slot ? 1 : 0;
    const StorageTime time = storage_time(app);

    Oled::text(buf, 1, 2, FONT_SMALL, "STORAGE", 1);
    Oled::text(buf, 1, 14, FONT_SMALL, ShortText("PROJECTS: {}", f.projects), 1);
    Oled::text(buf, 1, 22, FONT_SMALL, ShortText("PRESETS: {}", f.presets), 1);
    Oled::text(buf, 1, 30, FONT_SMALL, ShortText("KITS: {}", f.kits), 1);
    Oled::text(buf, 1, 38, FONT_SMALL, ShortText("SAMPLES: {}", filled), 1);
    Oled::text(buf, 1, 46, FONT_SMALL, "SAMPLE TIME:", 1);
    Oled::text(buf, 1, 54, FONT_SMALL, ShortText("{:02}:{:02}/{:02}:{:02}", time.minutes, time.seconds, 72, 49), 1);

    constexpr double MB = 1048576.0;
    // Each frame counts as 4 bytes, whether the sample is mono or stereo: 26214400 frames are
    // 100MB, a quarter of the gauge.
    draw_gauge(buf, 0, "RAM", static_cast<double>(time.frames) * 4.0 / MB, 400.0);
    draw_gauge(buf, 1, "+RIVUR", static_cast<double>(f.drive_bytes) / MB, 20000.0);
}

}  // namespace

// Fills lines greedily, word by word, as long as the joined text stays under 109 pixels. A word
// too wide for that is placed on a line of its own, uncut. The result has at least one line, which
// is empty for an empty prompt.
std::vector<std::string> confirm_lines(std::string_view prompt) {
    std::vector<std::string> lines(1);
    std::size_t pos = 0;
    while (pos <= prompt.size()) {
        std::size_t blank = prompt.find(' ', pos);
        if (blank == std::string_view::npos) blank = prompt.size();
        const std::string_view word = prompt.substr(pos, blank - pos);
        std::string joined = lines.back().empty() ? std::string(word) : lines.back() + " " + std::string(word);
        if (text_width(FONT_SMALL, joined) < 109) {
            lines.back() = std::move(joined);
        } else {
            lines.emplace_back(word);
        }
        // Skips the blank; after the last word pos becomes size + 1, which ends the loop.
        pos = blank + 1;
    }
    return lines;
}

void draw_confirm_box(OledBuffer& buf, std::string_view prompt) {
    framed_box(buf, 6, 14, 116, 36);
    const std::vector<std::string> lines = confirm_lines(prompt);
    // The box has room for three lines, at y 18, 25 and 32, above the YES / NO at 42; further
    // lines are left out.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        Oled::text_centered(buf, 64, 18 + 7 * static_cast<int>(i), FONT_SMALL, lines[i], 110, 1);
    }
    Oled::text_centered(buf, 64, 42, FONT_SMALL, "YES / NO", 60, 1);
}

void draw_settings_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const SettingsMenu& menu = app.settings_menu;
    if (menu.path.empty()) return;
    const MenuPos& pos = menu.path.back();
    const std::uint8_t m = pos.id;
    // Like an empty path, this id leaves the buffer untouched, and a pending question is not drawn
    // either.
    if (m == 255) return;
    switch (m) {
        case menu_id::STORAGE: draw_storage(app, buf); break;
        case menu_id::SYSEX_SEND:
        case menu_id::SYSEX_RECEIVE: draw_sysex(app, pos, buf); break;
        case menu_id::TO_MAIN:
        case menu_id::TO_SEND_FX: draw_routing_page(app, pos, buf); break;
        default: {
            const SettingsPage page = app.build_settings_menu(pos);
            // A cursor beyond the rows is drawn on the last one. An empty page is handled apart
            // because size() - 1 would wrap.
            const int cursor = page.rows.empty()
                                   ? 0
                                   : static_cast<int>(std::min<std::uint64_t>(pos.cursor, page.rows.size() - 1));
            Oled::settings_list(buf, page.title, page.rows, cursor);
            draw_info_box(app, m, buf);
            break;
        }
    }
    if (menu.confirm) draw_confirm_box(buf, menu.confirm->prompt);
}

}  // namespace quill
