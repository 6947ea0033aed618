// Session texts the reader accepts and refuses, with the number of each
// refusal: the written form and the wider forms the notation allows, the record
// rules, the widths of the fields and the values read over in unknown fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "session/session.hpp"

namespace quill {
namespace {

// The smallest project record that reads: its seven required fields.
const std::string PROJECT = "(version:3,bpm:120.0,swing:50,length:16,master:100,tracks:[],samples:[])";

// A session text with the given fields after the project.
std::string with(const std::string& fields) { return "(project:" + PROJECT + "," + fields + ")"; }

// A session whose project carries `fields` after its required ones.
std::string project_with(const std::string& fields) {
    std::string p = PROJECT;
    // The fields go in before the closing parenthesis: "current:300" makes the record end in
    // "samples:[],current:300)". An empty argument would leave a trailing comma, which the reader
    // takes.
    p.insert(p.size() - 1, "," + fields);
    // track and page are given as well, since without them even good fields would end in error 43.
    return "(project:" + p + ",track:0,page:Trig)";
}

std::string repeat(const std::string& s, int n, const std::string& sep = ",") {
    std::string out;
    // The separator goes between items only, so a trailing comma has to be added by the caller. An
    // empty separator gives unbroken runs such as "A(A(".
    for (int i = 0; i < n; ++i) out += (i ? sep : "") + s;
    return out;
}

// One full record of the 16 that euc holds. In the table 15 of them fail with 40 and 17 with 23,
// so too few and too many are told apart.
const std::string EUCLID = "(on:false,pl1:4,pl2:0,ro1:0,ro2:0,tro:0,op:0)";

// A session whose project has one track: `track` holds its fields after the name.
std::string one_track(const std::string& track) {
    // The project is written out here, not taken from PROJECT: that one already has a tracks
    // field, and a known field given twice is refused. The track's name is fixed, so callers start
    // with the machine.
    return "(project:(version:3,bpm:120.0,swing:50,length:16,master:100,samples:[],tracks:[(name:\"T\"," + track +
           ")]),track:0,page:Trig)";
}

std::string trig_steps(const std::string& trigs) {
    // The other fields of the track are valid, so a refusal comes from the trigs. The cases built
    // on this show the integer widths: micro takes 127 but not 128, a lock's id 255 but not 256,
    // and a lock's value goes down to -32768.
    return one_track("machine:Oneshot,values:[],level:1,muted:false,steps:[" + trigs + "]");
}

struct Case {
    const char* what;
    std::string text;
    int error;  // 0: reads
};

// Only the outcome of each text is compared here; the values read are checked in the next test. A
// number can name what the reader wanted next and not the whole mistake: in "page:Trig()" the
// value is finished after Trig, so the parenthesis gives 9, the same as a forgotten comma between
// fields.
TEST(SessionReaderTable, AcceptsAndRefusesWithTheErrorNumbers) {
    // Field names are matched exactly. "Track:0" is therefore an unknown field, read over like
    // "zoom", and the refusal is 43 for the missing track. Unknown fields may repeat, while a
    // known one given twice is 44. Their values still have to be well formed: "a:'ab'" fails with
    // 10. For integers the field's own width counts: 18446744073709551615 is 2^64 - 1 and fits
    // track, one more is 30. A suffix has to name the field's type, so 3u8 for track is 39.
    const Case cases[] = {
        // The written form and the forms around it.
        {"written form", with("path:None,track:0,page:Trig"), 0},
        {"no path", with("track:0,page:Trig"), 0},
        {"other order, trailing comma", "(page:Mod,track:2,project:" + PROJECT + ",)", 0},
        {"white space and comments",
         "  /* a /* nested */ comment */ (\n project // line\n :" + PROJECT + " ,\r\n\ttrack\xE2\x80\xA8:\xC2\x85" "3 ,"
         "\xE2\x80\x8E page : Fx , ) // end\n\t",
         0},
        {"own record name", "Session" + with("track:0,page:Trig"), 0},
        {"raw record name", "r#Session" + with("track:0,page:Trig"), 0},
        {"misspelt record name", "Sesion" + with("track:0,page:Trig"), 20},
        {"another record's name", "(project:Pattern" + PROJECT + ",track:0,page:Trig)", 20},
        {"map with quoted names", "{\"project\":" + PROJECT + ",\"track\":0,\"page\":\"Trig\"}", 22},
        {"empty text", "", 3},
        {"cut short", with("track:0,page:Trig").substr(0, 40), 3},
        // Required and repeated fields.
        {"no track", with("page:Trig"), 43},
        {"no page", with("track:0"), 43},
        {"no project", "(track:0,page:Trig)", 43},
        {"track twice", with("track:0,track:1,page:Trig"), 44},
        {"unknown field twice", with("zoom:1,zoom:2,track:0,page:Trig"), 0},
        {"Track with a capital", with("Track:0,page:Trig"), 43},
        {"field without colon", with("track 0,page:Trig"), 18},
        {"fields without comma", with("track:0 page:Trig"), 9},
        {"no field name", with("track:0,,page:Trig"), 28},
        // Unknown fields, whatever their value.
        {"unknown map, list, pair",
         with("extra:{\"a\":[1,(2,3)],(4):Some(x),b'k':'c'},track:0,page:Trig"), 0},
        {"unknown scalars",
         with("a:'\\n',b:b\"by\\x01tes\",c:br#\"raw\"#,d:r##\"a\"#b\"##,e:-1.5e3f64,f:0xFFu8,g:-inf,h:()," "i:Unit,j:Some(Thing(1,x:2))," "k:b'\\'',track:0,page:Trig"),
         0},
        {"unknown unicode name", with("gr\xC3\xB6\xC3\x9F" "e:1,r#x.y-z:2,track:0,page:Trig"), 0},
        {"unknown malformed char", with("a:'ab',track:0,page:Trig"), 10},
        {"unknown malformed byte", with("a:b'ab',track:0,page:Trig"), 11},
        {"unknown malformed byte string", with("a:b\"\\q\",track:0,page:Trig"), 26},
        {"unknown map without }", with("a:{1:2 3},track:0,page:Trig"), 19},
        {"three nested lists", with("a:[[[1]]],track:0,page:Trig"), 0},
        {"lists nested past the budget", with("a:" + std::string(70, '[') + std::string(70, ']') + ",track:0,page:Trig"), 48},
        {"records nested past the budget", with("a:" + repeat("A(", 70, "") + std::string(70, ')') + ",track:0,page:Trig"), 48},
        // Variants.
        {"every page", with("track:0,page:Mod"), 0},
        {"page in lower case", with("track:0,page:trig"), 41},
        {"page with parentheses", with("track:0,page:Trig()"), 9},
        {"page as a string", with("track:0,page:\"Trig\""), 28},
        {"machine in lower case", one_track("machine:treska,values:[],level:1,muted:false,steps:[]"), 41},
        {"machine Treska", one_track("machine:Treska,values:[],level:1,muted:false,steps:[]"), 0},
        // Optional values.
        {"path present, trailing comma", with("path:Some ( \"a\" , ),track:0,page:Trig"), 0},
        {"path without Some", with("path:\"a\",track:0,page:Trig"), 15},
        {"path without its )", with("path:Some(\"a\" track:0,page:Trig"), 16},
        {"Some for a plain field", with("track:Some(5),page:Trig"), 14},
        {"pool slot without Some", project_with("pool:[(name:\"P\",machine:Oneshot,values:[])]"), 15},
        {"pool slot", project_with("pool:[None,Some(Preset(name:\"P\",machine:Oneshot,values:[]))]"), 0},
        // Integers.
        {"track -1", with("track:-1,page:Trig"), 30},
        {"track -0", with("track:-0,page:Trig"), 0},
        {"track, largest machine word", with("track:18446744073709551615,page:Trig"), 0},
        {"track past the machine word", with("track:18446744073709551616,page:Trig"), 30},
        {"prefixes, underscores, suffix", with("track:0x1_0u64,a:0o17,b:0b1_01,c:+7,page:Trig"), 0},
        {"suffix of another type", with("track:3u8,page:Trig"), 39},
        {"128-bit suffix", with("track:3i128,page:Trig"), 39},
        {"leading underscore", with("track:_3,page:Trig"), 35},
        {"digit outside the base", with("track:0b102,page:Trig"), 31},
        {"no digits", with("track:+,page:Trig"), 14},
        {"float for an integer", with("track:3.0,page:Trig"), 39},
        {"byte literal", with("track:b'\\x03',page:Trig"), 0},
        {"swing 40000", "(project:" + std::string("(version:3,bpm:120.0,swing:40000,length:16,master:100,tracks:[],samples:[])") + ",track:0,page:Trig)", 30},
        {"current 300", project_with("current:300"), 0},
        {"micro 127", trig_steps("(on:true,micro:127)"), 0},
        {"micro 128", trig_steps("(on:true,micro:128)"), 30},
        {"lock value -32768, id 255", trig_steps("(on:true,locks:[(255,-32768)])"), 0},
        {"lock value -32769", trig_steps("(on:true,locks:[(0,-32769)])"), 30},
        {"lock id 256", trig_steps("(on:true,locks:[(256,0)])"), 30},
        {"lock pair in brackets", trig_steps("(on:true,locks:[[0,1]])"), 21},
        {"lock pair of one", trig_steps("(on:true,locks:[(0)])"), 40},
        {"lock pair of three", trig_steps("(on:true,locks:[(0,1,2)])"), 23},
        {"lock pair, trailing comma", trig_steps("(on:true,locks:[(0,1,)])"), 0},
        {"trig without fields", trig_steps("()"), 43},
        {"trig with its name", trig_steps("Trig(on:true)"), 0},
        {"trig named Track", trig_steps("Track(on:true)"), 20},
        {"steps not a list", one_track("machine:Oneshot,values:[],level:1,muted:false,steps:5"), 4},
        {"track without steps", one_track("machine:Oneshot,values:[],level:1,muted:false"), 43},
        {"list closed by )", project_with("fx:[1,2"), 5},
        {"list elements without comma", project_with("fx:[1 2]"), 9},
        // Fixed arrays.
        {"16 Euclid records", project_with("euc:(" + repeat(EUCLID, 16) + ")"), 0},
        {"16 Euclid records, trailing comma", project_with("euc:(" + repeat(EUCLID, 16) + ",)"), 0},
        {"15 Euclid records", project_with("euc:(" + repeat(EUCLID, 15) + ")"), 40},
        {"17 Euclid records", project_with("euc:(" + repeat(EUCLID, 17) + ")"), 23},
        {"Euclid records in brackets", project_with("euc:[" + repeat(EUCLID, 16) + "]"), 21},
        {"tlen of 16", project_with("setup:(tlen:(" + repeat("16", 16) + "))"), 0},
        {"tlen of 15", project_with("setup:(tlen:(" + repeat("16", 15) + "))"), 40},
        {"tlen of 17", project_with("setup:(tlen:(" + repeat("16", 17) + "))"), 23},
        // Records of songs and setups.
        {"row without mutes", project_with("songs:[(rows:[(label:1,pattern:0,count:1,len:16)])]"), 43},
        {"row named Song", project_with("songs:[(rows:[Song(label:1,pattern:0,count:1,len:16,mutes:0)])]"), 20},
        {"song with end_loop twice", project_with("songs:[(end_loop:false,end_loop:true)]"), 44},
        {"metronome without vol", project_with("metro:(on:true)"), 43},
        {"keyboard setup without fold", project_with("kb:(scale:0,root:0)"), 43},
        {"protected yes", project_with("protected:yes"), 8},
        {"row label 256", project_with("songs:[(rows:[(label:256,pattern:0,count:1,len:16,mutes:0)])]"), 30},
        {"row mutes 65536", project_with("songs:[(rows:[(label:0,pattern:0,count:1,len:16,mutes:65536)])]"), 30},
        {"row swing Some(-1)", project_with("songs:[(rows:[(label:0,pattern:0,count:1,len:16,mutes:0,swing:Some(-1))])]"), 0},
        {"slice end 4294967295, any order",
         one_track("machine:Oneshot,values:[],level:1,muted:false,steps:[],slices:[(loop:0,end:4294967295,start:0)]"), 0},
        {"slice end 4294967296", one_track("machine:Oneshot,values:[],level:1,muted:false,steps:[],slices:[(start:0,end:4294967296,loop:0)]"), 30},
        {"slice without loop", one_track("machine:Oneshot,values:[],level:1,muted:false,steps:[],slices:[(start:0,end:1)]"), 43},
        {"pattern without length", project_with("patterns:[Some((tracks:[]))]"), 43},
        {"pattern without tracks", project_with("patterns:[Some(())]"), 43},
        {"pattern slot without Some", project_with("patterns:[(tracks:[],length:16)]"), 15},
        {"every record with its own name",
         project_with("songs:[Song(rows:[Row(label:0,pattern:0,count:1,len:16,mutes:0)])],metro:Metronome(on:true,vol:1),"
                      "kb:KbSetup(scale:0,root:0,fold:true),quant:Quant(trk:(" + repeat("0", 16) + "),ptn:0),"
                      "setup:Setup(),"
                      "pool:[Some(Preset(name:\"P\",machine:Midi,values:[],slices:[Slice(start:0,end:1,loop:0)]))]")
             .replace(std::string("(project:").size() + PROJECT.find("samples:[]") + 8, 1, "[Some(SampleRef(name:\"a\",path:\"b\"))"),
         0},
        {"unknown fields in every record",
         project_with("zz:1,songs:[(zz:[1],rows:[(zz:(1,2),label:0,pattern:0,count:1,len:16,mutes:0)])],"
                      "metro:(zz:\"s\",on:true,vol:1),setup:(zz:{}),pool:[Some((zz:x,name:\"P\",machine:Midi,values:[]))]"),
         0},
        // Floats.
        {"tempo forms", project_with("pbpm:Some(1.2e2f32)"), 0},
        {"tempo .5", project_with("pbpm:Some(.5)"), 0},
        {"tempo 1_000.5", project_with("pbpm:Some(1_000.5)"), 0},
        {"tempo 1._5", project_with("pbpm:Some(1._5)"), 13},
        {"tempo _1.0", project_with("pbpm:Some(_1.0)"), 35},
        {"tempo 1..2", project_with("pbpm:Some(1..2)"), 12},
        {"tempo x", project_with("pbpm:Some(x)"), 12},
        {"tempo 1e39", project_with("pbpm:Some(1e39)"), 0},
        {"tempo -NaN", project_with("pbpm:Some(-NaN)"), 0},
        // Strings.
        {"escapes", project_with("name:\"\\x41\\u{e9}\\xC3\\xA9\\'\\\"\\\\\\0\\t\""), 0},
        {"raw string", project_with("name:r#\"a\"b\"#"), 0},
        {"surrogate escape", project_with("name:\"\\u{d800}\""), 29},
        {"escape past U+10FFFF", project_with("name:\"\\u{110000}\""), 29},
        {"unknown escape", project_with("name:\"\\q\""), 29},
        {"escape without {", project_with("name:\"\\u1\""), 29},
        {"escape without digits", project_with("name:\"\\u{}\""), 29},
        {"escape of seven digits", project_with("name:\"\\u{1234567}\""), 29},
        {"half a UTF-8 byte escape", project_with("name:\"\\xC3\""), 29},
        {"string without its end", project_with("name:\"abc"), 27},
        {"raw string without its end", project_with("name:r#\"abc\""), 27},
        {"number for a string", project_with("name:5"), 25},
        // The text as a whole.
        {"trailing x", with("track:0,page:Trig") + "x", 38},
        {"trailing comment", with("track:0,page:Trig") + " // saved\n  ", 0},
        {"unclosed comment", with("track:0,page:Trig") + "/* /* */", 33},
        {"lone slash", with("track:0/page:Trig"), 36},
        {"unexpected character", with("a:@,track:0,page:Trig"), 36},
        {"invalid UTF-8", project_with("name:\"\xC3\x28\""), 37},
        {"overlong UTF-8", with("track:0,page:Trig") + "/*\xC0\xAF*/", 37},
    };
    for (const Case& c : cases) {
        const auto read = read_session(c.text);
        // 0 means the text must read. EXPECT, not ASSERT, lets the remaining cases run after a
        // failure. The macros may stand in a bare if and else, since gtest guards them against
        // binding the else to the wrong if.
        if (c.error == 0)
            EXPECT_TRUE(read.ok()) << c.what << ": " << read.error.number() << " " << read.error.text();
        else
            EXPECT_EQ(read.error.number(), c.error) << c.what << ": " << (read.ok() ? "read" : read.error.text());
    }
}

// Reports a refusal and then gives back a default Session, so the calling test goes on; its later
// checks may then fail as well or, where the default happens to match, pass.
Session read_ok(const std::string& text) {
    auto read = read_session(text);
    EXPECT_TRUE(read.ok()) << read.error.text();
    return read.ok() ? std::move(*read.value) : Session{};
}

TEST(SessionReaderTable, ValuesOfTheWiderForms) {
    // The raw name r#track means the same field as track, and the project may come last.
    Session s = read_ok("(page:Fx,r#track:3,project:" + PROJECT + ")");
    EXPECT_EQ(s.track, 3u);
    EXPECT_EQ(s.page, Page::Fx);
    EXPECT_FALSE(s.path);

    // The table shows that these forms are accepted; here their values count, and the byte literal
    // gives 3.
    EXPECT_EQ(read_ok(with("track:b'\\x03',page:Trig")).track, 3u);
    // The underscore is skipped and the digits are hexadecimal: 0x10 is 16.
    EXPECT_EQ(read_ok(with("track:0x1_0u64,page:Trig")).track, 16u);
    // In a raw string the backslash is a plain character, so \x starts no escape and the path
    // keeps it.
    EXPECT_EQ(read_ok(with("path:Some(r\"C:\\x\"),track:0,page:Trig")).path, std::filesystem::path("C:\\x"));

    // Six spellings of one number, among them some without a decimal point. 120 is exact in a
    // float, so plain equality is enough.
    for (const char* tempo : {"120", "120.0", "1.2e2", "120f32", "+120", "1_20.0"}) {
        const std::string text = "(project:(version:3,bpm:" + std::string(tempo) +
                                 ",swing:50,length:16,master:100,tracks:[],samples:[]),track:0,page:Trig)";
        EXPECT_EQ(read_ok(text).project.bpm, 120.0f) << tempo;
    }
    EXPECT_EQ(read_ok(project_with("pbpm:Some(.5)")).project.pbpm, 0.5f);
    // Beyond the largest float, about 3.4e38, so the value becomes infinity and not an error.
    EXPECT_EQ(read_ok(project_with("pbpm:Some(1e39)")).project.pbpm, std::numeric_limits<float>::infinity());
    // Too small for a float and so rounded to zero. The comparison doesn't see the sign, since
    // -0.0 equals 0.0.
    EXPECT_EQ(read_ok(project_with("pbpm:Some(-1e-50)")).project.pbpm, 0.0f);
    const std::optional<float> nan = read_ok(project_with("pbpm:Some(-NaN)")).project.pbpm;
    ASSERT_TRUE(nan);
    // NaN is unequal to itself, so EXPECT_EQ can't be used; the minus sign has to survive as the
    // sign bit.
    EXPECT_TRUE(std::isnan(*nan) && std::signbit(*nan));

    EXPECT_EQ(read_ok(project_with("name:\"\\x41\\u{e9}\\xC3\\xA9\\'\\\"\\\\\\0\\t\"")).project.name,
              std::string("A\xC3\xA9\xC3\xA9'\"\\\0\t", 10));
    EXPECT_EQ(read_ok(project_with("name:r#\"a\"b\"#")).project.name, "a\"b");

    // Steps come to 128 trigs: 3 read, 125 empty; 130 read, 128 kept.
    Session three = read_ok(trig_steps("(on:true),(on:false),(on:true,micro:-1)"));
    ASSERT_EQ(three.project.tracks.size(), 1u);
    ASSERT_EQ(three.project.tracks[0].steps.size(), 128u);
    EXPECT_EQ(three.project.tracks[0].steps[2].micro, -1);
    // Index 3 is the first trig that the text didn't have, so it was added empty.
    EXPECT_TRUE(three.project.tracks[0].steps[3].is_empty());
    EXPECT_EQ(read_ok(trig_steps(repeat("(on:true)", 130))).project.tracks[0].steps.size(), 128u);

    // The written form with the leave-out fields written by hand, in another
    // order, with comments and blanks, reads as the same session.
    const std::string plain = with("path:Some(\"p\"),track:3,page:Fx");
    // PROJECT loses its closing parenthesis here, so three more fields can follow inside the
    // record. They carry their default values, which is what makes the result equal to the plain
    // form; a value such as protected:true would not.
    const std::string loose = "Session ( page : Fx /* */ ,\n track:0x3 , path : Some ( r\"p\" , ) , project :" +
                              PROJECT.substr(0, PROJECT.size() - 1) + ",protected:false,pname:\"\",kit_slot:None,)\n,)";
    EXPECT_EQ(read_ok(loose), read_ok(plain));

    // Fields left out take their defaults.
    const Project p = read_ok(with("track:0,page:Trig")).project;
    // Left out, lists don't all behave alike: patterns stays empty, while fx and songs are filled
    // to their full 56 and 16 entries.
    EXPECT_TRUE(p.patterns.empty());
    EXPECT_EQ(p.fx.size(), 56u);
    EXPECT_EQ(p.songs.size(), 16u);
    EXPECT_EQ(p.euc[15].pl1, 4);
    EXPECT_EQ(p.metro, Metronome{});
    // Label 255 and mutes 65535 are the largest that fit; the table shows 256 and 65536 refused.
    // The count of 0 and the length of 5000 show that reading checks these fields for their width,
    // not for a narrower range. The row is copied out, since the session is a temporary.
    const Row row = read_ok(project_with("songs:[(rows:[(label:255,pattern:0,count:0,len:5000,mutes:65535)])]"))
                        .project.songs[0].rows[0];
    EXPECT_EQ(row.label, 255);
    EXPECT_EQ(row.mutes, 65535);
    EXPECT_FALSE(row.bpm);
    EXPECT_FALSE(row.swing);

    const Project records = read_ok(project_with(
        "songs:[(),(end_loop:false)],setup:(),metro:(on:true,vol:9),patterns:[Some((tracks:[],length:16)),None],"
        "pool:[Some((name:\"P\",machine:Treska,values:[1]))]")).project;
    EXPECT_EQ(records.songs[0], Song{});
    // The default is true, so the second song's explicit false proves that a written value wins.
    EXPECT_TRUE(records.songs[0].end_loop);
    EXPECT_FALSE(records.songs[1].end_loop);
    // The quill:: is needed: a test body is a member of a class derived from testing::Test, where
    // the bare name Setup finds a gtest member function instead of the type.
    EXPECT_EQ(records.setup, quill::Setup{});
    // Only on and vol were written; 4, 4 and 0 are the defaults of the other three.
    EXPECT_EQ(records.metro, (Metronome{true, 9, 4, 4, 0}));
    ASSERT_EQ(records.patterns.size(), 2u);
    EXPECT_EQ(records.patterns[0].euc, EuclidArray{});
    EXPECT_EQ(records.patterns[0].fx.size(), 56u);
    // A None slot is kept as an empty pattern, so slots after it would keep their positions.
    EXPECT_EQ(records.patterns[1], Pattern{});
    ASSERT_TRUE(records.pool[0]);
    EXPECT_EQ(records.pool[0]->version, 1u) << "a preset without version has the oldest layout";
    EXPECT_EQ(records.pool[0]->machine, Machine::Treska);
    EXPECT_TRUE(records.pool[0]->tags.empty());
    EXPECT_FALSE(records.pool[0]->protected_);
}

TEST(SessionReaderTable, ErrorsCarryTheirLineAndColumn) {
    const auto read = read_session("(project:" + PROJECT + ",\n  track:-1,page:Trig)");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.number(), 30);
    EXPECT_EQ(read.error.line, 2u);
    EXPECT_EQ(read.error.column, 9u);
    EXPECT_EQ(read.error.text(), "Integer is out of bounds at 2:9");

