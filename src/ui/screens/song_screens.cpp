// CHAIN (the chain being typed, or the chain that becomes song rows) and SONG
// EDIT (the rows of the current song around the cursor, with the ROW MUTE
// overlay).
#include <algorithm>
#include <array>
#include <string>

#include "engine/engine_shared.hpp"
#include "model/labels.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/scales.hpp"
#include "ui/app/app.hpp"
#include "ui/menu/screen_parts.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"

namespace quill {

namespace {

// Draws the chain as a grid of pattern names and the song as a window of six row slots around the
// cursor. Both screens name patterns through pattern_id. For SONG EDIT, song_position supplies the
// place shown in the title and draw_song_row fills each slot, asking shown_row_tempo for the tempo
// in force. The row after the last one is the END row, so the cursor has one more place than the
// song has rows. Everything is read from a const App and nothing is kept between frames.
ShortText pattern_id(std::uint64_t p) {
    // Pattern 37 gives 37 / 16 = 2, letter C, and 37 % 16 + 1 = 6, so C06. The letter stops at H
    // for numbers of 128 and above.
    return ShortText("{}{:02}", static_cast<char>('A' + std::min<std::uint64_t>(p / 16, 7)), p % 16 + 1);
}

// The measured width of the text ends at x = end, so numbers of different lengths line up on the
// right.
void text_right(OledBuffer& buf, int end, int y, std::string_view s, std::uint8_t c) {
    Oled::text(buf, end - text_width(FONT_SMALL, s), y, FONT_SMALL, s, c);
}

// The tempo the SONG EDIT tempo column shows for a row.
float shown_row_tempo(const Project& p, const Song& song, const Row& row) {
    // The first tempo found wins: the song's, the row's, the pattern's when pattern tempo is on,
    // then the project's.
    if (song.bpm) return *song.bpm;
    if (row.bpm) return *row.bpm;
    if (p.ptn_tempo) {
        // The current pattern takes its tempo from pbpm in the project and not from its entry in
        // patterns; when pbpm is unset the project tempo stands in.
        if (row.pattern == p.current) return p.pbpm.value_or(p.bpm);
        if (row.pattern < p.patterns.size() && p.patterns[row.pattern].bpm) return *p.patterns[row.pattern].bpm;
    }
    return p.bpm;
}

// Steps of the song before the current row, plus what the engine has played
// of it while the song plays.
std::uint64_t song_position(const App& app, const Song& song) {
    std::uint64_t p = 0;
    const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(app.song_row, song.rows.size()));
    // The product is made in 64 bits so that long rows cannot overflow. Rows of 16 steps played
    // twice and 32 steps played once give 64 steps before row 2.
    for (std::size_t i = 0; i < before; ++i) p += std::uint64_t{song.rows[i].len} * song.rows[i].count;
    // The order of the tests matters: the pointers are checked before the load, and song_row
    // before it is used as an index. The played steps count only when the row's pattern is also
    // the current one.
    if (app.audio && app.audio->shared && app.song_row < song.rows.size() && app.song_mode &&
        load(app.audio->shared->playing) != 0 && song.rows[app.song_row].pattern == app.project.current) {
        p += load(app.audio->shared->steps_played);
    }
    return p;
}

// These are absolute screen positions, drawn with no offset. draw_column_heads adds the top edge
// and the right side to complete the picture.
constexpr std::array<ScreenPoint, 16> TEMPO_SYMBOL{{
    {92, 16}, {92, 15}, {92, 14}, {93, 13}, {93, 12}, {93, 11}, {93, 10}, {94, 10},
    {94, 14}, {95, 13}, {96, 12}, {91, 16}, {93, 16}, {94, 16}, {96, 16}, {95, 16},
}};

void draw_column_heads(OledBuffer& buf) {
    Oled::text(buf, 7, 11, FONT_SMALL, "#", 1);
    Oled::text(buf, 19, 11, FONT_SMALL, "LABEL", 1);
    Oled::text(buf, 45, 11, FONT_SMALL, "PTN", 1);
    // repeats: a ring with an arrow head
    constexpr std::array<ScreenSpan, 6> repeat{{
        {64, 11, 66, 11}, {63, 12, 63, 14}, {67, 12, 67, 14}, {64, 15, 66, 15}, {66, 12, 66, 12}, {68, 12, 68, 12},
    }};
    draw_spans(buf, repeat, 0, 0, 1);
    // length: a bar with an arrow into it
    constexpr std::array<ScreenSpan, 4> length{{
        {79, 11, 79, 15}, {74, 13, 77, 13}, {77, 12, 77, 12}, {77, 14, 77, 14},
    }};
    draw_spans(buf, length, 0, 0, 1);
    draw_points(buf, TEMPO_SYMBOL, 0, 0, 1);
    Oled::fill_rect(buf, 93, 10, 3, 1, 1);
    Oled::vline(buf, 95, 10, 7, 1);
    Oled::row_marker(buf, 11, 1);
}

// The index r may equal the number of rows, which stands for the END row, but must not exceed it,
// because any other value is used to index rows.
void draw_song_row(const App& app, const Song& song, std::size_t r, int y, bool cursor_row, OledBuffer& buf) {
    const Project& p = app.project;
    // The limit comes before the narrowing, so a huge column number cannot wrap around to a real
    // column and highlight it.
    const int column = static_cast<int>(std::min<std::uint64_t>(app.song_column, 1000));
    const SongCellRow cell{y, cursor_row, column};
    const bool end_row = r == song.rows.size();
    // The small arrow marks song_row, the same row that song_position counts up to; the edit
    // cursor is separate and may be elsewhere.
    if (!end_row && r == app.song_row) {
        Oled::vline(buf, 1, y, 5, 1);
        Oled::vline(buf, 2, y + 1, 3, 1);
        Oled::set_pixel(buf, 3, y + 2, 1);
    }
    if (end_row) {
        Oled::text(buf, 8, y, FONT_SMALL, "-", 1);
        Oled::fill_rect(buf, 19, y + 1, 3, 3, 1);
        // the END cell is selected in every column but the row number's
        const SongCellRow end_cell{y, cursor_row && column != 0, 1};
        song_cell(buf, end_cell, 1, 24, 50, song.end_loop ? "END: LOOP" : "END: STOP");
        return;
    }
    const Row& row = song.rows[r];
    Oled::text(buf, 6, y, FONT_SMALL, ShortText("{:02}", r + 1), 1);
    if (cursor_row && column == 0) Oled::rect(buf, 4, y - 2, 11, 9, 1);
    const ShortText id = pattern_id(row.pattern);
    // Label 0 means that the row has no label of its own and shows its pattern name. The view
    // points into id, which therefore has to outlive the song_cell call. Labels above 11 use the
    // last name allowed.
    const std::string_view label =
        row.label == 0 ? std::string_view(id) : std::string_view(ROW_LABELS[std::min<std::size_t>(row.label, 11)]);
    song_cell(buf, cell, 1, 19, 24, label);
    song_cell(buf, cell, 2, 45, 12, id);

    const bool on_count = cursor_row && column == 3;
    if (on_count) Oled::fill_rect(buf, 58, y - 1, 11, 7, 1);
    text_right(buf, 69, y, ShortText("{}", row.count), on_count ? 0 : 1);

    // The cell has room for three characters, so lengths from 1000 on keep only what exceeds 1000
    // after a K: 1024 becomes K24.
    song_cell(buf, cell, 4, 73, 12, row.len <= 999 ? ShortText("{:03}", row.len) : ShortText("K{:02}", row.len - 1000));
    song_cell(buf, cell, 5, 88, 20, ShortText("{:.1f}", shown_row_tempo(p, song, row)));

    const bool on_mutes = cursor_row && column == 6;
    if (on_mutes) Oled::fill_rect(buf, 115, y - 1, 12, 7, 1);
    if (row.mutes != 0) Oled::row_marker(buf, y, on_mutes ? 0 : 1);
}

}  // namespace

