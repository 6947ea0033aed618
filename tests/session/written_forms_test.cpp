// The exact text the session writer produces: the record examples, the float
// and string forms, the session's own fields and the stored pattern slots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "json/values.hpp"
#include "model/record_write.hpp"
#include "session/notation_writer.hpp"
#include "session/session.hpp"

namespace quill {
namespace {

// Pins the exact text of the notation, from single records, floats and strings up to whole
// sessions. The small helpers each start from an empty writer or string, so what they return is
// just the text of one value; written() passes through the json::ValueWriter interface, as record
// writing is not tied to the notation. Whole sessions go through write_session and are too long to
// spell out, so those tests check the start, the end and telling pieces in between.
template <typename T>
std::string written(const T& value) {
    session::NotationWriter w;
    write_value(static_cast<json::ValueWriter&>(w), value);
    return w.take();
}

std::string float_text(float v) {
    std::string s;
    session::append_float(s, v);
    return s;
}

std::string string_text(std::string_view v) {
    std::string s;
    session::append_string(s, v);
    return s;
}

// Builds the expected list without spaces, with a comma before each entry but the first: {1,-2}
// gives [1,-2] and an empty vector gives []. It lets the track example follow whatever values
// Track::create fills in.
std::string values_text(const std::vector<std::int16_t>& values) {
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + std::to_string(values[i]);
    return s + "]";
}

// Records differ in how they treat defaults. A default Metronome or Euclid is written in full,
// while a trig leaves out locks, lock_trig, micro and preset when they are unset, and a preset
// leaves out empty tags and a false protected flag.
TEST(SessionWrittenForms, RecordExamplesByteForByte) {
    Preset preset;
    preset.name = "PAD";
    preset.version = 3;
    preset.machine = Machine::Treska;
    preset.values = {1, -2, 300};
    // Both variants are copied from the plain preset, so each expected text differs from it by one
    // trailing field.
    Preset tagged = preset;
    tagged.tags = {"DARK"};
    Preset protected_preset = preset;
    protected_preset.protected_ = true;

    Trig lock_trig;
    lock_trig.lock_trig = true;
    lock_trig.micro = -12;
    lock_trig.preset = 3;
    Trig note;
    note.on = true;
    note.set_lock(0, 60);
    note.set_lock(1, 100);
    Track track = Track::create("T1", Machine::Oneshot);
    // One slot holding a default pattern, which is written as None instead of a full record.
    const PatternList one_default_pattern(std::vector<Pattern>(1));

    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"row", written(Row{3, 17, 2, 16, std::nullopt, 5, std::int16_t{60}}),
         "(label:3,pattern:17,count:2,len:16,bpm:None,mutes:5,swing:Some(60))"},
        {"slice", written(Slice{0, 960, 480}), "(start:0,end:960,loop:480)"},
        {"metronome", written(Metronome{}), "(on:false,vol:80,sig_n:4,sig_d:4,preroll:0)"},
        {"keyboard setup", written(KbSetup{}), "(scale:0,root:0,fold:false)"},
        {"preset, five fields", written(preset),
         "(name:\"PAD\",version:3,machine:Treska,values:[1,-2,300],sample:None)"},
        {"preset with a tag", written(tagged),
         "(name:\"PAD\",version:3,machine:Treska,values:[1,-2,300],sample:None,tags:[\"DARK\"])"},
        {"protected preset", written(protected_preset),
         "(name:\"PAD\",version:3,machine:Treska,values:[1,-2,300],sample:None,protected:true)"},
        {"song", written(Song{}), "(name:\"\",rows:[],end_loop:true,bpm:None)"},
        {"sample slot", written(std::optional<SampleRef>(SampleRef{"KICK", "factory:drums/kick"})),
         "Some((name:\"KICK\",path:\"factory:drums/kick\"))"},
        {"empty trig", written(Trig{}), "(on:false)"},
        {"trig with locks", written(note), "(on:true,locks:[(0,60),(1,100)])"},
        {"lock trig", written(lock_trig), "(on:false,lock_trig:true,micro:-12,preset:Some(3))"},
        {"euclid", written(Euclid{}), "(on:false,pl1:4,pl2:0,ro1:0,ro2:0,tro:0,op:0)"},
        {"track without trigs", written(track),
         "(name:\"T1\",machine:Oneshot,values:" + values_text(track.values) + ",level:100,muted:false,steps:[])"},
        {"quantize", written(Quant{}), "(trk:(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0),ptn:0)"},
        {"default pattern slot", written(patterns_field(one_default_pattern)), "[None]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// Position in the list is the step number, so steps 0 and 1 must still be written as (on:false) to
// keep the third in place. Everything after it is dropped; the closing bracket and parenthesis in
// the search text prove that the list ends there.
TEST(SessionWrittenForms, StepsEndAtTheLastTrigThatIsNotEmpty) {
    Track track = Track::create("T1", Machine::Oneshot);
    track.steps[2].micro = -1;  // not empty, though it does not play
    const std::string text = written(track);
    EXPECT_NE(text.find(",steps:[(on:false),(on:false),(on:false,micro:-1)])"), std::string::npos) << text;
}

// The pairs around each limit fix where the form changes: 0.0001 is plain but 9.9e-5 takes an
// exponent, and 1e15 is plain but 1e16 does not. Plain whole numbers carry ".0", exponent forms do
// not. Comparing text also checks the signs of zero and NaN, which == on floats cannot.
TEST(SessionWrittenForms, FloatsAreShortestWithTheirOwnExponentRule) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {120.0f, "120.0"},
        {123.5f, "123.5"},
        {0.1f, "0.1"},
        {-0.0f, "-0.0"},
        {0.0001f, "0.0001"},
        {9.9e-5f, "9.9e-5"},
        {1.5e-5f, "1.5e-5"},
        {1e15f, "1000000000000000.0"},
        {1e16f, "1e16"},
        {3.4028235e38f, "3.4028235e38"},
        {1e-45f, "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "-NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(SessionWrittenForms, StringsEscapeWhatCannotStandForItself) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"KICK 1", R"("KICK 1")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\t\n\r", R"("\t\n\r")"},
        {"say \"hi\" it's \\", R"("say \"hi\" it\'s \\")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                 // é stays
        {"e\xCC\x81", R"("e\u{301}")"},                     // a combining accent
        {"\xC2\xA0|\xE2\x80\x8B|\xC2\xAD", R"("\u{a0}|\u{200b}|\u{ad}")"},  // no-break space, zero width, soft hyphen
        {"\xEE\x80\x80|\xF4\x8F\xBF\xBF", R"("\u{e000}|\u{10ffff}")"},    // private use, unassigned
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},       // an emoji is printable
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},                 // not UTF-8: U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(string_text(c.text), c.expected) << c.expected;
}

