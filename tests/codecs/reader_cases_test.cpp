// The reading rules of the records and their exact error texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "json/values.hpp"
#include "model/json_read.hpp"
#include "model/library_files.hpp"
#include "model/project.hpp"
#include "model/settings.hpp"
#include "model/settings_schema.hpp"

namespace quill {
namespace {

// A minimal project: the seven required keys, then `tail`.
std::string project_text(const std::string& tail = "") {
    // The literal leaves the object open and the closing brace comes after the tail, so a tail
    // must start with a comma: ,"bpm":1 makes a second bpm key. Tests of a value deep in a project
    // use this to get past the required keys.
    return R"({"version":3,"bpm":120,"swing":50,"length":16,"master":100,"tracks":[],"samples":[])" + tail + "}";
}

std::string euc(int n, const std::string& extra = "") {
    std::string s = "[";
    // The comma goes before each object but the first. The conversion to std::string is needed
    // because two character pointers cannot be added.
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"on":false,"pl1":4,"pl2":0,"ro1":0,"ro2":0,"tro":0,"op":0})";
    // The extra text lands before the closing bracket, so euc(16, ",1") has a seventeenth element
    // and euc(16, ",") ends in a stray comma.
    return s + extra + "]";
}

std::string track_text(const std::string& steps) {
    // The steps go in as raw JSON without quotes, so a caller can pass a wrong kind such as {} or
    // [null].
    return R"({"name":"T","machine":"Grid","values":[1,2],"level":100,"muted":false,"steps":)" + steps + "}";
}

// A JSON array of n ones.
std::string numbers(int n) {
    std::string s = "[";
    // Three gives [1,1,1], and zero gives an empty array.
    for (int i = 0; i < n; ++i) s += i ? ",1" : "1";
    return s + "]";
}

// The default settings in the array form, with `extra` elements more.
std::string settings_array(int extra) {
    json::Writer w(json::Form::Compact);
    w.begin_array();
    const Settings s;
    // Walks the schema by index, so the values are written in the order of FIELDS. A field added
    // to the schema joins the array without a change here, and settings_array(0) stays exactly
    // full length.
    for (std::size_t f = 0; f < std::size(Schema<Settings>::FIELDS); ++f)
        Schema<Settings>::visit(s, f, [&](const auto& v) {
            json::write_value(w, v);
            return true;
        });
    // With one extra, the array is one element longer than the schema, which the table expects to
    // fail with "trailing characters".
    for (int i = 0; i < extra; ++i) w.integer(1);
    w.end_array();
    return w.take();
}

// Reads a record directly, with no project or pattern around it. Like the lambdas below it turns
// success into an empty string, which is how the table tells a text that reads from one that
// fails.
template <typename T>
std::string error_of(const std::string& text) {
    json::ReadResult<T> r = json::read_text<T>(text);
    return r.value ? std::string() : r.error;
}

using Reader = std::function<std::string(const std::string&)>;

// The five lambdas wrap the public entry points, each with its own result type, into one signature
// from text to error. That lets a single table mix them with the readers made from error_of.
const Reader PROJECT = [](const std::string& t) {
    auto r = Project::from_json(t);
    return r ? std::string() : r.error();
};
const Reader PATTERN = [](const std::string& t) {
    auto r = Pattern::from_json(t);
    return r ? std::string() : r.error();
};
const Reader PRESET = [](const std::string& t) {
    auto r = preset_from_json(t);
    return r ? std::string() : r.error();
};
const Reader KIT = [](const std::string& t) {
    auto r = kit_from_json(t);
    return r ? std::string() : r.error();
};
const Reader SETTINGS = [](const std::string& t) {
    auto r = settings_from_json(t);
    return r ? std::string() : r.error();
};
// These records are parts of larger files and are read on their own here, so a row can hold just
// the record in question.
const Reader TRIG = error_of<Trig>;
const Reader TRACK = error_of<Track>;
const Reader ROW = error_of<Row>;
const Reader SLICE = error_of<Slice>;
const Reader KIT_TRACK = error_of<KitTrack>;