void draw_chain_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, app.chain_to_song ? "CREATE ROWS FROM CHAIN" : "CHAIN", 124, 0);
    Oled::text(buf, 2, 12, FONT_SMALL,
               ShortText("BANK {}", static_cast<char>('A' + std::min<std::uint64_t>(app.chain_bank, 7))), 1);
    const std::size_t count = app.chain_entry.size();
    text_right(buf, 127, 12, ShortText("{}/{}", count, 64), 1);
    Oled::fill_rect(buf, 2, 19, 124, 1, 1);
    if (count == 0) {
        Oled::text_centered(buf, 64, 31, FONT_SMALL, "PRESS TRIG KEYS 1-16", 124, 1);
    } else {
        const std::size_t rows = (count + 7) / 8;
        // Only the last five lines are shown, so the newest entries stay visible. With 41 entries
        // there are 6 lines, first is 1 and drawing begins at entry 8; the fifth line lands at y
        // 50, clear of the key hints at 58.
        const std::size_t first = rows > 5 ? rows - 5 : 0;
        for (std::size_t i = first * 8; i < count; ++i) {
            const int r = static_cast<int>(i / 8 - first);
            Oled::text(buf, 16 * static_cast<int>(i % 8) + 2, 7 * r + 22, FONT_SMALL, pattern_id(app.chain_entry[i]), 1);
        }
    }
    Oled::text_centered(buf, 64, 58, FONT_SMALL, "YES OK  NO CANCEL  FUNC+LEFT DEL", 126, 1);
}

