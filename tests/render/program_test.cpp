// The built program run from outside, as a user or a script runs it: exit codes,
// standard error and the WAV files it writes. Every run gets its own APPDATA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_program.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace quill {
namespace {

using test_support::read_whole_file;

using test_support::RunResult;

// The fields of a WAV file's header that a render decides.
struct WavInfo {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint32_t frames = 0;
};

std::uint32_t le(const std::string& b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Reads a file of exactly a RIFF header, "fmt " and "data", as the renderer writes.
std::optional<WavInfo> read_wav(const std::filesystem::path& p) {
    const std::string b = read_whole_file(p);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 ||
        b.compare(12, 4, "fmt ") != 0 || b.compare(36, 4, "data") != 0)
        return std::nullopt;
    WavInfo w;
    w.format = std::uint16_t(le(b, 20, 2));
    w.channels = std::uint16_t(le(b, 22, 2));
    w.rate = le(b, 24, 4);
    w.bits = std::uint16_t(le(b, 34, 2));
    const std::uint32_t data = le(b, 40, 4);
    if (w.channels == 0 || w.bits != 16 || b.size() != 44u + data || le(b, 4, 4) != 36u + data)
        return std::nullopt;
    if (le(b, 28, 4) != w.rate * w.channels * 2 || le(b, 32, 2) != w.channels * 2u) return std::nullopt;
    w.frames = data / (w.channels * 2u);
    return w;
}

class Program : public test_support::TempDirTest {
protected:
    // Runs the program with the arguments, APPDATA in the test's folder and the
    // working folder there too; standard error is collected.
    RunResult run(const std::vector<std::string>& args) {
        return test_support::run_program(QUILLBEAT_PROGRAM, args, dir_ / "appdata", dir_, dir_ / "stderr.txt");
    }
};

TEST_F(Program, HelpAndBadOptions) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.err.starts_with("Usage: quillbeat [options]\n\n")) << help.err;
    EXPECT_TRUE(help.err.ends_with("  -h, --help            Show this text\n"));

    const RunResult bad = run({"--nope"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_TRUE(bad.err.starts_with("unknown option --nope\n\nUsage: quillbeat [options]\n")) << bad.err;
    EXPECT_TRUE(bad.err.ends_with("Show this text\n"));
}

TEST_F(Program, RendersWavFiles) {
    struct Case {
        std::vector<std::string> args;
        std::uint16_t channels;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {{}, 2, 384000},                                  // 8 s of the demo project
        {{"--empty", "--loops", "2"}, 2, 192000},          // 2 x 16 steps at 120 BPM
        {{"--hit", "3"}, 1, 384000},                       // one hit, mono
        {{"--seconds", "1", "--tail", "0.5"}, 2, 72000},
        {{"--seconds", "1", "--tail", "-5"}, 2, 48000},  // a tail below 0 counts as 0
        {{"--stage", "5", "--loops", "1"}, 2, 192000},     // 32 steps at 120 BPM
        // The demo song: 17 passes of 32 steps at 120 BPM end at frame 3264000, the
        // first frame of a 256-frame chunk. The engine stops in that chunk, and the
        // driver sees it stopped when it next takes the commands: one chunk later.
        {{"--demo-song", "1", "--song"}, 2, 3264000 + 2 * 256},
    };
    for (const auto& c : cases) {
        // A minute of song under the sanitizers costs minutes and checks nothing the
        // optimised build does not; the song's length is also checked in-process.
        if (test_support::SANITIZED && c.frames > 1000000) continue;
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto file = dir_ / "render" / "out.wav";  // the folder is made
        std::filesystem::remove_all(dir_ / "render");
        std::vector<std::string> args{"--render-wav", file.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        const auto wav = read_wav(file);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, 1);  // PCM
        EXPECT_EQ(wav->rate, 48000u);
        EXPECT_EQ(wav->channels, c.channels);
        EXPECT_EQ(wav->frames, c.frames);
    }
}

TEST_F(Program, FailedRendersExitWithOneAndWriteNothing) {
    const std::string no_frame = ": the render needs a length of at least one frame\n";
    const std::string bad_tail = ": the tail must be a number of seconds\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--song"}, "song 1 has no rows\n"},
        {{"--seconds", "inf"}, "render too long\n"},
        {{"--seconds", "1e30"}, "render too long\n"},
        {{"--tail", "1e9"}, "render too long\n"},
        {{"--loops", "4294967295"}, "render too long\n"},
        {{"--chain", "A01,A02", "--tail", "inf"}, "render too long\n"},
        {{"--stage", "5", "--song"}, "song 1 has no rows\n"},
        // A length that gives no frame, a tail that is no number.
        {{"--seconds", "nan"}, "--seconds nan" + no_frame},
        {{"--seconds", "0"}, "--seconds 0" + no_frame},
        {{"--seconds", "-1"}, "--seconds -1" + no_frame},
        {{"--seconds", "-inf"}, "--seconds -inf" + no_frame},
        {{"--seconds", "1e-9"}, "--seconds 1e-09" + no_frame},
        {{"--empty", "--loops", "0"}, "--loops 0" + no_frame},
        {{"--tail", "nan"}, "--tail nan" + bad_tail},
        {{"--empty", "--loops", "0", "--tail", "-5"}, "--loops 0" + no_frame},
        {{"--tail", "inf"}, "render too long\n"},
    };
    for (const auto& [extra, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(extra));
        std::vector<std::string> args{"--render-wav", "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, message);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out.wav"));
    }

    // Files that cannot be written: the error names the file and gives the
    // system's reason, and the exit code is 1.
    { std::ofstream(dir_ / "blocker") << "x"; }
    const std::pair<std::string, std::string> unwritable[] = {
        {(dir_ / "blocker" / "out.wav").string(), "Not a directory"},
        {"/proc/quill-test.wav", "No such file or directory"},
    };
    for (const auto& [file, reason] : unwritable) {
        SCOPED_TRACE(file);
        const RunResult r = run({"--render-wav", file, "--seconds", "0.1"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(r.err.starts_with("Cannot write " + file + ": ")) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n"));
    }
}

// A sample that cannot be loaded leaves its slot silent and the render goes on
// (exit code 0, the whole file), but standard error names the file and the reason.
TEST_F(Program, SamplesThatDoNotLoadAreNamedOnStandardError) {
    { std::ofstream(dir_ / "text.wav") << "this is no audio file\n"; }
    std::filesystem::create_directory(dir_ / "folder.wav");
    const auto file = dir_ / "out.wav";
    const RunResult r = run({"--render-wav", file.string(), "--empty", "--seconds", "0.5", "--samp",
                             "1=/nonexistent/missing.wav", "--samp", "2=text.wav", "--samp", "3=folder.wav",
                             "--samp", "4=factory:no/such/sample.wav"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto wav = read_wav(file);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, 24000u);
    const std::string expected_lines[] = {
        "Warning: sample slot 1 stays silent: cannot load /nonexistent/missing.wav: open: No such file or directory\n",
        "Warning: sample slot 2 stays silent: cannot load text.wav: format: ",
        "Warning: sample slot 3 stays silent: cannot load folder.wav: open: not a regular file\n",
        "Warning: sample slot 4 stays silent: cannot load factory:no/such/sample.wav: not in the factory library\n",
    };
    std::size_t at = 0;
    for (const std::string& line : expected_lines) {
        const std::size_t found = r.err.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << r.err;
        if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
}

// A sample file of 32-bit floats at 48000 Hz, mono.
void write_float_wav(const std::filesystem::path& p, const std::vector<float>& samples) {
    std::string b = "RIFF";
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 4);
    put(data + 36, 4);
    b += "WAVEfmt ";
    put(16, 4), put(3, 2), put(1, 2), put(48000, 4), put(48000 * 4, 4), put(4, 2), put(32, 2);
    b += "data";
    put(data, 4);
    const std::size_t at = b.size();
    b.resize(at + data);
    std::memcpy(b.data() + at, samples.data(), data);
    std::ofstream(p, std::ios::binary) << b;
}

// The largest magnitude of the 16-bit samples of a rendered file from `from`
// (a sample index, both channels interleaved) on.
int peak_from(const std::filesystem::path& p, std::size_t from) {
    const std::string b = read_whole_file(p);
    int peak = 0;
    for (std::size_t i = 44 + 2 * from; i + 1 < b.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(le(b, i, 2));
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
}

TEST_F(Program, ASampleWithNonFiniteValuesSilencesNothingElse) {
    std::vector<float> tone(24000), broken(24000, 0.5f);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.0576f * float(i));
    broken[10] = std::numeric_limits<float>::quiet_NaN();
    broken[20] = std::numeric_limits<float>::infinity();
    broken[30] = -std::numeric_limits<float>::infinity();
    write_float_wav(dir_ / "tone.wav", tone);
    write_float_wav(dir_ / "broken.wav", broken);
    // Track 1 plays the broken sample and sends it to every effect; track 2
    // plays the tone on the first step of every pass: the second pass starts
    // after 2 seconds.
    const auto file = dir_ / "out.wav";
    const RunResult r = run({"--render-wav", file.string(), "--empty", "--seconds", "4", "--samp", "1=broken.wav",
                             "--samp", "2=tone.wav", "--trig", "1:1", "--trig", "2:1", "--tset", "1:29=127", "--tset", "1:30=127",
                             "--tset", "1:31=127"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(read_wav(file));
    EXPECT_GT(peak_from(file, 2 * 96000), 3000);
}

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Program, AKilledRenderLeavesNothingBehind) {
    const auto folder = dir_ / "renders";
    std::filesystem::create_directories(folder);
    const auto file = folder / "out.wav";
    for (int run = 0; run < 3; ++run) {
        // A long render, killed while it writes.
        std::vector<std::string> argv_text{QUILLBEAT_PROGRAM, "--render-wav", file.string(), "--seconds", "600"};
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ::usleep(300000 + 100000 * run);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << run;
    }
    // A half-written temporary file of a writer that was killed (as earlier
    // versions left them) goes at the next render of the same target.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int child_status = 0;
    ::waitpid(child, &child_status, 0);
    std::ofstream(folder / (".out.wav.tmp" + std::to_string(child) + "-0")) << "half";
    const RunResult r = run({"--render-wav", file.string(), "--seconds", "0.1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.wav"});
}

TEST_F(Program, RendersOntoWhatIsNoWritableFileFailAndLeaveItAsItWas) {
    const auto fifo = dir_ / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const auto locked = dir_ / "locked.wav";
    std::ofstream(locked) << "an old render";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    std::filesystem::create_symlink("/dev/null", dir_ / "null.wav");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {fifo, ": not a regular file"}, {dir_ / "null.wav", ": not a regular file"}, {locked, ": Permission denied"}};
    for (const auto& [target, text] : cases) {
        const RunResult r = run({"--render-wav", target.string(), "--seconds", "0.1"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "Cannot write " + target.string() + text + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(read_whole_file(locked), "an old render");
}

}  // namespace
}  // namespace quill
