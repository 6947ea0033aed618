// Name entry, ASSIGN, SEND FX, MIXER and KEYBOARD SETUP: screens of a few
// values in a fixed layout.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include "engine/engine_shared.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/fx_defs.hpp"
#include "params/keyboard.hpp"
#include "params/mixer_knobs.hpp"
#include "params/scales.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/title_bar.hpp"
#include "util/num.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace {

// ---------------------------------------------------------------- naming

std::string_view naming_title(const App& app) {
    // Holds one overload per kind of name target, with no catch-all, so a new alternative in the
    // variant does not compile until it has a title here. The three slot targets share slot(),
    // which goes by the kind of list open in the library.
    struct Title {
        bool kits;
        std::string_view operator()(const name_target::SampleName&) const { return "SAMPLE NAME"; }
        std::string_view operator()(const name_target::RenameFile&) const { return "SAMPLE NAME"; }
        std::string_view operator()(const name_target::KitSave&) const { return slot(); }
        std::string_view operator()(const name_target::PresetSave&) const { return slot(); }
        std::string_view operator()(const name_target::RenameSlot&) const { return slot(); }
        std::string_view operator()(const name_target::Search&) const { return "SEARCH"; }
        std::string_view operator()(const name_target::NewFolder&) const { return "FOLDER NAME"; }
        std::string_view operator()(const name_target::Setting& s) const {
            static constexpr std::array<std::string_view, 5> TITLES{"PRESET NAME", "PATTERN NAME", "SONG NAME",
                                                                    "PROJECT NAME", "PROJECT NAME"};
            // The kind is used as an index and capped at 4, so a value beyond the table reads
            // "PROJECT NAME" instead of running past the end.
            return TITLES[std::min<std::size_t>(static_cast<std::size_t>(s.kind), TITLES.size() - 1)];
        }
        std::string_view slot() const { return kits ? "KIT NAME" : "PRESET NAME"; }
    };
    return std::visit(Title{app.library.kind == LibraryKind::Kits}, app.name_target);
}

// Lit pixels as absolute positions, since draw_naming_screen passes an offset of 0, 0. They span x
// 28 to 36 and y 0 to 8, which ends left of the title box at x 40.
constexpr std::array<ScreenPoint, 22> PENCIL{{
    {34, 0}, {35, 0}, {33, 1}, {36, 1}, {32, 2}, {35, 2}, {31, 3}, {34, 3}, {30, 4}, {33, 4}, {29, 5}, {32, 5},
    {28, 6}, {29, 6}, {31, 6}, {28, 7}, {29, 7}, {30, 7}, {28, 8}, {29, 8}, {30, 8}, {31, 8},
}};

// Surrogates and values above 0x10FFFF have no valid UTF-8 form, so they are swapped for the
// replacement character before encoding.
std::string one_char(char32_t c) {
    std::string s;
    append_utf8(s, c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : UTF8_REPLACEMENT);
    return s;
}

void draw_name_cells(OledBuffer& buf, const NameBuffer& name) {
    int x = 19;
    const std::size_t length = name.chars.size();
    // Runs one step past the last character so that a cursor at the end of the name gets a cell of
    // its own, drawn as a lit space. A cursor further out than that draws no block.
    for (std::size_t i = 0; i <= length; ++i) {
        const std::string ch = one_char(i < length ? name.chars[i] : U' ');
        // The minimum of 3 keeps the cursor block visible on a very narrow character.
        const int w = std::max(text_width(FONT_TALL, ch), 3);
        if (i == name.cursor) {
            // The block reaches one pixel beyond the character on both sides and so fills the
            // one-pixel gaps between cells. It has to be drawn before the dark character, or it
            // would cover it.
            Oled::fill_rect(buf, x - 1, 19, w + 2, 9, 1);
            Oled::text(buf, x, 20, FONT_TALL, ch, 0);
        } else if (i < length) {
            Oled::text(buf, x, 20, FONT_TALL, ch, 1);
        }
        x += w + 1;
    }
}