struct Case {
    // Points at one of the readers above, which live as long as the program, so a row does not
    // copy a std::function.
    const Reader* read;
    std::string text;
    // Holds the message without its position; the loop checks that a position follows, and the
    // Positions test checks some exact values.
    std::string error;  // the message; "" = reads
};

// In the array form the message names the full number of fields even where fewer are enough,
// because trailing fields with defaults may be left out. Project says 25 elements when given 6,
// yet reads with 7; Row says 7 when given 5, yet reads with 6; Preset says 8 when given 3, yet
// reads with 4. Settings reads even an empty array. Too many elements fail in another way, as
// trailing characters.
TEST(ReaderCases, MessagesOfTheParts) {
    const std::string P = project_text();
    // An error is reported where reading meets it, so a bad value wins over keys still missing: a
    // swing of 50.0 fails as floating point though four required keys are absent. If only keys are
    // missing, {"swing":50} names version, the first of them. Keys match by case, so "Version"
    // counts as unknown and version as missing. Unknown values are skipped but must be valid JSON,
    // even 5000 arrays deep. Width rows sit just past a limit, such as 128 for i8 or 256 for u8.
    const Case cases[] = {
        // Syntax, white space, BOM, trailing values.
        {&PROJECT, "", "EOF while parsing a value"},
        {&PROJECT, "\xEF\xBB\xBF" + P, "expected value"},
        {&PROJECT, " \t\r\n" + P + " \n", ""},
        {&PROJECT, P + " {}", "trailing characters"},
        {&PROJECT, R"({"version":3,)", "EOF while parsing a value"},
        {&PROJECT, R"({"version" 3})", "expected `:`"},
        {&PROJECT, R"({"version":3 "bpm":1})", "expected `,` or `}`"},
        {&PROJECT, R"({"version":3,})", "trailing comma"},
        {&PROJECT, R"({1:2})", "key must be a string"},
        {&PROJECT, R"({"name":"a)", "EOF while parsing a string"},
        {&PROJECT, project_text(R"(,"name":"\q")"), "invalid escape"},
        {&PROJECT, project_text(",\"name\":\"a\x01\""), "control character (\\u0000-\\u001F) found while parsing a string"},
        {&PROJECT, project_text(R"(,"name":"\uD800")"), "unexpected end of hex escape"},
        {&PROJECT, project_text(R"(,"zz":tru)"), "expected ident"},
        {&PROJECT, R"({"version":3,"bpm":1e999})", "number out of range"},
        {&PROJECT, project_text(R"(,"zz":-)"), "invalid number"},
        // Required, unknown and duplicate keys; the array form.
        {&PROJECT, R"({"version":3,"bpm":1,"swing":50,"length":16,"master":1,"tracks":[]})", "missing field `samples`"},
        {&PROJECT, R"({"swing":50})", "missing field `version`"},
        {&PROJECT, R"({"Version":3,"bpm":1,"swing":50,"length":16,"master":1,"tracks":[],"samples":[]})",
         "missing field `version`"},
        {&PROJECT, project_text(R"(,"bpm":1)"), "duplicate field `bpm`"},
        {&PROJECT, project_text(R"(,"zz":{"a":[1,{"b":null}]})"), ""},
        {&PROJECT, project_text(",\"zz\":" + std::string(5000, '[') + std::string(5000, ']')), ""},
        {&PROJECT, project_text(R"(,"zz":[1,])"), "trailing comma"},
        {&PROJECT, R"([3,120,50,16,100,[]])", "invalid length 6, expected struct Project with 25 elements"},
        {&PROJECT, R"([3,120,50,16,100,[],[]])", ""},
        {&PROJECT, R"("x")", "invalid type: string \"x\", expected struct Project"},
        {&PROJECT, "null", "invalid type: null, expected struct Project"},
        // Value kinds and widths.
        {&PROJECT, R"({"version":3,"bpm":120,"swing":50.0})", "invalid type: floating point `50.0`, expected i16"},
        {&PROJECT, project_text(R"(,"current":-1)"), "invalid value: integer `-1`, expected usize"},
        {&PROJECT, R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {&PROJECT, project_text(R"(,"protected":1)"), "invalid type: integer `1`, expected a boolean"},
        {&PROJECT, project_text(R"(,"name":null)"), "invalid type: null, expected a string"},
        {&PROJECT, project_text(R"(,"kit_slot":null)"), ""},
        {&PROJECT, project_text(R"(,"fx":{})"), "invalid type: map, expected a sequence"},
        // Metronome and fixed arrays.
        {&PROJECT, project_text(R"(,"metro":{"vol":90})"), "missing field `on`"},
        {&PROJECT, project_text(R"(,"metro":{"on":true,"vol":90})"), ""},
        {&PROJECT, project_text(R"(,"metro":[true])"), "invalid length 1, expected struct Metronome with 5 elements"},
        {&PROJECT, project_text(R"(,"metro":[true,90,4,4,0,1])"), "trailing characters"},
        {&PROJECT, project_text(",\"euc\":" + euc(15)), "invalid length 15, expected an array of length 16"},
        {&PROJECT, project_text(",\"euc\":" + euc(16, ",1")), "trailing characters"},
        {&PROJECT, project_text(",\"euc\":" + euc(16, ",")), "trailing comma"},
        {&PROJECT, project_text(R"(,"euc":3)"), "invalid type: integer `3`, expected an array of length 16"},
        {&PROJECT, project_text(R"(,"quant":{"trk":[0,0],"ptn":0})"), "invalid length 2, expected an array of length 16"},
        {&PROJECT, project_text(R"(,"setup":{})"), ""},
        {&PROJECT, project_text(R"(,"songs":[{}],"patterns":[null,null])"), ""},
        {&PROJECT, project_text(R"(,"samples":[null])"), "duplicate field `samples`"},
        // Patterns, setup records and rows.
        {&PATTERN, R"({})", "missing field `tracks`"},
        {&PATTERN, R"({"tracks":[]})", "missing field `length`"},
        {&PATTERN, R"([[]])", "invalid length 1, expected struct Pattern with 11 elements"},
        {&PATTERN, R"({"tracks":[],"length":16,"kit_slot":null,"zz":[]})", ""},
        {&PATTERN, R"({"tracks":[],"length":16,"euc":[{"on":false,"pl1":4,"pl2":0,"ro1":0,"ro2":0,"tro":0}]})",
         "missing field `op`"},
        {&PATTERN, R"({"tracks":[],"length":16,"quant":{"trk":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"ptn":256}})",
         "invalid value: integer `256`, expected u8"},
        {&PATTERN, R"({"tracks":[],"length":16,"euc":[[true,1,1,-129]]})", "invalid value: integer `-129`, expected i8"},
        {&PATTERN, R"({"tracks":[],"length":16,"kb":[1,2]})", "invalid length 2, expected struct KbSetup with 3 elements"},
        {&PATTERN, R"({"tracks":[],"length":16,"quant":[[]]})", "invalid length 0, expected an array of length 16"},
        {&PATTERN, R"({"tracks":[],"length":16,"setup":"x"})", "invalid type: string \"x\", expected struct Setup"},
        {&PATTERN, R"({"tracks":[],"length":16,"setup":{"tlen":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]}})",
         "trailing characters"},
        {&ROW, R"({"pattern":1,"count":1,"len":16})", "missing field `label`"},
        {&ROW, R"({"label":1,"pattern":1,"count":1,"len":16,"mutes":0})", ""},
        {&ROW, R"([1,2,1,16,120.5,0])", ""},
        {&ROW, R"([1,2,1,16,0])", "invalid length 5, expected struct Row with 7 elements"},
        {&ROW, R"(3)", "invalid type: integer `3`, expected struct Row"},
        // Tracks, trigs, locks, slices and machines.
        {&TRIG, R"({})", "missing field `on`"},
        {&TRIG, R"([])", "invalid length 0, expected struct Trig with 5 elements"},
        {&TRIG, R"({"on":true,"preset":null})", ""},
        {&TRIG, R"({"on":true,"locks":[[1,2,3]]})", "trailing characters"},
        {&TRIG, R"({"on":true,"locks":[[1]]})", "invalid length 1, expected a tuple of size 2"},
        {&TRIG, R"({"on":true,"locks":[[300,2]]})", "invalid value: integer `300`, expected u8"},
        {&TRIG, R"({"on":true,"locks":[[1,-32769]]})", "invalid value: integer `-32769`, expected i16"},
        {&TRIG, R"({"on":true,"micro":128})", "invalid value: integer `128`, expected i8"},
        {&TRIG, R"({"on":true,"preset":256})", "invalid value: integer `256`, expected u8"},
        {&TRACK, track_text("[null]"), "invalid type: null, expected struct Trig"},
        {&TRACK, track_text("{}"), "invalid type: map, expected a sequence"},
        {&TRACK, R"({"name":"T","machine":"Grid","values":[],"level":1,"steps":[]})", "missing field `muted`"},
        {&TRACK, R"(["T","Grid",[],1,false])", "invalid length 5, expected struct Track with 7 elements"},
        {&TRACK, R"(["T",{"Grid":null},[],1,false,[]])", ""},
        {&TRACK, R"(["T","oneshot",[],1,false,[]])",
         "unknown variant `oneshot`, expected one of `Oneshot`, `Treska`, `Repitch`, `Grid`, `Slice`, `Stretch`, "
         "`Werp`, `Midi`"},
        {&TRACK, R"(["T",0,[],1,false,[]])", "expected value"},
        {&TRACK, R"(["T",{"Grid":1},[],1,false,[]])", "invalid type: integer `1`, expected unit"},
        {&TRACK, R"(["T",{"Grid":null,"Midi":null},[],1,false,[]])", "expected value"},
        {&TRACK, R"(["T",{},[],1,false,[]])", "expected value"},
        {&SLICE, R"({"start":-1,"end":0,"loop":0})", "invalid value: integer `-1`, expected u32"},
        {&SLICE, R"({"start":0,"loop":0})", "missing field `end`"},
        {&SLICE, R"([0,1])", "invalid length 2, expected struct Slice with 3 elements"},
        // Presets, kits and settings.
        {&PRESET, R"({"values":[]})", "missing field `name`"},
        {&PRESET, R"({"name":"P","values":[]})", "missing field `machine`"},
        {&PRESET, R"(["P",1,"Midi"])", "invalid length 3, expected struct Preset with 8 elements"},
        {&PRESET, R"(["P",1,"Midi",[]])", ""},
        {&KIT, R"({"name":"K","fx":[]})", "missing field `tracks`"},
        {&KIT, R"(["K",1,[]])", "invalid length 3, expected struct Kit with 5 elements"},
        {&KIT_TRACK, R"(["T","Midi",[],100])", "invalid length 4, expected struct KitTrack with 6 elements"},
        {&KIT_TRACK, R"(["T","Midi",[],100,null])", ""},
        {&KIT_TRACK, R"({"name":"T","machine":"Midi","values":[],"level":1})", ""},
        {&SETTINGS, settings_array(1), "trailing characters"},
        {&SETTINGS, settings_array(0), ""},
        {&SETTINGS, numbers(3), ""},
        {&SETTINGS, R"("x")", "invalid type: string \"x\", expected struct Settings"},
        {&SETTINGS, R"({"led":256})", "invalid value: integer `256`, expected u8"},
        {&SETTINGS, R"({"track_ch":[1,2]})", "invalid length 2, expected an array of length 16"},
        {&SETTINGS, R"([])", ""},
    };
    for (const Case& c : cases) {
        // Gives an empty string if the text was read, and the full message with its position
        // otherwise.
        const std::string error = (*c.read)(c.text);
        if (c.error.empty()) {
            // The failure output is cut to 200 characters because one row holds 10,000 brackets.
            EXPECT_EQ(error, "") << c.text.substr(0, 200);
        } else {
            // Asking for " at line " straight after the message makes the match exact: a longer
            // message with the same beginning fails, while the position itself stays free.
            EXPECT_TRUE(error.starts_with(c.error + " at line ")) << c.text.substr(0, 200) << "\n  gave: " << error;
        }
    }
}

TEST(ReaderCases, Positions) {
    // No character was read, so the column is 0; columns otherwise count from 1.
    EXPECT_EQ(PROJECT(""), "EOF while parsing a value at line 1 column 0");
    // The byte order mark is not skipped, and the error falls on its first byte.
    EXPECT_EQ(PROJECT("\xEF\xBB\xBF{}"), "expected value at line 1 column 1");
    // Column 11 is the closing quote of the second key: two spaces, then nine characters for the
    // quoted name. The duplicate is therefore reported before its value is read.
    EXPECT_EQ(PROJECT("{\n  \"version\": 3,\n  \"version\": 4\n}"), "duplicate field `version` at line 3 column 11");
    EXPECT_EQ(PROJECT(project_text() + "\n x"), "trailing characters at line 2 column 2");
}

TEST(ReaderCases, ReadValuesAndDefaults) {
    // Only the required keys: every other field at its default.
    auto p = Project::from_json(project_text());
    ASSERT_TRUE(p) << p.error();
    // The comparison covers the required fields too, so the numbers in project_text have to match
    // the defaults of Project. A changed default needs the same change there.
    Project expected = Project{};
    // The text gives an empty track list, which is kept empty on reading and not filled with
    // default tracks.
    expected.tracks.clear();
    EXPECT_TRUE(*p == expected);

    // Steps: 3 trigs are filled to 128, 130 are cut to 128, in both forms.
    std::string three = "[{\"on\":true},{\"on\":false},{\"on\":true,\"micro\":-3}]";
    std::string many = "[";
    // Each trig is in the array form with just its first field, so this text tests the short form
    // and the cut to 128 together.
    for (int i = 0; i < 130; ++i) many += i ? ",[true]" : "[true]";
    many += "]";
    for (const std::string& steps : {three, many}) {
        json::ReadResult<Track> t = json::read_text<Track>(track_text(steps));
        ASSERT_TRUE(t.value) << t.error;
        // Stops here on a wrong size, since the checks below index up to step 127.
        ASSERT_EQ(t.value->steps.size(), 128u);
        EXPECT_TRUE(t.value->steps[2].on);
        // In the short text step 127 is filler and off. In the long one it is the 128th of 130
        // trigs that are all on, so it must be on.
        EXPECT_EQ(t.value->steps[127].on, steps == many);
        EXPECT_EQ(t.value->machine, Machine::Grid);
    }

    // A pattern of only tracks and length is the default pattern otherwise.
    auto pat = Pattern::from_json(R"({"tracks":[],"length":7})");
    ASSERT_TRUE(pat);
    Pattern def;
    // As with the project, an empty track list in the text stays empty, so the default tracks have
    // to go before comparing.
    def.tracks.clear();
    def.length = 7;
    EXPECT_TRUE(*pat == def);

    // Presets and kits without version are version 1; a Song {} loops.
    EXPECT_EQ(preset_from_json(R"({"name":"P","machine":"Midi","values":[]})")->version, 1u);
    EXPECT_EQ(kit_from_json(R"({"name":"K","tracks":[],"fx":[]})")->version, 1u);
    // An empty object is enough for a Song, so end_loop has to come from its default, which is
    // true.
    EXPECT_TRUE(json::read_text<Song>("{}").value->end_loop);

    // The same lock id twice reads as two locks, in order.
    auto trig = json::read_text<Trig>(R"({"on":false,"locks":[[5,1],[5,-2]]})");
    ASSERT_TRUE(trig.value);
    // Checks the size before the second lock is indexed. A reader that merged equal ids would
    // leave one lock and stop the test here.
    ASSERT_EQ(trig.value->locks.size(), 2u);
    EXPECT_EQ(trig.value->locks[1].value, -2);
}

}  // namespace
}  // namespace quill