void draw_song_edit_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const Project& p = app.project;
    // With no songs the buffer is left as it was. The return also keeps size() - 1 below from
    // wrapping around.
    if (p.songs.empty()) return;
    const std::size_t si = static_cast<std::size_t>(std::min<std::uint64_t>(p.song, p.songs.size() - 1));
    const Song& song = p.songs[si];

    Oled::fill_rect(buf, 0, 0, 128, 9, 1);
    const std::string name = song.name.empty() ? std::string(ShortText("SONG {}", si + 1)) : song.name;
    Oled::text(buf, 2, 2, FONT_SMALL, fit_prefix(FONT_SMALL, ShortText("{:02}:{}", si + 1, name), 92), 0);
    const std::uint64_t pos = song_position(app, song);
    // The position is shown as groups of 16 steps and quarters of a group, both counted from 1.
    // Step 70 gives 70 / 16 + 1 = 5 and (70 / 4) % 4 + 1 = 2, so 0005:2.
    text_right(buf, 127, 2, ShortText("{:04}:{}", pos / 16 + 1, (pos / 4) % 4 + 1), 0);

    if (song.rows.empty()) {
        // An empty song offers two choices; every cursor value other than 0 selects the second.
        const bool first = app.song_cursor == 0;
        Oled::fill_rect(buf, 2, first ? 15 : 25, 124, 9, 1);
        Oled::text(buf, 5, 17, FONT_SMALL, "INSERT ROW", first ? 0 : 1);
        Oled::text(buf, 5, 27, FONT_SMALL, "CREATE ROWS FROM CHAIN", first ? 1 : 0);
        Oled::text(buf, 5, 47, FONT_SMALL, "FUNC+DOWN: INSERT ROW", 1);
        Oled::text(buf, 5, 55, FONT_SMALL, "UP/DOWN + YES: SELECT", 1);
        return;
    }

    draw_column_heads(buf);
    Oled::fill_rect(buf, 2, 18, 124, 1, 1);
    Oled::dotted_vline(buf, 16, 20, 43);

    const std::uint64_t n = song.rows.size();
    // The limit is n and not n - 1 so that the cursor can rest on the END row.
    const std::uint64_t c = std::min<std::uint64_t>(app.song_cursor, n);
    // The third slot holds the cursor row and has wider gaps around it, where the dotted lines at
    // y 33 and 43 set it apart.
    constexpr std::array<int, 6> slot_y{21, 27, 36, 46, 52, 58};
    for (int k = 0; k < 6; ++k) {
        // Signed arithmetic is needed near the top: with the cursor on row 0 the first two slots
        // give -2 and -1 and stay empty.
        const std::int64_t r = static_cast<std::int64_t>(c) - 2 + k;
        if (r < 0 || r > static_cast<std::int64_t>(n)) continue;
        draw_song_row(app, song, static_cast<std::size_t>(r), slot_y[static_cast<std::size_t>(k)], k == 2, buf);
    }
    for (int x = 2; x <= 124; x += 2) {
        Oled::set_pixel(buf, x, 33, 1);
        Oled::set_pixel(buf, x, 43, 1);
    }

    // The overlay is drawn last because it clears the lower 20 pixel rows, song rows included.
    if (app.row_mute) {
        // The END row has no mutes of its own, so its mask is 0 and all the squares are solid.
        const std::uint16_t m = c < n ? song.rows[c].mutes : 0;
        Oled::fill_rect(buf, 0, 44, 128, 20, 0);
        Oled::rect(buf, 0, 44, 128, 20, 1);
        Oled::text_centered(buf, 64, 47, FONT_SMALL, ShortText("ROW {:02} MUTE: TRIG KEYS", c + 1), 124, 1);
        for (int t = 0; t < 16; ++t) {
            // Bit t belongs to square t: a muted track is hollow and a playing one solid.
            if ((m >> t) & 1u) {
                Oled::rect(buf, 7 * t + 9, 55, 5, 5, 1);
            } else {
                Oled::fill_rect(buf, 7 * t + 9, 55, 5, 5, 1);
            }
        }
    }
}

}  // namespace quill