    // Columns count characters, not bytes: the text ends after "(éé:x".
    const auto wide = read_session("(\xC3\xA9\xC3\xA9:x");
    EXPECT_EQ(wide.error.number(), 3);
    EXPECT_EQ(wide.error.line, 1u);
    // The text has 5 characters, so its end is column 6. Counted in bytes, with two for each é, it
    // would be 8.
    EXPECT_EQ(wide.error.column, 6u) << wide.error.text();

    // Variants are matched with their case, so trig isn't taken for Trig, and the message lists
    // the names it could have been.
    const auto variant = read_session(with("track:0,page:trig"));
    EXPECT_EQ(variant.error.message,
              "Unexpected variant `trig` of enum `Page`, expected one of `Trig`, `Src`, `Fltr`, `Amp`, `Fx`, `Mod`");
    EXPECT_EQ(read_session(with("track:0,track:1,page:Trig")).error.message, "Duplicate field `track` in struct `Session`");
    // The first missing field in declaration order is named.
    EXPECT_EQ(read_session("(project:(version:3,swing:50,length:16,master:100,samples:[]),track:0,page:Trig)").error.message,
              "Missing field `bpm` in struct `Project`");
    // Label with a capital is read over as unknown. label and mutes are then both missing, and
    // label is named.
    EXPECT_EQ(read_session(project_with("songs:[(rows:[(Label:1,pattern:0,count:1,len:16)])]")).error.message,
              "Missing field `label` in struct `Row`");
    EXPECT_EQ(read_session(project_with("euc:(" + repeat(EUCLID, 15) + ")")).error.message,
              "Expected an array of length 16 but found length 15");
}

}  // namespace
}  // namespace quill
