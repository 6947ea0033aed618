// The program's end on the test display, watched from outside: a SIGHUP (the
// terminal that started it closed, a logout) closes it as SIGTERM does, with
// the session saved; a closing save that fails says so on standard error and
// ends the program with a failure's exit code, the old storage file whole; a
// project whose path is not UTF-8 is saved without it, which is said there
// too, and the program ends with success.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "support/display.hpp"
#include "support/program_window.hpp"
#include "support/run_program.hpp"
#include "ui/session_store/session_saver.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program started by a runner that ignores SIGHUP (nohup) would inherit
// that; the programs of these tests get the default.
class DefaultHangup {
public:
    DefaultHangup() : old_(std::signal(SIGHUP, SIG_DFL)) {}
    ~DefaultHangup() { std::signal(SIGHUP, old_); }
    DefaultHangup(const DefaultHangup&) = delete;
    DefaultHangup& operator=(const DefaultHangup&) = delete;

private:
    void (*old_)(int);
};

class ClosingProgram : public test_support::ProgramOnDisplayTest {
protected:
    fs::path appdata() const { return dir_ / appdata_name_; }
    fs::path storage_file() const { return appdata() / "Quillbeat" / "storage.json"; }

    // Starts the program with `args`, waits for its window (and then until
    // `ready`, if given), sends it `signal` and waits for its end.
    test_support::Ended run_until(int signal, std::vector<std::string> args, std::function<bool()> ready = {}) {
        auto x = toolkit::testing::ProgramWindows::connect();
        if (!x) {
            ADD_FAILURE() << "no connection to the display";
            return {};
        }
        fs::create_directories(dir_ / "tmp");
        args.insert(args.begin(), QUILLBEAT_PROGRAM);
        pid_t pid = -1;
        {
            const DefaultHangup hangup;
            pid = test_support::spawn_program(
                args,
                test_support::environment_with(
                    {"APPDATA=" + appdata().string(), "TMPDIR=" + (dir_ / "tmp").string()}),
                dir_, dir_ / "err.txt");
        }
        if (pid < 0) return {};
        const bool drawn = test_support::poll_until(std::chrono::steady_clock::now() + test_support::PROGRAM_UP_LIMIT,
                                                    [&] { return test_support::program_window_drawn(*x, pid); });
        const bool became_ready =
            !drawn || !ready || test_support::poll_until(std::chrono::steady_clock::now() + test_support::PROGRAM_UP_LIMIT, ready);
        const test_support::Ended ended = test_support::signal_program(pid, signal, test_support::PROGRAM_END_LIMIT);
        EXPECT_TRUE(drawn) << "no window within " << test_support::PROGRAM_UP_LIMIT.count() << " s";
        EXPECT_TRUE(became_ready) << "not ready " << test_support::PROGRAM_UP_LIMIT.count() << " s after its window";
        EXPECT_TRUE(ended.in_time) << ended.how();
        return ended;
    }

    std::string appdata_name_ = "appdata";
};

TEST_F(ClosingProgram, SighupClosesItWithTheSessionSaved) {
    const test_support::Ended ended = run_until(SIGHUP, {"--empty", "--trig", "1:3", "--trig", "1:7", "--track", "5"});
    EXPECT_EQ(ended.exit_code, 0) << test_support::read_whole_file(dir_ / "err.txt");
    const StorageFile stored = StorageFile::load(storage_file());
    const std::optional<std::string_view> text = stored.get("session");
    ASSERT_TRUE(text) << "no session stored";
    const auto session = read_session(*text);
    ASSERT_TRUE(session) << session.error.text();
    EXPECT_EQ(session.value->track, 4u);
    const auto& steps = session.value->project.tracks[0].steps;
    EXPECT_TRUE(steps[2].on && steps[6].on) << "trigs 3 and 7";
}

// The storage file may not be written (also not by the superuser): the
// closing save fails, and the program says so and ends with 1.
TEST_F(ClosingProgram, AClosingSaveThatFailsIsSaidAndEndsWithOne) {
    fs::create_directories(storage_file().parent_path());
    StorageFile old(storage_file());
    old.set("tooltips", "false");
    ASSERT_TRUE(old.write().ok());
    const std::string before = test_support::read_whole_file(storage_file());
    fs::permissions(storage_file(), fs::perms::owner_read | fs::perms::group_read);

    const test_support::Ended ended = run_until(SIGTERM, {"--empty"});
    const std::string err = test_support::read_whole_file(dir_ / "err.txt");
    EXPECT_EQ(ended.exit_code, 1) << err;
    const std::string said =
        std::string(SESSION_NOT_SAVED) + storage_file().string() + ": Permission denied\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_TRUE(test_support::read_whole_file(storage_file()) == before) << "the old file, byte for byte";
}

// The project saved to slot 001 through the SETTINGS menu, in a data folder
// whose name is not UTF-8: SIGTERM saves the session with the project and
// without its path, says so on standard error and ends with 0.
TEST_F(ClosingProgram, AProjectWhosePathIsNotUtf8IsKeptWithoutItAtTheClose) {
    appdata_name_ = "appdata caf\xe9";
    const fs::path slot = appdata() / "Quillbeat" / "drive" / "projects" / "001.quillbeat.json";
    // PROJECT > SAVE PROJECT AS > slot 001, YES on the slot and on its name.
    const test_support::Ended ended =
        run_until(SIGTERM,
                  {"--empty", "--trig", "1:3", "--track", "5", "--screen", "settings", "--menu", "0,1,0", "--do",
                   "yes,yes"},
                  [&] { return fs::exists(slot); });
    const std::string err = test_support::read_whole_file(dir_ / "err.txt");
    EXPECT_EQ(ended.exit_code, 0) << err;
    const std::string said = path_left_out_text(slot) + "\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_NE(err.find("is not UTF-8"), std::string::npos) << err;
    const StorageFile stored = StorageFile::load(storage_file());
    const std::optional<std::string_view> text = stored.get("session");
    ASSERT_TRUE(text) << "no session stored";
    const auto session = read_session(*text);
    ASSERT_TRUE(session) << session.error.text();
    EXPECT_FALSE(session.value->path);
    EXPECT_EQ(session.value->track, 4u);
    EXPECT_TRUE(session.value->project.tracks[0].steps[2].on) << "trig 3";
}

}  // namespace
}  // namespace quill
