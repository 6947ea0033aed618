// The program's end on the test display, watched from outside: a SIGHUP (the
// terminal that started it closed, a logout) closes it as SIGTERM does, with
// the session saved; a closing save that fails says so on standard error and
// ends the program with a failure's exit code, the old storage file whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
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
    fs::path storage_file() const { return dir_ / "appdata" / "Quillbeat" / "storage.json"; }

    // Starts the program with `args`, waits for its window, sends it `signal`
    // and waits for its end.
    test_support::Ended run_until(int signal, std::vector<std::string> args) {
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
                    {"APPDATA=" + (dir_ / "appdata").string(), "TMPDIR=" + (dir_ / "tmp").string()}),
                dir_, dir_ / "err.txt");
        }
        if (pid < 0) return {};
        const bool drawn = test_support::poll_until(std::chrono::steady_clock::now() + test_support::PROGRAM_UP_LIMIT,
                                                    [&] { return test_support::program_window_drawn(*x); });
        const test_support::Ended ended = test_support::signal_program(pid, signal, test_support::PROGRAM_END_LIMIT);
        EXPECT_TRUE(drawn) << "no window within " << test_support::PROGRAM_UP_LIMIT.count() << " s";
        EXPECT_TRUE(ended.in_time) << "still running " << test_support::PROGRAM_END_LIMIT.count()
                                   << " s after the signal";
        return ended;
    }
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

}  // namespace
}  // namespace quill