TEST(SessionWrittenForms, SessionFieldsAndPath) {
    Session s;
    s.project = Project::create();
    Result<std::string> text = write_session(s);
    ASSERT_TRUE(text) << text.error();
    EXPECT_TRUE(text->starts_with("(project:(version:3,bpm:120.0,swing:50,length:16,master:100,tracks:[(name:\"T1\","))
        << text->substr(0, 120);
    EXPECT_TRUE(text->ends_with(",name:\"\"),path:None,track:0,page:Trig)")) << text->substr(text->size() - 80);
    EXPECT_EQ(text->find(' '), std::string::npos);
    EXPECT_EQ(text->find('\n'), std::string::npos);

    // 128 stored patterns at their defaults: 128 None.
    std::string all_none = "patterns:[None";
    // Starts at 1 because the first None is already in the text: 1 + 127 makes 128. The
    // "],current:0," added afterwards rules out a further slot.
    for (int i = 1; i < 128; ++i) all_none += ",None";
    all_none += "],current:0,";
    EXPECT_NE(text->find(all_none), std::string::npos);

    // Each backslash is doubled in the written text; the raw string below shows the two characters
    // as they stand in the output.
    s.path = "C:\\Songs\\one.quillbeat.json";
    s.track = 3;
    s.page = Page::Fx;
    text = write_session(s);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->ends_with(R"(,path:Some("C:\\Songs\\one.quillbeat.json"),track:3,page:Fx))")) << text->substr(text->size() - 80);
}

TEST(SessionWrittenForms, APatternThatDiffersOnlyInItsNameIsWrittenWhole) {
    Session s;
    s.project = Project::create();
    s.project.patterns.edit(1).name = "VERSE";
    // Zero is a set value here, not an absent one, so the field is written as Some(0).
    s.project.kit_slot = 0;
    Result<std::string> text = write_session(s);
    ASSERT_TRUE(text);
    // Slot 0 is untouched and stays None. Changing the name alone makes slot 1 differ from a
    // default pattern, so it is written from its tracks on.
    EXPECT_NE(text->find("patterns:[None,Some((tracks:["), std::string::npos);
    EXPECT_NE(text->find(",name:\"VERSE\"))"), std::string::npos);
    // The project's own skipped fields: only the kit slot is present.
    EXPECT_TRUE(text->ends_with(",name:\"\",kit_slot:Some(0)),path:None,track:0,page:Trig)")) << text->substr(text->size() - 80);
}

TEST(SessionWrittenForms, APathThatIsNotUtf8IsAWriteError) {
    Session s;
    s.project = Project::create();
    // The byte 0xFF cannot occur in UTF-8. In ordinary strings such a byte is replaced by U+FFFD,
    // but a path changed that way would name another file, so the whole write fails.
    s.path = std::filesystem::path("/home/me/\xFF.quillbeat.json");
    const Result<std::string> text = write_session(s);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "path contains invalid UTF-8 characters");

    // Starts with old text to show that a failed write empties the caller's buffer and leaves
    // neither the earlier contents nor a partial session.
    std::string buffer = "old";
    EXPECT_FALSE(write_session(s, buffer));
    EXPECT_EQ(buffer, "");
}

TEST(SessionWrittenForms, FlagsAreBareBooleans) {
    EXPECT_EQ(write_flag(true), "true");
    EXPECT_EQ(write_flag(false), "false");
    // Spaces and a comment around the value are accepted, but a second value after it is not, as
    // the last check shows. The three failing inputs give different error numbers, so a wrong
    // value, empty text and leftover text can be told apart.
    EXPECT_EQ(read_flag(" true // on\n").value, std::optional<bool>(true));
    EXPECT_EQ(read_flag("false").value, std::optional<bool>(false));
    EXPECT_EQ(read_flag("1").error.number(), 8);
    EXPECT_EQ(read_flag("").error.number(), 3);
    EXPECT_EQ(read_flag("true false").error.number(), 38);
}

}  // namespace
}  // namespace quill
