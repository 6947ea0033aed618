// keymap.json records: what the readers accept and reject, and the written form.
#include <gtest/gtest.h>

#include "ui/keymap_model/keymap_json.hpp"

namespace quill {
namespace {

// Covers keymap.json from both sides. The first test writes a small map, looks for fragments of
// the pretty text and reads the text back; the second runs a table of texts through
// keymap_from_json and pins two error strings. The last pins the equality that the round trip
// relies on when it compares the map read back with the map written. What that equality ignores,
// such as the text of a Shift combo, a passing round trip does not prove.
TEST(KeymapJson, WrittenFormReadsBack) {
    Keymap map{6,
               {{{KeyCombo::Kind::Key, "1"}, Action::press({PanelKey::Kind::Trig, 0})},
                {{KeyCombo::Kind::Key, "F5"}, Action::press({PanelKey::Kind::PageKey, 2})},
                {{KeyCombo::Kind::Shift, {}}, Action::press({PanelKey::Kind::Trk, 0})},
                {{KeyCombo::Kind::Chord, "Shift+Minus"}, Action::turn(8, false)}}};
    const std::string text = keymap_to_json_pretty(map);
    // Compares the opening as a whole, so key order, the two-space indent and the nesting of an
    // entry as a two-element array are fixed together, not only the presence of the keys.
    EXPECT_TRUE(text.starts_with(
              "{\n  \"version\": 6,\n  \"entries\": [\n    [\n      {\n        \"Key\": \"1\"\n      },\n"
              "      {\n        \"Press\": {")) << text;
    // The page key was built with index 2 but is written as a name; the table below shows that a
    // number in this place is refused.
    EXPECT_NE(text.find("\"PageKey\": \"Fltr\""), std::string::npos);
    // Shift carries no text, so it is a bare string and not an object. The six leading spaces and
    // the comma place it as the first half of an entry.
    EXPECT_NE(text.find("      \"Shift\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"Turn\": {\n          \"knob\": 8,\n          \"up\": false\n"), std::string::npos);
    const Result<Keymap> back = keymap_from_json(text);
    // Stops the test on a failed read, because the next line dereferences the result.
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, map);
}

TEST(KeymapJson, ReadingRules) {
    // One entry whose combo and action are each in an accepted form. The one row that uses it
    // wraps it in a top-level array, so the refusal comes from that outer form and not from the
    // entry.
    const std::string press = R"([{"Key":"A"},{"Press":"Play"}])";
    struct Case {
        std::string text;
        bool reads;
    };
    // Many rows sit next to a near twin that gives the opposite answer, so a failure points at one
    // rule. Trig 255 reads and 256 does not; version 4294967296 is one more than 32 bits hold;
    // "Shift" reads as a bare string while {"Shift":null} does not. An unknown key is skipped at
    // the top level and inside Turn, but a combo or action object must hold exactly one known key.
    const Case cases[] = {
        {R"({"entries":[]})", true},  // version 0
        {R"({"version":6,"entries":[],"other":{"x":[1]}})", true},
        {R"({"version":6})", false},
        {R"({"version":6,"entries":[],"entries":[]})", false},
        {R"({"version":6,"version":6,"entries":[]})", false},
        {R"({"version":1.0,"entries":[]})", false},
        {R"({"version":4294967296,"entries":[]})", false},
        {"[6,[" + press + "]]", false},  // only the object form
        {R"({"version":6,"entries":[]})", true},
        {"[]", false},
        {"[6]", false},
        {"[6,[],1]", false},
        {"6", false},
        {"", false},
        {R"({"version":6,"entries":[],})", false},
        {R"({"entries":[]} x)", false},
        {R"({"entries":[[{"Key":"A"}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Press":"Play"},1]]})", false},
        {R"({"entries":[["Ctrl",{"Press":{"Trig":255}}]]})", true},
        {R"({"entries":[["Ctrl",{"Press":{"Trig":256}}]]})", false},
        {R"({"entries":[["Alt",{"Press":{"PageKey":"Mod"}}]]})", true},
        {R"({"entries":[["Alt",{"Press":{"PageKey":"mod"}}]]})", false},
        {R"({"entries":[["Alt",{"Press":{"PageKey":{"Mod":null}}}]]})", false},
        {R"({"entries":[["Alt",{"Press":{"PageKey":3}}]]})", false},
        {R"({"entries":[[{"Shift":null},{"Press":"Play"}]]})", false},
        {R"({"entries":[["Shift",{"Press":{"Play":null}}]]})", false},
        {R"({"entries":[[{"Chord":"Shift+Minus"},{"Press":"Play"}]]})", true},
        {R"({"entries":[[{"Key":"A","Chord":"A"},{"Press":"Play"}]]})", false},
        {R"({"entries":[["Key",{"Press":"Play"}]]})", false},
        {R"({"entries":[[{"Hyper":"A"},{"Press":"Play"}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Turn":{"up":true,"knob":3,"x":0}}]]})", true},
        {R"({"entries":[[{"Key":"A"},{"Turn":[3,true]}]]})", true},
        {R"({"entries":[[{"Key":"A"},{"Turn":[3]}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Turn":[3,true,1]}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Turn":{"knob":3}}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Turn":{"knob":3,"knob":4,"up":true}}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Turn":{"knob":256,"up":true}}]]})", false},
        {R"({"entries":[[{"Key":"A"},"Press"]]})", false},
        {R"({"entries":[[{"Key":"A"},"Turn"]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Jump":1}]]})", false},
        {R"({"entries":[[{"Key":"A"},{"Press":"Play","Turn":[1,true]}]]})", false},
        {R"({"entries":[[{"Key":"A"},1]]})", false},
    };
    for (const Case& c : cases) {
        const Result<Keymap> r = keymap_from_json(c.text);
        // The reader's message is added only when the read failed, since a successful result has
        // no error to print.
        EXPECT_EQ(r.ok(), c.reads) << c.text << (r ? "" : "\n  " + r.error());
    }
    // The error naming a missing Turn knob comes before the one for `up`.
    EXPECT_EQ(keymap_from_json(R"({"entries":[[{"Key":"A"},{"Turn":{}}]]})").error(),
              "missing field `knob` at line 1 column 35");
    // Column 35 is the closing bracket of the empty array: the outer array opens at column 12,
    // "Turn" starts at 27 and its value opens at 34.
    EXPECT_EQ(keymap_from_json(R"({"entries":[[{"Key":"A"},{"Turn":[]}]]})").error(),
              "invalid length 0, expected struct variant Action::Turn with 2 elements at line 1 column 35");
}

TEST(KeymapJson, Equality) {
    // The index counts only for Trig and PageKey presses.
    EXPECT_EQ(Action::press({PanelKey::Kind::Play, 1}), Action::press({PanelKey::Kind::Play, 2}));
    EXPECT_NE(Action::press({PanelKey::Kind::Trig, 1}), Action::press({PanelKey::Kind::Trig, 2}));
    EXPECT_NE(Action::turn(1, true), Action::turn(1, false));
    // This is what lets a Shift combo with no text in the file compare equal whatever text the one
    // in memory holds.
    EXPECT_EQ((KeyCombo{KeyCombo::Kind::Shift, "x"}), (KeyCombo{KeyCombo::Kind::Shift, ""}));
    EXPECT_NE((KeyCombo{KeyCombo::Kind::Key, "A"}), (KeyCombo{KeyCombo::Kind::Chord, "A"}));
}

}  // namespace
}  // namespace quill