void draw_char_grid(OledBuffer& buf, const NameBuffer& name) {
    for (std::size_t r = 0; r < NAME_GRID_ROWS; ++r) {
        for (std::size_t c = 0; c < NAME_GRID_COLUMNS; ++c) {
            // Cells are 8 by 7 pixels and NAME_CHARS is read row by row: row 1, column 2 starts at
            // x 16, y 7 within the grid and takes the character at NAME_GRID_COLUMNS + 2.
            const int x = 8 * static_cast<int>(c);
            const int y = 7 * static_cast<int>(r);
            const bool cursor = r == name.grid_row && c == name.grid_col;
            if (cursor) Oled::fill_rect(buf, x + 4, 34 + y, 7, 7, 1);
            Oled::text_centered(buf, x + 7, 35 + y, FONT_SMALL, one_char(NAME_CHARS[r * NAME_GRID_COLUMNS + c]), 7,
                                cursor ? 0 : 1);
        }
    }
}

constexpr std::array<std::pair<ScreenPoint, std::string_view>, 8> NAMING_HINTS{{
    {{0, 41}, "FUNC+ARROW:EDIT"},
    {{64, 41}, "SETTINGS:RANDOM"},
    {{0, 47}, "FUNC+NO:DELETE"},
    {{64, 47}, "U/D:CHAR +/-"},
    {{0, 53}, "FUNC+YES:INSERT"},
    {{64, 53}, "L/R:MOVE CURSOR"},
    {{0, 59}, "YES:SAVE"},
    {{64, 59}, "NO:ABORT"},
}};

// ---------------------------------------------------------------- knob grids

constexpr std::array<int, 4> KNOB_X{16, 48, 80, 112};
// Columns of the compressor page, 29 pixels apart instead of 32. A text 28 wide centred on 21
// starts at x 7, which leaves x 0 to 5 free for the meter of draw_mixer_screen.
constexpr std::array<int, 4> COMP_KNOB_X{21, 50, 79, 108};

// x is the centre line shared by the value, the label and the dotted square; the other fields are
// heights on the screen.
struct KnobPlace {
    int x;
    int value_y;
    int label_y;
    int top;  // vy of the dotted square
};

// Expects k from 0 to 7: four knobs in the upper row, four in the lower, 26 pixels further down.
// Knob 5 of the normal layout, for example, lands at x 48 with its value at y 44.
KnobPlace knob_place(std::size_t k, bool compressor) {
    const int x = (compressor ? COMP_KNOB_X : KNOB_X)[k % 4];
    return k < 4 ? KnobPlace{x, 18, 30, 12} : KnobPlace{x, 44, 56, 38};
}

// Marks a place that has no knob. Every second pixel is lit on a 15 by 15 outline whose corners
// stay dark; with top at 12 it covers rows 13 to 27.
void dotted_square(OledBuffer& buf, const KnobPlace& p) {
    for (int dx = -6; dx <= 6; dx += 2) {
        Oled::set_pixel(buf, p.x + dx, p.top + 1, 1);
        Oled::set_pixel(buf, p.x + dx, p.top + 15, 1);
    }
    for (int dy = 2; dy <= 14; dy += 2) {
        Oled::set_pixel(buf, p.x - 7, p.top + dy, 1);
        Oled::set_pixel(buf, p.x + 7, p.top + dy, 1);
    }
}

void knob_text(OledBuffer& buf, const KnobPlace& p, std::string_view value, std::string_view label, int fit) {
    Oled::text_centered(buf, p.x, p.value_y, FONT_TALL, value, fit, 1);
    Oled::text_centered(buf, p.x, p.label_y, FONT_SMALL, label, fit, 1);
}

// An index past the end of the list reads as 0, so a project with a short fx list still draws
// every page.
std::int16_t fx_value(const Project& p, std::size_t i) noexcept { return i < p.fx.size() ? p.fx[i] : 0; }

// ---------------------------------------------------------------- keyboard

constexpr std::array<std::string_view, 12> PITCH_NAMES{"C", "C#", "D", "D#", "E", "F",
                                                       "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

void draw_naming_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    draw_points(buf, PENCIL, 0, 0, 1);
    const std::string_view title = naming_title(app);
    // The box is 4 wider than the title, which gives the dark text a margin of 2 on either side
    // whatever its length.
    Oled::fill_round_rect(buf, 40, 0, text_width(FONT_SMALL, title) + 4, 8, 1);
    Oled::text(buf, 42, 1, FONT_SMALL, title, 0);
    Oled::rect(buf, 16, 16, 112, 15, 1);
    draw_name_cells(buf, app.name_buffer);
    if (app.is_key_down(PanelKind::Func)) {
        draw_char_grid(buf, app.name_buffer);
    } else {
        for (const auto& [at, text] : NAMING_HINTS) Oled::text(buf, at.x, at.y, FONT_SMALL, text, 1);
    }
}

