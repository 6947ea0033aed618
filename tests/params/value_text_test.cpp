#include "params/value_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/fx_defs.hpp"
#include "params/param_defs.hpp"
#include "params/value_tables.hpp"

namespace quill {
namespace {

struct TextCase {
    int id;
    int value;
    const char* text;
};

// One or more cases for every display kind, with the edge cases of each.
TEST(ParamValueText, EveryDisplayKind) {
    const TextCase cases[] = {
        // Number, Signed
        {7, 127, "127"}, {7, -5, "-5"},
        {4, 5, "+5"}, {4, -5, "-5"}, {4, 0, "+0"},
        // Note: octave by floor division, name by Euclidean modulo
        {0, 60, "C5"}, {0, 0, "C0"}, {0, 127, "G10"}, {0, 61, "C#5"}, {0, -1, "B-1"}, {0, -12, "C-1"},
        {0, -13, "B-2"},
        // NoteLength (LEN of the trig and of the retrig)
        {2, 6, "1/16"}, {2, 21, "INF"}, {2, 0, "0.125st"}, {84, 8, "1/8"},
        // Percent
        {3, 100, "100%"}, {3, 0, "0%"},
        // PlayMode, clamped
        {5, 0, "FWD"}, {5, 2, "FWD.L"}, {5, 3, "REV.L"}, {5, 9, "REV.L"}, {5, -1, "FWD"},
        // Model, clamped
        {10, 0, "VA VCF"}, {10, 8, "VA"}, {10, 23, "HH"}, {10, 40, "HH"}, {10, -2, "VA VCF"},
        // Hold
        {21, 127, "NOTE"}, {21, 126, "126"}, {21, 0, "0"},
        // Pan
        {23, -64, "L64"}, {23, 0, "C"}, {23, 63, "R63"}, {23, -1, "L1"},
        // PrePost
        {28, 0, "PRE"}, {28, 1, "POST"}, {32, 5, "POST"},
        // LfoMult: 1..2K, then the same behind a dot; out of range is clamped
        {34, 0, "1"}, {34, 7, "128"}, {34, 9, "512"}, {34, 10, "1K"}, {34, 11, "2K"},
        {34, 12, ".1"}, {34, 13, ".2"}, {34, 22, ".1K"}, {34, 23, ".2K"}, {34, 99, ".2K"}, {34, -4, "1"},
        // LfoDest: the full row name
        {36, 0, "NONE"}, {36, 25, "F.ENV"}, {44, 68, "CC16"}, {52, 69, "?"}, {36, -3, "NONE"},
        // LfoWave, LfoMode
        {37, 0, "TRI"}, {37, 6, "RND"}, {45, 7, "RND"}, {39, 4, "HLF"}, {47, 9, "HLF"}, {55, -1, "FRE"},
        // Depth: two decimals
        {40, 0, "0.00"}, {40, -64, "-64.00"}, {48, 63, "63.00"},
        // OnOff, EnvMode
        {59, 0, "OFF"}, {59, 1, "ON"}, {78, -1, "ON"}, {60, 0, "AHD"}, {60, 1, "ADSR"},
        // FilterMachine, FilterType
        {72, 0, "MULTI-MODE"}, {72, 1, "LOWPASS 4"}, {72, 5, "LEGACY"}, {72, 6, "LEGACY"},
        {77, 0, "LP"}, {77, 1, "HP"},
        // FillMode
        {80, 0, "---"}, {80, 1, "ON"}, {80, 2, "OFF"}, {80, 3, "OFF"}, {80, -1, "---"},
        // Condition: the negated forms carry "!", no condition never does
        {81, 0, "---"}, {81, -5, "---"}, {81, 1, "PRE"}, {81, 2, "!PRE"}, {81, 3, "NEI"}, {81, 5, "1ST"},
        {81, 8, "!LST"}, {81, 9, "1:2"}, {81, 10, "!1:2"}, {81, 77, "8:8"}, {81, 78, "!8:8"},
        {81, 200, "!8:8"},
        // RetrigRate
        {85, 0, "1/1"}, {85, 9, "1/16"}, {85, 16, "1/80"}, {85, 30, "1/80"}, {85, -1, "1/1"},
        // SliceNote
        {90, 0, "NOTE"}, {90, -1, "NOTE"}, {90, 12, "12"},
        // Segment
        {93, 0, "1/64"}, {93, 6, "1/1"}, {93, 7, "1/1"},
        // Choice: the row's list, below it the first, beyond it "?"
        {96, 1, "LOW"}, {97, 4, "EXP 2"}, {97, 5, "?"}, {100, -3, "CONST RATE"}, {102, 1, "GLISSANDO"},
        // MidiValue: the row's minimum and below read OFF
        {154, -1, "OFF"}, {154, 0, "0"}, {157, -65, "OFF"}, {157, -64, "-64"}, {164, -7, "OFF"},
        // Channel
        {153, 0, "OFF"}, {153, 16, "16"},
        // an id outside the table shows the number
        {196, 42, "42"}, {-1, -3, "-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(param_value_text(c.id, static_cast<std::int16_t>(c.value), {}), c.text)
            << "id " << c.id << " value " << c.value;
}

TEST(ParamValueText, SampleSlotsCutNamesByCharacters) {
    const std::vector<std::string> names{
        "KICK_HARD_01",                 // twelve characters
        "",                             // empty slot
        "\xC3\xA9t\xC3\xA9_snare_x",    // "été_snare_x": multi-byte characters count once
        "ab\xFF\xE2\x82" "cdefgh",      // a stray byte and a cut-off sequence
        "\xF0\x9F\x8E\xB5" "1234567890",  // a four-byte character first
        "SHORT",
    };
    const struct { int v; std::string text; } cases[] = {
        {0, "OFF"},
        {-4, "OFF"},
        {1, "KICK_HAR"},
        {2, ""},
        {3, "\xC3\xA9t\xC3\xA9_snar"},
        {4, "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "cde"},
        {5, "\xF0\x9F\x8E\xB5" "1234567"},
        {6, "SHORT"},
        {7, "---"},
        {1016, "---"},
    };
    for (const auto& c : cases) EXPECT_EQ(param_value_text(pid::SAMP, static_cast<std::int16_t>(c.v), names), c.text) << c.v;
    EXPECT_EQ(param_value_text(pid::SAMP, 1, {}), "---");
}

TEST(NoteLenText, NamedLengthsAndShortestDecimals) {
    const char* expected[22] = {
        "0.125st", "0.1875st", "0.25st", "0.375st", "0.5st", "0.75st", "1/16", "1.5st", "1/8", "3st", "1/4",
        "6st",     "1/2",      "12st",   "1",       "24st",  "32st",   "48st", "64st",  "96st", "128st", "INF",
    };
    for (int v = 0; v < 22; ++v) EXPECT_EQ(note_len_text(static_cast<std::int16_t>(v)), expected[v]) << v;
    EXPECT_EQ(note_len_text(-1), "0.125st");
    EXPECT_EQ(note_len_text(22), "INF");
    EXPECT_EQ(note_len_text(INT16_MIN), "0.125st");
}

TEST(MicroText, ReducedFractionsOfTheBar) {
    const struct { int v; const char* text; } cases[] = {
        {0, "0"},       {1, "+1/384"}, {-1, "-1/384"}, {2, "+1/192"},  {-3, "-1/128"}, {6, "+1/64"},
        {16, "+1/24"},  {24, "+1/16"}, {64, "+1/6"},   {96, "+1/4"},   {127, "+127/384"}, {-128, "-1/3"},
        {48, "+1/8"},   {5, "+5/384"}, {-9, "-3/128"}, {18, "+3/64"},
    };
    for (const auto& c : cases) EXPECT_EQ(micro_text(static_cast<std::int8_t>(c.v)), c.text) << c.v;
}

TEST(SendValueText, EveryRowKind) {
    const struct { std::size_t fx; int v; const char* text; } cases[] = {
        {0, 32, "32"},                                 // Plain
        {1, 0, "OFF"}, {1, 1, "ON"},                   // Switch
        {2, 5, "+5"}, {2, -5, "-5"}, {2, 0, "+0"},     // SignedValue
        // AttackTime (fx 28): short times with two decimals, long ones without
        {28, 0, "0.03"}, {28, 1, "0.10"}, {28, 2, "0.30"}, {28, 3, "1"}, {28, 4, "3"}, {28, 5, "10"},
        {28, 6, "30"}, {28, 7, "0.00"}, {28, -1, "0.00"},
        // ReleaseTime (fx 29)
        {29, 0, "0.1"}, {29, 3, "0.6"}, {29, 5, "2.0"}, {29, 6, "A1"}, {29, 7, "A2"}, {29, 8, "0.0"},
        {29, -1, "0.0"},
        // MakeupGain (fx 30): 0..127 over 0..24 dB
        {30, 0, "0.0"}, {30, 127, "24.0"}, {30, 64, "12.1"}, {30, 200, "24.0"}, {30, -9, "0.0"},
        // CompRatio (fx 31)
        {31, 0, "1.50"}, {31, 1, "2.00"}, {31, 7, "20.00"}, {31, 8, "0.00"}, {31, -1, "0.00"},
        // SidechainSource (fx 32)
        {32, 0, "CMIX"}, {32, 3, "TRK1"}, {32, 21, "IN R"},
        // Mask
        {53, -1, "-1"},
    };
    for (const auto& c : cases) {
        const SendRow row = fx_row(c.fx);
        ASSERT_TRUE(row.has_value()) << c.fx;
        EXPECT_EQ(send_value_text(*row, static_cast<std::int16_t>(c.v)), c.text) << "fx " << c.fx << " value " << c.v;
    }
}

TEST(SidechainSourceText, ShortAndLongForms) {
    const struct { int v; const char* shrt; const char* lng; } cases[] = {
        {0, "CMIX", "COMP MIX"}, {1, "NCMP", "NOT COMP"}, {2, "MAIN", "MAIN"},  {3, "TRK1", "TRK1"},
        {18, "TRK16", "TRK16"},  {19, "IN LR", "IN LR"},  {20, "IN L", "IN L"}, {21, "IN R", "IN R"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sidechain_source_text(static_cast<std::int16_t>(c.v)), c.shrt) << c.v;
        EXPECT_EQ(comp_source_text(static_cast<std::int16_t>(c.v)), c.lng) << c.v;
    }
}

TEST(LfoDestText, PageLabelAndShortName) {
    const struct { int dest; const char* label; const char* name; } cases[] = {
        {0, "", "NONE"},     {-5, "", "NONE"},   {69, "", "?"},        {500, "", "?"},
        {1, "LFO1", "SPD"},  {7, "LFO1", "DEP"}, {8, "LFO2", "SPD"},   {14, "LFO2", "DEP"},
        {15, "SRC", "TUNE"}, {17, "SRC", "SAMP"}, {18, "SRC", "SRC E"}, {21, "SRC", "LEV"},
        {22, "FLTR", "FREQ"}, {23, "FLTR", "FLTR F"}, {25, "FLTR", "ENV"}, {31, "FLTR", "RSET"},
        {32, "FLTR", "BASE"}, {35, "AMP", "ATK"}, {38, "AMP", "SUS"},   {39, "AMP", "REL"},
        {41, "AMP", "VOL"},  {42, "FX", "DEL"},  {48, "FX", "OVER"},   {49, "FLTR", "PB"},
        {53, "FLTR", "CC1"}, {68, "FLTR", "CC16"},
    };
    for (const auto& c : cases) {
        const LfoDestText t = lfo_dest_text(static_cast<std::int16_t>(c.dest));
        EXPECT_EQ(t.label, c.label) << c.dest;
        EXPECT_EQ(t.name, c.name) << c.dest;
    }
}

}  // namespace
}  // namespace quill
