// What the main screen shows over the knob grid while trigs are edited (the
// held trig's micro timing and its preset lock) and while a new sample slot
// waits for YES.
#include <algorithm>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/counts.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/main_screen.hpp"
#include "ui/screens/pixel_art.hpp"

namespace quill {
namespace {

// Six rows of 7 pixels starting at y 20 put the last highlight bar on rows 54 to 60, just above
// the frame's bottom line on row 61. A seventh row would draw over that line.
constexpr std::size_t POOL_ROWS = 6;
constexpr std::size_t SLOT_ROWS = 6;
// Value 0 means no sample, so bank A covers values 1 to 127, bank B 128 to 254, and the eighth
// bank ends at 1016.
constexpr int SLOTS_PER_BANK = 127;

// The first window row of a list of `count` rows whose cursor stays on row
// `keep` of the window once it scrolls.
std::size_t window_first(std::size_t count, std::size_t visible, std::size_t cursor, std::size_t keep) noexcept {
    // Stopping at count - visible keeps blank rows from showing below the end of a long list. The
    // test comes first because the subtraction is unsigned and would wrap for a short list.
    const std::size_t last_first = count > visible ? count - visible : 0;
    // With 10 entries, 6 visible and keep 3, cursor 5 gives first row 2 and so sits on window row
    // 3. Cursor 8 would ask for 5 but gets 4, and from there on the cursor moves down within the
    // window.
    return std::min(last_first, cursor > keep ? cursor - keep : 0);
}

// Works in two passes over the pool: the first counts the entries and finds the cursor, which
// window_first needs before anything can be placed, and the second draws them. Both passes must
// skip empty slots alike, or the highlight lands on the wrong entry.
void draw_pool_popup(const Project& project, std::optional<std::uint8_t> lock, OledBuffer& buf) {
    // The list: "no lock", then every filled slot in order. The cursor sits on
    // the held trig's slot when it is in the list, else on "no lock".
    std::size_t count = 1, cursor = 0;
    for (std::size_t n = 0; n < project.pool.size(); ++n) {
        if (!project.pool[n]) continue;
        // Taken before the increment, so count is this slot's own entry number, with entry 0 being
        // "no lock". With slots 0, 4 and 9 filled and a lock on 4, cursor becomes 2 and count ends
        // at 4.
        if (lock && *lock == n) cursor = count;
        ++count;
    }
    // Clears what the knob grid drew here earlier in the frame.
    Oled::fill_rect(buf, 14, 10, 100, 52, 0);
    Oled::rect(buf, 14, 10, 100, 52, 1);
    Oled::fill_rect(buf, 14, 10, 100, 8, 1);
    Oled::text_centered(buf, 64, 12, FONT_SMALL, "PRESET POOL", 96, 0);

    const std::size_t first = window_first(count, POOL_ROWS, cursor, 3);
    std::size_t entry = 0;
    // Must be called once per entry, in list order, even for entries outside the window, because
    // it advances the running entry number that decides both the row and the highlight.
    const auto draw_entry = [&](std::optional<std::size_t> slot) {  // none: the "no lock" entry
        if (entry >= first && entry < first + POOL_ROWS) {
            const int y = 20 + 7 * static_cast<int>(entry - first);
            const bool on_cursor = entry == cursor;
            // The bar is laid down first and the text is then cut out of it in colour 0.
            if (on_cursor) Oled::fill_rect(buf, 15, y - 1, 98, 7, 1);
            const std::uint8_t colour = on_cursor ? 0 : 1;
            if (!slot)
                Oled::text(buf, 17, y, FONT_SMALL, "--- (NO PRESET LOCK)", colour);
            else
                Oled::text(buf, 17, y, FONT_SMALL, ShortText("{:03} {}", *slot + 1, pool_slot_label(project, *slot)),
                           colour);
        }
        ++entry;
    };
    draw_entry(std::nullopt);
    for (std::size_t n = 0; n < project.pool.size(); ++n)
        if (project.pool[n]) draw_entry(n);
}

void draw_preset_bar(const Project& project, std::uint8_t lock, OledBuffer& buf) {
    Oled::fill_rect(buf, 0, 54, 128, 10, 0);
    Oled::rect(buf, 0, 54, 128, 10, 1);
    // The slot index counts from 0 and the display from 001. The sum is done in int, so index 255
    // reads 256 and doesn't wrap to 0.
    Oled::text(buf, 3, 56, FONT_SMALL, ShortText("PRESET {:03} {}", lock + 1, pool_slot_label(project, lock)), 1);
}

}  // namespace

// Shows one trig even when several keys are held: the lowest held key whose step has its trig on.
// When there is none, the buffer is left as it was.
void draw_micro_popup(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    // Limiting the page to the last one keeps the first step within the page range even if
    // step_page runs past it.
    const std::uint64_t first = std::min<std::uint64_t>(app.step_page, STEP_PAGE_COUNT - 1) * STEPS_PER_PAGE;
    const Trig* trig = nullptr;
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT && !trig; ++k) {
        // The bounds test has to stay ahead of the lookup below, since a page may reach past the
        // last step the track holds.
        if (!app.is_key_down(PanelKind::Trig, k) || first + k >= f.track.steps.size()) continue;
        const Trig& t = f.track.steps[static_cast<std::size_t>(first + k)];
        if (t.on) trig = &t;
    }
    if (!trig) return;
    const int m = trig->micro;

