/*
 * Checks the recording of table rows to WAV files, first through record_factory_sound and then
 * through the program's --make-factory option. The direct tests record single rows into a
 * temporary folder and compare the returned report line with the file written. The program tests
 * run the built executable through the shell and check its exit code, output and files. Both
 * groups read results through mono_samples and parse_line, which accept one exact layout, so a
 * change to the file header or the report text shows up here.
 */
#include "factory/make_factory_samples.hpp"

#include "support/temp_dir.hpp"
#include "treska/voice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace quill {
namespace {
namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// The 16-bit samples of a mono 48000 Hz PCM file as the writer makes it
// (a "fmt " and a "data" chunk); fails the test on any other layout.
std::vector<std::int16_t> mono_samples(const fs::path& p) {
    const auto b = test_support::read_whole_file<Bytes>(p);
    // WAV numbers are little-endian: the bytes 80 BB read as 0xBB80, which is 48000.
    auto u16 = [&](std::size_t at) { return std::uint32_t(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_GE(b.size(), 44u) << p;
    // EXPECT_GE does not leave the function, so this return keeps the header reads below inside
    // the buffer.
    if (b.size() < 44) return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // one channel
    EXPECT_EQ(u32(24), 48000u);  // rate
    EXPECT_EQ(u16(34), 16u);
    // The data chunk must cover everything after the 44 header bytes, which rules out further
    // chunks behind it.
    EXPECT_EQ(u32(40), b.size() - 44) << p;
    std::vector<std::int16_t> out;
    // The cast restores the sign, so 0xFFFF becomes -1. The bound leaves out a lone last byte.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) out.push_back(std::int16_t(u16(at)));
    return out;
}

// "NAME         0.123 s  raw peak  -12.3 dBFS  PATH": the name padded to 12,
// the seconds in 6 with 3 decimals, the dB in 6 with 1 decimal.
struct ReportLine {
    std::string name;
    double seconds = 0;
    double db = 0;
    std::string path;
};

std::optional<ReportLine> parse_line(const std::string& line) {
    // The pattern must match the whole line, and both number fields are exactly six characters
    // wide: " 1.500" for the seconds, "-180.0" for the lowest level. std::stod skips the leading
    // spaces.
    static const std::regex form(R"((.{12}) ([ 0-9]\d\.\d{3}) s  raw peak ([ \-0-9]{3}\d\.\d) dBFS  (.+))");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return std::nullopt;
    std::string name = m[1];
    // Strips the padding. For a name of spaces only, npos + 1 wraps to 0 and the whole string is
    // erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return ReportLine{name, std::stod(m[2]), std::stod(m[3]), m[4]};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the newline, and a final newline adds no empty entry, so the number of entries
    // equals the number of report lines.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

using MakeFactory = test_support::TempDirTest;

TEST_F(MakeFactory, RecordsARowAndReportsIt) {
    FactorySound row = FACTORY_SOUNDS[16];  // P01 VA VCF
    // Keeps the test short and sets the limit checked below: 0.05 s at 48000 Hz is 2400 samples.
    // Trimming may leave fewer.
    row.seconds = 0.05f;
    const auto line = record_factory_sound(row, dir_);
    ASSERT_TRUE(line) << line.error();
    ASSERT_EQ(line->back(), '\n');
    // The newline is cut off first because the pattern has no place for it.
    const auto report = parse_line(line->substr(0, line->size() - 1));
    ASSERT_TRUE(report) << *line;
    EXPECT_EQ(report->name, "P01 VA VCF");
    EXPECT_EQ(report->path, (dir_ / "P01 VA VCF.wav").string());
    const auto samples = mono_samples(dir_ / "P01 VA VCF.wav");
    ASSERT_GE(samples.size(), 1u);
    EXPECT_LE(samples.size(), 2400u);
    // The report has three decimals, so rounding can move it by up to 0.0005 s.
    EXPECT_NEAR(report->seconds, samples.size() / 48000.0, 0.0005);
    EXPECT_TRUE(std::isfinite(report->db));
}

TEST_F(MakeFactory, ErrorsNameTheRowOrTheFile) {
    FactorySound row = FACTORY_SOUNDS[0];
    // 2.5 steps has no LEN, so this row has to fail with a message that names the row and not a
    // file.
    row.steps = 2.5f;
    const auto no_len = record_factory_sound(row, dir_);
    ASSERT_FALSE(no_len);
    EXPECT_EQ(no_len.error(), "KICK: no LEN for 2.5 steps");

    // The output folder is never created.
    const fs::path missing = dir_ / "missing";
    const auto no_dir = record_factory_sound(FACTORY_SOUNDS[0], missing);
    ASSERT_FALSE(no_dir);
    EXPECT_EQ(no_dir.error(), (missing / "KICK.wav").string() + ": No such file or directory");
    EXPECT_FALSE(fs::exists(missing));

    // A file in the folder's place.
    { std::ofstream(dir_ / "file") << "x"; }
    // The path now leads through a regular file, so the system gives another reason than for a
    // missing folder.
    const auto not_dir = record_factory_sound(FACTORY_SOUNDS[0], dir_ / "file");
    ASSERT_FALSE(not_dir);
    EXPECT_EQ(not_dir.error(), (dir_ / "file" / "KICK.wav").string() + ": Not a directory");
}

// The sound of every model the voice plays is audible, finite and, being
// normalised, reaches full level: one row per built model (the first that
// uses it). The models without an engine in this build are left out.
TEST_F(MakeFactory, BuiltModelsAreAudible) {
    std::size_t checked = 0;
    for (std::size_t model = 0; model < SYNTH_MODEL_COUNT; ++model) {
        if (!synth_model_built(model)) continue;
        // Takes the first row with this model: for model 21 that is KICK at the top of the table,
        // not "P22 BD".
        const auto row = std::find_if(FACTORY_SOUNDS.begin(), FACTORY_SOUNDS.end(),
                                      [&](const FactorySound& r) { return r.model == int(model); });
        ASSERT_NE(row, FACTORY_SOUNDS.end()) << "model " << model;
        SCOPED_TRACE(row->name);
        ++checked;
        const auto line = record_factory_sound(*row, dir_);
        ASSERT_TRUE(line) << line.error();
        const auto report = parse_line(line->substr(0, line->size() - 1));
        ASSERT_TRUE(report);
        // The reported level is the raw peak before normalising. Without this check a nearly
        // silent sound, scaled up to full level in the file, would pass.
        EXPECT_GT(report->db, -60.0);
        EXPECT_GT(report->seconds, 0.1);
        int loudest = 0;
        for (std::int16_t s : mono_samples(dir_ / (std::string(row->name) + ".wav")))
            loudest = std::max(loudest, std::abs(int(s)));
        // Full level is 32767 on either side of zero; a sample of -32768 would give 32768 and
        // fail.
        EXPECT_EQ(loudest, 32767);
    }
    // Keeps the test from passing when the loop has skipped nearly every model as not built.
    EXPECT_GE(checked, 4u);
}

// Runs the built program with a private data folder; returns its exit code.
int run_program(const fs::path& root, const std::string& args, const std::string& tag) {
    // The single quotes keep paths with spaces in one piece. args goes in as it is, so callers
    // quote the paths inside it. The tag names the two output files, and the APPDATA setting
    // applies to this one command.
    const std::string command = "APPDATA='" + (root / "appdata").string() + "' '" QUILLBEAT_PROGRAM "' " +
                                args + " >'" + (root / (tag + ".out")).string() + "' 2>'" +
                                (root / (tag + ".err")).string() + "'";
    // system() returns a wait status, not the exit code, so it has to be unpacked. -1 stands for a
    // shell that did not exit normally.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One full run of the program, twice (side by side): both runs write the
// same bytes.
TEST_F(MakeFactory, ProgramWritesEveryRenderedRowTheSameWayTwice) {
    const fs::path first = dir_ / "first", second = dir_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    // The two runs overlap in time, so each gets its own data folder and neither can disturb the
    // other's.
    const fs::path other_root = dir_ / "other";  // its own data folder
    fs::create_directories(other_root);
    int second_code = -1;
    std::thread other(
        [&] { second_code = run_program(other_root, "--make-factory '" + second.string() + "'", "b"); });
    const int first_code = run_program(dir_, "--make-factory '" + first.string() + "'", "a");
    // Must come before the ASSERTs: a failed one returns at once, and destroying a thread that is
    // not joined ends the whole test program. The join also makes second_code ready to read.
    other.join();
    ASSERT_EQ(first_code, 0);
    ASSERT_EQ(second_code, 0);
    EXPECT_EQ(test_support::read_whole_file(dir_ / "a.err"), "");

    const auto lines = lines_of(test_support::read_whole_file(dir_ / "a.out"));
    // One line for each rendered row, in table order, which is why line i is compared with row i
    // below.
    ASSERT_EQ(lines.size(), 40u);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(first)) files += entry.is_regular_file();
    EXPECT_EQ(files, 40u);

    for (std::size_t i = 0; i < 40; ++i) {
        const FactorySound& row = FACTORY_SOUNDS[i];
        SCOPED_TRACE(row.name);
        const auto report = parse_line(lines[i]);
        ASSERT_TRUE(report) << lines[i];
        const fs::path file = first / (std::string(row.name) + ".wav");
        EXPECT_EQ(report->name, row.name);
        EXPECT_EQ(report->path, file.string());
        EXPECT_TRUE(std::isfinite(report->db));
        // -180 is the level given for silence, so a silent row is accepted here;
        // BuiltModelsAreAudible checks loudness.
        EXPECT_GE(report->db, -180.0);

        const auto samples = mono_samples(file);
        ASSERT_GE(samples.size(), 1u);
        // A recording is at most as long as the row's seconds: 1.5 s allows 72000 samples.
        EXPECT_LE(samples.size(), std::size_t(row.seconds * 48000.0f));
        EXPECT_NEAR(report->seconds, samples.size() / 48000.0, 0.0005);

        EXPECT_EQ(test_support::read_whole_file(file),
                  test_support::read_whole_file(second / file.filename()));
    }
    // The name-only rows must be passed over without leaving a file.
    for (std::size_t i = 40; i < 43; ++i)
        EXPECT_FALSE(fs::exists(first / (std::string(FACTORY_SOUNDS[i].name) + ".wav")));
}

TEST_F(MakeFactory, ProgramFailsOnAMissingFolder) {
    const fs::path missing = dir_ / "nowhere";
    // KICK is the first row, and the error output holds its message alone, so the run has to stop
    // at the first failure instead of trying the other rows.
    EXPECT_EQ(run_program(dir_, "--make-factory '" + missing.string() + "'", "run"), 1);
    EXPECT_EQ(test_support::read_whole_file(dir_ / "run.err"),
              (missing / "KICK.wav").string() + ": No such file or directory\n");
    EXPECT_EQ(test_support::read_whole_file(dir_ / "run.out"), "");
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace quill
