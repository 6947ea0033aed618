// Reading a record holds no more than what normalising it keeps: list entries
// that normalisation drops are read for their errors and kept nowhere, so a
// small hostile text cannot take much more memory than a normal project.
#include <gtest/gtest.h>

#include <string>

#include "engine_alloc/counting_new.hpp"
#include "model/pattern.hpp"
#include "model/project.hpp"

namespace quill {
namespace {

using test::CountAllocations;

// Builds JSON texts with far more list entries than a project keeps and reads them while an
// allocation counter runs. The small pieces are multiplied by repeated(), wrapped by
// project_text() and measured by read_counted(), which pairs the parsed result with its peak
// memory. Peaks are then held against that of a text of normal size, and results against a text
// already cut to the kept count. A further test checks that surplus entries are still validated.
// Its messages contain column numbers, so changing the length of this string, TRACK or ROW shifts
// the expected positions.
const std::string REQUIRED = R"("version":3,"bpm":120.0,"swing":50,"length":16,"master":100,"samples":[])";

// `count` copies of `element`, separated by commas.
std::string repeated(const std::string& element, std::size_t count) {
    std::string out;
    // One comma too many is counted, for the last element, so the string never has to grow while
    // it is filled.
    out.reserve((element.size() + 1) * count);
    for (std::size_t i = 0; i < count; ++i) {
        // Put before all elements but the first, as JSON allows no trailing comma. A count of 0
        // gives an empty string, which makes an empty list.
        if (i) out += ',';
        out += element;
    }
    return out;
}

// `rest` goes in right after the tracks, so it must bring its own leading comma or be empty.
std::string project_text(const std::string& tracks, const std::string& rest) {
    return "{" + REQUIRED + ",\"tracks\":[" + tracks + "]" + rest + "}";
}

struct Read {
    Result<Project> project;
    std::int64_t peak_bytes;
};

Read read_counted(const std::string& text) {
    // Starts when the text already exists, so the peak covers the reading and not the input.
    CountAllocations guard;
    Result<Project> p = Project::from_json(text);
    // Taken while the parsed project is still alive and before it is moved into the returned
    // struct.
    const std::int64_t peak = guard.counts().peak_bytes;
    return {std::move(p), peak};
}

// The short array form with six of a track's seven elements, the last one here being its list of
// trigs. Six are accepted; five are refused, as the error test shows.
const std::string TRACK = R"(["T","Oneshot",[],100,false,[]])";
// Also positional: the list of tracks, then the length.
const std::string PATTERN = "[[" + TRACK + "],16]";
const std::string ROW = "[0,0,1,16,null,0]";

TEST(RecordReaderMemory, ListsBeyondWhatNormalisingKeepsCostNothing) {
    // What every normalised project holds: 128 stored patterns, 16 tracks.
    const Read baseline = read_counted(project_text(repeated(TRACK, 16), ",\"patterns\":[" + repeated("null", 128) + "]"));
    ASSERT_TRUE(baseline.project) << baseline.project.error();

    struct Case {
        const char* what;
        std::string text;
        std::string same_as;  // the text cut to what normalisation keeps
    };
    // The second text in a case repeats the element just as often as is kept: 128 patterns, 16
    // tracks, 16 songs, 99 rows, 128 pool slots, 56 fx values or 128 trigs. If one of these limits
    // changes in the model, its count here must follow.
    const Case cases[] = {
        {"100000 null patterns",
         project_text(TRACK, ",\"patterns\":[" + repeated("null", 100000) + "]"),
         project_text(TRACK, ",\"patterns\":[" + repeated("null", 128) + "]")},
        {"20000 patterns", project_text(TRACK, ",\"patterns\":[" + repeated(PATTERN, 20000) + "]"),
         project_text(TRACK, ",\"patterns\":[" + repeated(PATTERN, 128) + "]")},
        {"100000 tracks", project_text(repeated(TRACK, 100000), ""), project_text(repeated(TRACK, 16), "")},
        {"a pattern of 50000 tracks",
         project_text(TRACK, ",\"patterns\":[[[" + repeated(TRACK, 50000) + "],16]]"),
         project_text(TRACK, ",\"patterns\":[[[" + repeated(TRACK, 16) + "],16]]")},
        {"100000 songs", project_text(TRACK, ",\"songs\":[" + repeated("{}", 100000) + "]"),
         project_text(TRACK, ",\"songs\":[" + repeated("{}", 16) + "]")},
        {"a song of 100000 rows", project_text(TRACK, ",\"songs\":[{\"rows\":[" + repeated(ROW, 100000) + "]}]"),
         project_text(TRACK, ",\"songs\":[{\"rows\":[" + repeated(ROW, 99) + "]}]")},
        {"100000 pool slots", project_text(TRACK, ",\"pool\":[" + repeated("null", 100000) + "]"),
         project_text(TRACK, ",\"pool\":[" + repeated("null", 128) + "]")},
        {"200000 fx values", project_text(TRACK, ",\"fx\":[" + repeated("1", 200000) + "]"),
         project_text(TRACK, ",\"fx\":[" + repeated("1", 56) + "]")},
        {"a track of 100000 trigs",
         project_text(R"(["T","Oneshot",[],100,false,[)" + repeated(R"({"on":true})", 100000) + "]]", ""),
         project_text(R"(["T","Oneshot",[],100,false,[)" + repeated(R"({"on":true})", 128) + "]]", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure a case is big enough to mean something: the shortest, 100000 songs of two
        // characters and a comma, is about 300 KB.
        ASSERT_GT(c.text.size(), 200000u);
        // The allowance grows with the text: 100000 nulls are about 500 KB, which permits 1 MB
        // over the baseline, or some 10 bytes for an entry. Keeping a whole pattern for each null
        // would go far past that.
        const Read big = read_counted(c.text);
        ASSERT_TRUE(big.project) << big.project.error();
        // No more than a normal project plus a little per byte of text.
        EXPECT_LT(big.peak_bytes, baseline.peak_bytes + static_cast<std::int64_t>(c.text.size()) * 2);
        // The same project as from the text cut to what is kept.
        Result<Project> cut = Project::from_json(c.same_as);
        ASSERT_TRUE(cut) << cut.error();
        Project a = std::move(*big.project), b = std::move(*cut);
        // Both sides are normalised first, since the texts leave out much that normalize()
        // settles, and only then must they be equal.
        a.normalize();
        b.normalize();
        EXPECT_TRUE(a == b);
    }
}

TEST(RecordReaderMemory, AFiveHundredKilobyteNullProjectReadsLikeANormalOne) {
    const std::string text = project_text(TRACK, ",\"patterns\":[" + repeated("null", 100000) + "]");
    // The nulls and their commas come to 499999 characters; the fields around them lift the text
    // over the limit.
    ASSERT_GE(text.size(), 500000u);
    // Differs from the big text only in the number of nulls, so the difference in peaks is the
    // cost of the surplus.
    const Read normal = read_counted(project_text(TRACK, ",\"patterns\":[" + repeated("null", 128) + "]"));
    const Read big = read_counted(text);
    ASSERT_TRUE(big.project);
    // Reading itself: the 128 default patterns a normalised project holds anyway.
    EXPECT_LT(big.peak_bytes, normal.peak_bytes + 1'000'000) << big.peak_bytes;
    // normalize() was not called here, so the reader itself stopped keeping patterns at 128.
    EXPECT_EQ(big.project->patterns.size(), 128u);
}

TEST(RecordReaderMemory, DroppedEntriesStillFailAsTheyWould) {
    // An error in an entry that normalisation would drop fails the read, with
    // the same message and position as when every entry was kept.
    struct Case {
        std::string text;
        std::string error;
    };
    // Five elements where six are the least. The text before the tracks is 84 characters, 20 good
    // tracks with their commas are 640, and this one is 28, so its closing bracket is at column 84
    // + 640 + 28 = 752, where the error is reported.
    const std::string bad_track = R"(["T","Oneshot",[],100,false])";
    // The bad entry always lies past the kept count, such as the 21st track of 16 or the 121st row
    // of 99. A reader that skipped surplus entries without parsing them would accept these texts.
    const Case cases[] = {
        {project_text(repeated(TRACK, 20) + "," + bad_track, ""),
         "invalid length 5, expected struct Track with 7 elements at line 1 column 752"},
        {project_text(TRACK, ",\"patterns\":[" + repeated("null", 200) + ",nul]"), "expected ident at line 1 column 1133"},
        {project_text(TRACK, ",\"patterns\":[" + repeated("null", 200) + ",[[],16,{\"scale\":300}]]"),
         "invalid value: integer `300`, expected u8 at line 1 column 1148"},
        {project_text(TRACK, ",\"songs\":[" + repeated("{}", 20) + ",{\"rows\":[[1]]}]"),
         "invalid length 1, expected struct Row with 7 elements at line 1 column 198"},
        {project_text(TRACK, ",\"songs\":[{\"rows\":[" + repeated(ROW, 120) + ",{\"label\":1}]}]"),
         "missing field `pattern` at line 1 column 2306"},
        {project_text(TRACK, ",\"pool\":[" + repeated("null", 130) + ",{\"name\":\"x\"}]"),
         "missing field `machine` at line 1 column 787"},
        {project_text(TRACK, ",\"fx\":[" + repeated("1", 60) + ",1.5]"),
         "invalid type: floating point `1.5`, expected i16 at line 1 column 246"},
        {project_text(R"(["T","Oneshot",[],100,false,[)" + repeated(R"({"on":true})", 130) + ",{}]]", ""),
         "missing field `on` at line 1 column 1675"},
        {project_text(TRACK, ",\"patterns\":[" + repeated("null", 130) + ",{\"tracks\":[],\"length\":1,\"tracks\":[]}]"),
         "duplicate field `tracks` at line 1 column 811"},
    };
    for (const Case& c : cases) {
        const Result<Project> p = Project::from_json(c.text);
        // Stops at a text that was read after all, since there is no error to compare then, and
        // prints the message that was expected.
        ASSERT_FALSE(p) << c.error;
        // Compares the full message, so a reader that loses its place while dropping entries fails
        // on the column.
        EXPECT_EQ(p.error(), c.error);
    }
}

// A pattern can also be read on its own, without a project around it, and the limit on tracks must
// hold on that path too.
TEST(RecordReaderMemory, AReceivedPatternKeepsSixteenTracks) {
    const std::string text = "[[" + repeated(TRACK, 40000) + "],16]";
    CountAllocations guard;
    const Result<Pattern> p = Pattern::from_json(text);
    // Read before the checks, so that nothing they allocate is counted.
    const auto counts = guard.counts();
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->tracks.size(), 16u);
    // About 100 bytes for each of the 40000 tracks in the text, too little to hold them all as
    // parsed tracks.
    EXPECT_LT(counts.peak_bytes, 4'000'000);
}

}  // namespace
}  // namespace quill
