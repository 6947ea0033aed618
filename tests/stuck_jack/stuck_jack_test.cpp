// A JACK server that takes connections and never answers: the test run's
// server script gives up within seconds and shows the server's log, and the
// program draws its window without audio, says why, and still closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "png/png.hpp"
#include "support/audio_cell.hpp"
#include "support/display.hpp"
#include "support/program_window.hpp"
#include "support/run_program.hpp"
#include "support/stuck_jack.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::BoundedRun;
using test_support::run_with_limit;
using test_support::StuckJackServer;

std::string unique_name(const char* what) { return std::string("quill-stuck-") + what + "-" + std::to_string(::getpid()); }

class StuckJack : public test_support::TempDirTest {};

TEST_F(StuckJack, TheServerScriptGivesUpWithTheServersLog) {
    StuckJackServer server(unique_name("script"));
    ASSERT_TRUE(server.ok());
    // A server that starts and then never answers its clients.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    {
        std::ofstream jackd(bin / "jackd");
        jackd << "#!/bin/sh\necho \"stand-in server: taking clients, answering none\"\nexec sleep 120\n";
    }
    fs::permissions(bin / "jackd", fs::perms::owner_all);
    const std::string path = "PATH=" + bin.string() + ":" + std::getenv("PATH");
    const std::string script = std::string(QUILL_SOURCE_DIR) + "/scripts/jack_server.sh";

    const BoundedRun r = run_with_limit({"bash", script, "start", server.name()}, {path}, dir_, dir_ / "err.txt", 60s);
    const BoundedRun stopped =
        run_with_limit({"bash", script, "stop", server.name()}, {path}, dir_, dir_ / "stop.txt", 30s);
    std::printf("the server script gave up after %.1f s\n", r.seconds);
    ASSERT_FALSE(r.timed_out) << "still waiting after " << r.seconds << " s";
    EXPECT_NE(r.exit_code, 0);
    EXPECT_LT(r.seconds, 10.0);
    EXPECT_GT(server.connections(), 0);
    EXPECT_NE(r.err.find("stand-in server: taking clients, answering none"), std::string::npos) << r.err;
    EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
    fs::remove("/tmp/quill-jack-" + server.name() + ".log");
}

class StuckJackProgram : public test_support::ProgramOnDisplayTest {
protected:
    StuckJackServer server_{unique_name("program")};

    std::vector<std::string> environment(const std::string& server, const fs::path& run) const {
        return {"JACK_DEFAULT_SERVER=" + server, "APPDATA=" + (run / "appdata").string(),
                "TMPDIR=" + (run / "tmp").string()};
    }

    struct Shot {
        double to_window = 0.0;  // seconds from the start to the picture of the window
        std::optional<toolkit::RgbaImage> image;
    };

    // A screenshot run of the program with JACK_DEFAULT_SERVER set to `server`:
    // waited for until its window is up, however long a loaded machine takes,
    // and then until its end.
    Shot screenshot_run(const std::string& server) {
        const fs::path run = dir_ / server;
        fs::create_directories(run / "tmp");
        const auto started_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
        const BoundedRun r = run_with_limit({QUILLBEAT_PROGRAM, "--empty", "--screenshot=stuck"},
                                            environment(server, run), run, run / "err.txt",
                                            test_support::PROGRAM_UP_LIMIT + test_support::PROGRAM_END_LIMIT);
        Shot shot;
        EXPECT_FALSE(r.timed_out) << "still running after " << r.seconds << " s";
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<fs::path> pictures;
        for (const auto& e : fs::directory_iterator(run / "tmp" / "quillbeat-shots"))
            if (e.path().extension() == ".png") pictures.push_back(e.path());
        if (pictures.size() != 1u) {
            ADD_FAILURE() << pictures.size() << " pictures";
            return shot;
        }
        // shot-<wall-clock ms>-stuck.png: when the window had drawn its frames.
        const std::string file = pictures[0].filename().string();
        shot.to_window = double(std::stoll(file.substr(5, file.size() - 15)) - started_ms) / 1000.0;
        const auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(pictures[0]);
        Result<toolkit::RgbaImage> image = png::decode_png(bytes);
        if (image) shot.image = std::move(*image);
        else ADD_FAILURE() << image.error();
        return shot;
    }
};

// The window is drawn within seconds, as soon (give or take the limit on the
// audio start) as where no server exists at all, and says why there is no audio.
TEST_F(StuckJackProgram, TheWindowShowsNoAudioWithinSeconds) {
    ASSERT_TRUE(server_.ok());
    const Shot stuck = screenshot_run(server_.name());
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(server_.connections(), 0) << "the program did not ask the stand-in server";
    ASSERT_TRUE(stuck.image);
    EXPECT_TRUE(test_support::audio_cell(*stuck.image).no_audio);

    const Shot none = screenshot_run(unique_name("absent"));
    std::printf("the window was drawn %.1f s after the start (%.1f s where no server exists)\n", stuck.to_window,
                none.to_window);
    // On a loaded machine the program's own start takes seconds: the bound
    // allows for it.
    EXPECT_LT(stuck.to_window, std::max(10.0, none.to_window + 5.0));
}

// SIGTERM once the window is drawn (however long a loaded machine takes to
// start the program), then the close is bounded: it still saves the session.
TEST_F(StuckJackProgram, ItClosesOnSigtermAndSavesTheSession) {
    ASSERT_TRUE(server_.ok());
    fs::create_directories(dir_ / "tmp");
    auto x = toolkit::testing::ProgramWindows::connect();
    ASSERT_TRUE(x) << "no connection to the display";
    const pid_t pid = test_support::spawn_program(
        {QUILLBEAT_PROGRAM, "--empty"}, test_support::environment_with(environment(server_.name(), dir_)), dir_,
        dir_ / "err.txt");
    ASSERT_GT(pid, 0);
    const bool drawn = test_support::poll_until(std::chrono::steady_clock::now() + test_support::PROGRAM_UP_LIMIT,
                                                [&] { return test_support::program_window_drawn(*x, pid); });
    const auto terminated = std::chrono::steady_clock::now();
    const test_support::Ended ended = test_support::terminate_program(pid, test_support::PROGRAM_END_LIMIT);
    const double closing = std::chrono::duration<double>(std::chrono::steady_clock::now() - terminated).count();
    std::printf("closed %.1f s after SIGTERM\n", closing);
    ASSERT_TRUE(drawn) << "no window within " << test_support::PROGRAM_UP_LIMIT.count() << " s";
    ASSERT_TRUE(ended.in_time) << ended.how();
    EXPECT_EQ(ended.exit_code, 0) << test_support::read_whole_file(dir_ / "err.txt");
    EXPECT_TRUE(fs::exists(dir_ / "appdata" / "Quillbeat" / "storage.json"));
}

}  // namespace
}  // namespace quill