    Oled::fill_rect(buf, 19, 13, 109, 50, 0);
    Oled::rect(buf, 19, 13, 109, 50, 1);
    Oled::text_centered(buf, 74, 16, FONT_SMALL, "MICRO TIMING", 100, 1);
    draw_spans(buf, MICRO_SCALE, 0, 0, 1);
    // Two columns per unit match the scale: micro 6 moves the tip from column 74 to 86, where a
    // tick stands, and -24 moves it to the left end at 26.
    draw_spans(buf, MICRO_MARKER, 2 * m, 0, 1);
    Oled::text_centered(buf, 74, 52, FONT_SMALL, micro_text(trig->micro), 100, 1);
}

// With several steps held, the first one in the list decides which lock is shown. The empty test
// guards steps[0], and the step numbers are taken to lie within f.track.steps. Without the pool
// pop-up, a step that has no lock draws nothing.
void draw_preset_pool(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    const HeldSteps steps = app.held_note_trig_steps();
    if (steps.empty()) return;
    const std::optional<std::uint8_t> lock = f.track.steps[static_cast<std::size_t>(steps[0])].preset;
    if (app.pool_popup)
        draw_pool_popup(app.project, lock, buf);
    else if (lock)
        draw_preset_bar(app.project, *lock, buf);
}

// Appears only when the pending confirm concerns the sample slot of the track now active.
// Switching the track or leaving the main screen hides it, while the confirm itself is left
// untouched.
void draw_sample_slot_popup(const App& app, OledBuffer& buf) {
    const PendingConfirm& pending = app.pending_confirm;
    if (app.screen != Screen::Main || !pending.active || pending.param != static_cast<std::uint64_t>(pid::SAMP) ||
        pending.track != app.active_track())
        return;
    const Track& track = app.project.tracks[app.active_track()];
    // A track whose value list is too short to hold SAMP counts as having no sample.
    const int v = track.values.size() > pid::SAMP ? track.values[pid::SAMP] : 0;
    // The minus 1 puts value 127 in bank 0 and value 128 in bank 1. Values beyond the eighth bank
    // stay on its letter.
    const int bank = v < 1 ? 0 : std::min((v - 1) / SLOTS_PER_BANK, 7);

    Oled::fill_round_rect(buf, 17, 1, 111, 9, 1);
    Oled::text(buf, 19, 3, FONT_SMALL, "YES:OK NO:X FN+YES:D", 0);
    Oled::fill_rect(buf, 53, 11, 75, 53, 0);
    Oled::dotted_vline(buf, 53, 11, 53);
    for (int k = 0; k < 8; ++k) {
        if (k == bank) Oled::fill_rect(buf, 59 + 8 * k, 12, 7, 7, 1);
        const char letter = static_cast<char>('A' + k);
        Oled::text(buf, 60 + 8 * k, 13, FONT_SMALL, std::string_view(&letter, 1), k == bank ? 0 : 1);
    }

    // Bank A starts with "000 OFF" (value 0); then slot s + 1 of the bank holds
    // value 127 x bank + s + 1.
    const bool has_off = bank == 0;
    const std::size_t rows = SLOTS_PER_BANK + (has_off ? 1 : 0);
    const int first_value = SLOTS_PER_BANK * bank + (has_off ? 0 : 1);
    const int target = std::max(v, 0);
    // A value outside the bank's rows, such as one above 1016, puts the cursor on the first row,
    // so the cursor can't point past the list.
    const std::size_t cursor =
        target >= first_value && target < first_value + static_cast<int>(rows) ? static_cast<std::size_t>(target - first_value) : 0;
    // Keeping the cursor on row 5 lets the list scroll only once the cursor reaches the bottom
    // row. Value 137 is row 9 of bank B, so the window starts at row 4 and shows 005 to 010 with
    // the cursor on the last.
    const std::size_t first = rows < 7 ? 0 : window_first(rows, SLOT_ROWS, cursor, 5);
    for (std::size_t j = 0; j < SLOT_ROWS && first + j < rows; ++j) {
        const std::size_t row = first + j;
        const int y = 21 + 7 * static_cast<int>(j);
        const bool on_cursor = row == cursor;
        if (on_cursor) Oled::fill_rect(buf, 55, y - 1, 68, 7, 1);
        const int value = first_value + static_cast<int>(row);
        std::string_view name = "----";
        // Values count from 1 and the sample list from 0. Slots that are empty or lie past the end
        // of the list keep the "----" name.
        if (value >= 1 && static_cast<std::size_t>(value) <= app.project.samples.size() &&
            app.project.samples[static_cast<std::size_t>(value) - 1])
            name = app.project.samples[static_cast<std::size_t>(value) - 1]->name;
        // The number restarts in each bank: value 128 shows as 001 beside the lit letter B.
        const ShortText text = value == 0 ? ShortText("000 OFF") : ShortText("{:03} {}", value - SLOTS_PER_BANK * bank, name);
        Oled::text(buf, 56, y, FONT_SMALL, fit_prefix(FONT_SMALL, text, 66), on_cursor ? 0 : 1);
    }
}

}  // namespace quill