void draw_assign_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    draw_title_bar(buf, "SAMPLE SAVED", 120);
    std::string_view name;
    const auto& samples = app.project.samples;
    // The slot number counts from 1, so slot 1 reads samples[0]. No slot, a slot out of range or
    // an empty entry leaves the name blank, and the instructions are still drawn.
    if (const auto slot = app.saved_sample_slot; slot && *slot >= 1 && *slot <= samples.size()) {
        if (const auto& ref = samples[static_cast<std::size_t>(*slot - 1)]) name = ref->name;
    }
    Oled::text_centered(buf, 64, 16, FONT_TALL, name, 124, 1);
    Oled::text_centered(buf, 64, 34, FONT_SMALL, "PRESS A TRACK KEY 1-16", 126, 1);
    Oled::text_centered(buf, 64, 41, FONT_SMALL, "TO ASSIGN THE SAMPLE", 126, 1);
    Oled::text_centered(buf, 64, 55, FONT_SMALL, "NO: DO NOT ASSIGN", 126, 1);
}

void draw_send_fx_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    static constexpr std::array<std::string_view, 3> EFFECTS{"DELAY", "REVERB", "CHORUS"};
    // A page number past the last effect shows the last one; app itself is left as it is.
    const std::size_t p = std::min<std::size_t>(app.send_fx_page, SEND_EFFECT_COUNT - 1);
    draw_title_bar(buf, ShortText("{}  {}/3", EFFECTS[p], p + 1));
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t i = SEND_ROWS_PER_EFFECT * p + k;
        const KnobPlace place = knob_place(k, false);
        if (const SendRow& row = SEND_DEFS[i]) {
            // The row index i serves both tables: SEND_DEFS gives the name and the format, the
            // project's fx list the value.
            knob_text(buf, place, send_value_text(*row, fx_value(app.project, i)), row->name, 30);
        } else if (k != 7) {
            // Place 7 gets no square because the volume is drawn there after the loop.
            dotted_square(buf, place);
        }
    }
    // The volume is the ninth row of its effect: 8, 17 and 26 for the three pages, the same
    // indexes that draw_mixer_screen labels DEL, REV and CHR.
    Oled::text_centered(buf, 112, 44, FONT_TALL, ShortText("{}", fx_value(app.project, 9 * p + 8)), 30, 1);
    Oled::fill_rect(buf, 102, 55, 21, 7, 1);
    Oled::text_centered(buf, 112, 56, FONT_SMALL, "VOL", 20, 0);
}

void draw_mixer_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const Project& project = app.project;
    // A nonzero fx[37] splits the external mixer into a left and a right page, making six pages. A
    // list too short to hold that entry counts as not split.
    const bool dual = project.fx.size() > 37 && project.fx[37] != 0;
    const std::uint64_t pages = dual ? 6 : 5;
    // If the split goes off while page 5 is selected, page 4 is shown; the stored page number does
    // not change here.
    const std::uint64_t page = std::min<std::uint64_t>(app.mixer_page, pages - 1);
    static constexpr std::array<std::string_view, 6> TITLES{"COMPRESSOR", "INT MIXER 1", "INT MIXER 2",
                                                            "FX MIXER",   "EXT MIXER",   "EXT MIXER R"};
    const std::string_view title = page == 4 && dual ? "EXT MIXER L" : TITLES[page];

    // Drawn directly rather than with draw_title_bar, because the bar carries a title on the left
    // and the volume, aligned to its right end, instead of one centred text.
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text(buf, 3, 2, FONT_SMALL, ShortText("{} {}/{}", title, page + 1, pages), 0);
    const ShortText volume("VOL {}", fx_value(project, 35));
    Oled::text(buf, 126 - text_width(FONT_SMALL, volume), 2, FONT_SMALL, volume, 0);

    const bool compressor = page == 0;
    const int fit = compressor ? 28 : 30;
    const FxKnobMap knobs = fx_page_knobs(page, dual);
    for (std::size_t k = 0; k < 8; ++k) {
        const KnobPlace place = knob_place(k, compressor);
        if (!knobs[k]) {
            dotted_square(buf, place);
        } else if (knobs[k]->kind == FxKnob::Kind::TrackLevel) {
            // The index counts from 0 and the label from 1, so index 0 reads "TRK1". A track the
            // project lacks shows level 0.
            const std::size_t t = knobs[k]->index;
            const std::int16_t level = t < project.tracks.size() ? project.tracks[t].level : 0;
            knob_text(buf, place, ShortText("{}", level), ShortText("TRK{}", t + 1), fit);
        } else {
            const std::size_t i = knobs[k]->index;
            const SendRow row = fx_row(i);
            const std::string value = row ? send_value_text(*row, fx_value(project, i)) : std::string();
            // The three send volumes take fixed short labels before the row's own name is
            // considered. An index without a row gets an empty value, and an empty label unless it
            // is one of the three.
            const std::string_view label = i == 8    ? "DEL"
                                           : i == 17 ? "REV"
                                           : i == 26 ? "CHR"
                                           : row     ? std::string_view(row->name)
                                                     : std::string_view();
            knob_text(buf, place, value, label, fit);
        }
    }

    if (compressor) {
        Oled::rect(buf, 0, 11, 6, 52, 1);
        float g = 0.0f;
        // Without a running audio engine g stays 0 and only the meter's frame is drawn.
        if (app.audio && app.audio->shared) g = load(app.audio->shared->comp_reduction);
        // 24 is full scale: a reduction of 12 gives 0.5 and a bar of 25 pixels, growing down from
        // the top. NaN needs its own test because it would pass through both max and min. The
        // limit of 1 keeps the bar at 50, inside the 52-pixel frame.
        const double fraction = std::isnan(g) ? 0.0 : std::min(std::max(g / 24.0, 0.0), 1.0);
        const int n = nearest(fraction * 50.0);
        if (n > 0) Oled::fill_rect(buf, 1, 12, 4, n, 1);
    }
}

