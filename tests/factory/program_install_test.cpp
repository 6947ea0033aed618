// The built program, copied next to a small library folder: it installs the
// library at start-up, renders the demo kit's "factory:" samples from it, and
// starts normally when the installation fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "factory/refs/factory_refs.hpp"
#include "model/demo.hpp"
#include "model/project.hpp"
#include "support/run_program.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::read_whole_file;
using test_support::RunResult;

// The largest absolute sample of a 16-bit PCM file with a 44-byte header.
int peak_of(const fs::path& wav) {
    const std::string b = read_whole_file(wav);
    int peak = 0;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(b[i]) |
                                                 (static_cast<unsigned char>(b[i + 1]) << 8));
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
}

class ProgramInstall : public test_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        prog_ = dir_ / "prog" / "quillbeat";
        fs::create_directories(prog_.parent_path());
        fs::copy_file(QUILLBEAT_PROGRAM, prog_);
        const fs::path lib = prog_.parent_path() / "library";
        fs::create_directories(lib / "FACTORY");
        { std::ofstream(lib / "FACTORY" / ".stamp") << "test library"; }
        fs::create_directories(lib / "tutorial");
        { std::ofstream(lib / "tutorial" / "index.html") << "<p>tutorial</p>"; }
        // The demo kit's KICK: a loud 200 Hz tone.
        std::vector<float> tone(9600);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8f * float(std::sin(2.0 * M_PI * 200.0 * double(i) / 48000.0));
        ASSERT_TRUE(write_wav(lib / "FACTORY" / (std::string(DEMO_KIT[0].path) + ".wav"), tone, std::nullopt, 48000).ok());
    }

    RunResult run(const fs::path& appdata, const std::vector<std::string>& args) {
        return test_support::run_program(prog_.string(), args, appdata, dir_, dir_ / "stderr.txt");
    }

    fs::path prog_;
};

TEST_F(ProgramInstall, InstallsAtStartAndPlaysFactorySamples) {
    const fs::path appdata = dir_ / "appdata";
    const fs::path drive = appdata / "Quillbeat" / "drive";
    const RunResult help = run(appdata, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.err.starts_with("Usage: quillbeat")) << help.err;  // silent installation
    EXPECT_EQ(read_whole_file(drive / "FACTORY" / ".stamp"), "test library");
    EXPECT_EQ(read_whole_file(appdata / "Quillbeat" / "tutorial" / "index.html"), "<p>tutorial</p>");

    const fs::path out = dir_ / "hit.wav";
    RunResult render = run(appdata, {"--render-wav", out.string(), "--hit", "1", "--seconds", "0.25"});
    // The test's library holds only the KICK: the other demo samples are named
    // as missing, the KICK is not.
    const std::string kick_warning = "Warning: sample slot 1 stays silent: cannot load factory:" +
                                     std::string(DEMO_KIT[0].path) + ": not in the factory library\n";
    EXPECT_EQ(render.exit_code, 0);
    EXPECT_EQ(render.err.find("sample slot 1 "), std::string::npos) << render.err;
    EXPECT_NE(render.err.find("Warning: sample slot 2 stays silent"), std::string::npos) << render.err;
    EXPECT_GT(peak_of(out), 1000);

    // Same stamp: the missing sample is not copied again, and the slot stays silent.
    fs::remove(drive / "FACTORY" / (std::string(DEMO_KIT[0].path) + ".wav"));
    render = run(appdata, {"--render-wav", out.string(), "--hit", "1", "--seconds", "0.25"});
    EXPECT_EQ(render.exit_code, 0);
    EXPECT_TRUE(render.err.starts_with(kick_warning)) << render.err;
    EXPECT_EQ(peak_of(out), 0);
}

TEST_F(ProgramInstall, AFailedInstallationPrintsOneLineAndStartsNormally) {
    const fs::path appdata = dir_ / "appdata";
    fs::create_directories(appdata / "Quillbeat");
    { std::ofstream(appdata / "Quillbeat" / "drive") << "a file where the +Rivur should be"; }
    const RunResult help = run(appdata, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    const std::string prefix = "could not install the sample library: ";
    ASSERT_TRUE(help.err.starts_with(prefix)) << help.err;
    const std::size_t line_end = help.err.find('\n');
    EXPECT_GT(line_end, prefix.size());  // the system's error text follows
    EXPECT_EQ(help.err.find(prefix, 1), std::string::npos);
    EXPECT_TRUE(help.err.substr(line_end + 1).starts_with("Usage: quillbeat")) << help.err;
}

// The program as built, beside the library the build made: every demo kit sample
// plays, and each track of the demo beat is heard on its own.
class BuiltLibrary : public test_support::TempDirTest {
protected:
    int peak(const std::vector<std::string>& extra, const char* seconds) {
        const fs::path out = dir_ / "out.wav";
        std::vector<std::string> args{"--render-wav", out.string(), "--seconds", seconds};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = test_support::run_program(QUILLBEAT_PROGRAM, args, dir_ / "appdata", dir_,
                                                      dir_ / "stderr.txt");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        return peak_of(out);
    }
};

TEST_F(BuiltLibrary, EveryDemoKitSampleIsAudible) {
    for (std::size_t t = 1; t <= DEMO_KIT.size(); ++t) {
        SCOPED_TRACE(DEMO_KIT[t - 1].name);
        // The demo kit's envelope lets a hit sound for about a fifth of a second.
        EXPECT_GT(peak({"--hit", std::to_string(t)}, "0.5"), 1000);  // above -30 dBFS
    }
}

TEST_F(BuiltLibrary, EveryTrackOfTheDemoBeatIsHeard) {
    const Project demo = Project::demo();
    int beat_tracks = 0;
    for (std::size_t t = 0; t < demo.tracks.size(); ++t) {
        const auto& steps = demo.tracks[t].steps;
        const bool has_trigs = std::any_of(steps.begin(), steps.end(), [](const Trig& s) { return s.on; });
        // Under the sanitizers one silent track stands for the others.
        if (test_support::SANITIZED && !has_trigs && t != demo.tracks.size() - 1) continue;
        SCOPED_TRACE(demo.tracks[t].name);
        const int p = peak({"--tracks", std::to_string(t + 1)}, "2");  // the beat's 16 steps
        if (has_trigs) {
            ++beat_tracks;
            EXPECT_GT(p, 1000);
        } else {
            EXPECT_EQ(p, 0);
        }
    }
    EXPECT_GE(beat_tracks, 5);
}

}  // namespace
}  // namespace quill
