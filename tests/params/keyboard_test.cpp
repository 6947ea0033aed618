#include "params/keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quill {
namespace {

constexpr int kChromatic = 0, kMajor = 1, kPentaMinor = 8, kCombo = 14, kLast = 35;
constexpr int N = -1;  // no note

struct KeyCase {
    int key;
    int octave;
    unsigned scale;
    int root;
    bool fold;
    int note;
};

TEST(KbKeyNote, PianoAndFoldedLayouts) {
    const KeyCase cases[] = {
        // piano layout, C major: black keys off the scale and the gaps play nothing
        {1, 0, kMajor, 0, false, N}, {8, 0, kMajor, 0, false, 60}, {15, 0, kMajor, 0, false, 72},
        {9, 0, kMajor, 0, false, 62}, {11, 0, kMajor, 0, false, 65}, {14, 0, kMajor, 0, false, 71},
        {0, 0, kMajor, 0, false, N}, {3, 0, kMajor, 0, false, N}, {7, 0, kMajor, 0, false, N},
        {0, 0, kChromatic, 0, false, N}, {3, 0, kChromatic, 0, false, N},
        // chromatic: every black key sounds
        {1, 0, kChromatic, 0, false, 61}, {2, 0, kChromatic, 0, false, 63}, {4, 0, kChromatic, 0, false, 66},
        {5, 0, kChromatic, 0, false, 68}, {6, 0, kChromatic, 0, false, 70},
        // the root picks the keys without transposing: D major has F# and C#, not F and C
        {4, 0, kMajor, 2, false, 66}, {11, 0, kMajor, 2, false, N}, {1, 0, kMajor, 2, false, 61},
        {8, 0, kMajor, 2, false, N}, {9, 0, kMajor, 2, false, 62},
        {4, 0, kMajor, -10, false, 66},  // a negative root is taken modulo 12 (-10 = D)
        {8, 2, kMajor, 0, false, 84}, {8, -1, kMajor, 0, false, 48},
        // fold: keys 9-16 are the degrees from the root, keys 1-8 continue at degree min(n, 8)
        {8, 0, kMajor, 0, true, 60}, {9, 0, kMajor, 0, true, 62}, {14, 0, kMajor, 0, true, 71},
        {15, 0, kMajor, 0, true, 72}, {0, 0, kMajor, 0, true, 72}, {1, 0, kMajor, 0, true, 74},
        {7, 0, kMajor, 0, true, 84}, {8, 0, kMajor, 3, true, 63}, {8, 1, kMajor, -2, true, 70},
        {8, 0, kPentaMinor, 0, true, 60}, {13, 0, kPentaMinor, 0, true, 72}, {15, 0, kPentaMinor, 0, true, 77},
        {0, 0, kPentaMinor, 0, true, 72},  // n = 5: key 1 is degree 5, an octave up
        {0, 0, kCombo, 0, true, 71},       // n = 9: key 1 continues at degree 8
        {0, 0, kChromatic, 0, true, 68}, {15, 0, kChromatic, 0, true, 67},
        // limited to 0..127
        {15, 5, kMajor, 0, false, 127}, {8, -6, kMajor, 0, false, 0}, {8, 0, kMajor, 200, true, 127},
        {8, 0, kMajor, -300, true, 0}, {8, 2000000000, kMajor, 0, true, 127},
        {8, -2000000000, kMajor, 0, false, 0},
        // a scale beyond the table counts as the last one (LOCRIAN bb3 bb7: 0 1 2 5 6 8 9)
        {9, 0, 200, 0, false, 62}, {10, 0, 200, 0, false, N}, {9, 0, 200, 0, true, 61},
        {9, 0, kLast, 0, false, 62},
        // keys outside 0..15 play nothing
        {16, 0, kMajor, 0, false, N}, {-1, 0, kMajor, 0, true, N},
    };
    for (const auto& c : cases) {
        const auto got = kb_key_note(c.key, c.octave, c.scale, static_cast<std::int16_t>(c.root), c.fold);
        const auto want = c.note < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.note));
        EXPECT_EQ(got, want) << "key " << c.key << " oct " << c.octave << " scale " << c.scale << " root " << c.root
                             << " fold " << c.fold;
    }
}

}  // namespace
}  // namespace quill