void draw_kb_setup_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const KbSetup& kb = app.project.kb;
    const Scale& scale = SCALES[std::min<std::size_t>(kb.scale, SCALE_COUNT - 1)];
    // At least 1, because it is the divisor in the root test below.
    const int length = std::max<int>(scale.count, 1);
    draw_title_bar(buf, "KEYBOARD SETUP");

    for (int k = 0; k < 16; ++k) {
        const int x = 16 * (k % 8);
        const int y0 = k < 8 ? 11 : 22;
        const auto note = kb_key_note(k, app.kb_octave, kb.scale, kb.root, kb.fold);
        if (!note) {
            // A key that plays no note shows a row of five dots instead of a box.
            for (int dx = 3; dx <= 11; dx += 2) Oled::set_pixel(buf, x + dx, y0 + 5, 1);
            continue;
        }
        // Counts scale steps from the first key of the lower row, with the upper row starting one
        // scale length higher, but at most 8. In a 7-note scale key 8 is position 0 and keys 15
        // and 0 are both 7, so all three are lit as roots when fold is on.
        const int position = k >= 8 ? k - 8 : std::min(length, 8) + k;
        const bool root = kb.fold && position % length == 0;
        if (root) {
            Oled::fill_round_rect(buf, x + 1, y0, 14, 10, 1);
        } else {
            Oled::rect(buf, x + 1, y0, 14, 10, 1);
        }
        // Note 60 gives 60 % 12 = 0 and 60 / 12 = 5, shown as "C5".
        const ShortText name("{}{}", PITCH_NAMES[*note % 12], *note / 12);
        Oled::text_centered(buf, x + 8, y0 + 2, FONT_SMALL, name, 14, root ? 0 : 1);
    }

    Oled::text_centered(buf, 64, 35, FONT_SMALL, scale.name, 126, 1);
    const auto column = [&buf](int x, const OledFont& font, std::string_view value, std::string_view label) {
        Oled::text_centered(buf, x, 44, font, value, 30, 1);
        Oled::text_centered(buf, x, 57, FONT_SMALL, label, 30, 1);
    };
    // Limited in the same way as the scale lookup above, so that number and name agree; the number
    // shown counts from 1.
    column(16, FONT_TALL, ShortText("{}", std::min<std::size_t>(kb.scale, SCALE_COUNT - 1) + 1), "SCALE");
    // The Euclidean remainder keeps the index within 0 to 11 even for a negative root: -1 gives
    // 11, "B".
    column(48, FONT_TALL, PITCH_NAMES[static_cast<std::size_t>(euclid_mod<int>(kb.root, 12))], "ROOT");
    column(80, FONT_TALL, kb.fold ? "ON" : "OFF", "FOLD");
    column(112, FONT_SMALL, ShortText("OCT {:+}", app.kb_octave), "UP/DN");
}

}  // namespace quill
