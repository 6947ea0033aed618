// The limit on the window's opening, watched from outside: a start that is
// slow while the display answers (the program pinned to a core that four busy
// threads share, under a limit far shorter than such a start takes) opens its
// window; a display that does not answer (an Xvfb of the test's own, stopped)
// is said, and the program ends with 1.
//
// Bounds: the window must show within PROGRAM_UP_LIMIT (90 s), as for every
// program the tests start (the busy threads stop once the program has said
// that its limit passed); the stopped display must be said within
// STOPPED_DISPLAY_LIMIT (60 s), far more than the program's own wait on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/display.hpp"
#include "support/poll.hpp"
#include "support/program_window.hpp"
#include "support/run_program.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Far shorter than any start of the program on a core it shares.
constexpr const char* SHORT_OPEN_LIMIT_MS = "150";
constexpr std::chrono::seconds STOPPED_DISPLAY_LIMIT{60};
// How long the test's own display has to come up, and to end.
constexpr std::chrono::seconds OWN_DISPLAY_LIMIT{10};

// The last core this process may run on.
std::optional<int> last_allowed_core() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
    for (int core = CPU_SETSIZE - 1; core >= 0; --core)
        if (CPU_ISSET(core, &set)) return core;
    return std::nullopt;
}

// Threads that keep one core busy until dropped.
class PinnedBusyThreads {
public:
    PinnedBusyThreads(unsigned count, int core) {
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                std::uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            pinned_ = pinned_ && ::pthread_setaffinity_np(threads_.back().native_handle(), sizeof set, &set) == 0;
        }
    }
    ~PinnedBusyThreads() { stop(); }
    PinnedBusyThreads(const PinnedBusyThreads&) = delete;
    PinnedBusyThreads& operator=(const PinnedBusyThreads&) = delete;

    bool pinned() const { return pinned_; }
    void stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sink_{0};
    std::vector<std::thread> threads_;
    bool pinned_ = true;
};

// An Xvfb of the test's own ("-displayfd" picks its number), ended with the
// test, stopped or not.
class OwnXvfb {
public:
    OwnXvfb() {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                         "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        // Xvfb writes its number once it serves.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + OWN_DISPLAY_LIMIT;
        while (pid_ > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{pipe[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipe[0]);
        if (!number.empty() && number.find('\n') != std::string::npos)
            name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~OwnXvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);  // it removes its socket and lock
        int status = 0;
        if (!test_support::poll_until(std::chrono::steady_clock::now() + OWN_DISPLAY_LIMIT,
                                      [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);  // a killed child ends at once
        }
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    // ":N", or empty when it did not come up.
    const std::string& name() const { return name_; }
    bool stop() const { return ::kill(pid_, SIGSTOP) == 0; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class OpenLimit : public test_support::ProgramOnDisplayTest {};

// The limit ends the start only when the display does not answer: a start
// slow on its own (the OpenGL driver loaded on a starved core) goes on to its
// window, while a display stopped from before the start is said within the
// limit's bound, with exit code 1, as before.
TEST_F(OpenLimit, EndsTheStartOnlyWhenTheDisplayDoesNotAnswer) {
    auto x = toolkit::testing::ProgramWindows::connect();
    ASSERT_TRUE(x) << "no connection to the display";
    const std::optional<int> core = last_allowed_core();
    ASSERT_TRUE(core);
    fs::create_directories(dir_ / "tmp");
    const std::string limit = std::string(WINDOW_OPEN_LIMIT_VARIABLE) + "=" + SHORT_OPEN_LIMIT_MS;
    const std::vector<std::string> env = {"APPDATA=" + (dir_ / "appdata").string(),
                                          "TMPDIR=" + (dir_ / "tmp").string(), limit};
    {
        SCOPED_TRACE("a slow start on a display that answers");
        PinnedBusyThreads busy(4, *core);
        ASSERT_TRUE(busy.pinned());
        const pid_t pid = test_support::spawn_program(
            {"taskset", "-c", std::to_string(*core), QUILLBEAT_PROGRAM, "--empty"},
            test_support::environment_with(env), dir_, dir_ / "slow-err.txt");
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        const auto up_or_ended = [&] {
            ended = ended || ::waitpid(pid, &status, WNOHANG) == pid;
            return ended || test_support::program_window_drawn(*x, pid);
        };
        // The busy threads starve the start until its limit has passed and the
        // program has said that it goes on; the rest of the start runs at the
        // machine's own pace.
        const auto deadline = std::chrono::steady_clock::now() + test_support::PROGRAM_UP_LIMIT;
        test_support::poll_until(deadline, [&] {
            return up_or_ended() ||
                   test_support::read_whole_file(dir_ / "slow-err.txt").find("the start goes on") != std::string::npos;
        });
        busy.stop();
        const bool drawn = test_support::poll_until(deadline, up_or_ended) && !ended;
        if (ended) {
            ADD_FAILURE() << "ended before its window, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                          << ": " << test_support::read_whole_file(dir_ / "slow-err.txt");
        } else {
            const test_support::Ended closed = test_support::terminate_program(pid, test_support::PROGRAM_END_LIMIT);
            const std::string err = test_support::read_whole_file(dir_ / "slow-err.txt");
            EXPECT_TRUE(drawn) << "no window within " << test_support::PROGRAM_UP_LIMIT.count() << " s: " << err;
            // The wait is said as the limit was set, not rounded.
            if (err.find("the start goes on") != std::string::npos) {
                EXPECT_NE(err.find(std::string("has not opened within ") + SHORT_OPEN_LIMIT_MS + " ms;"),
                          std::string::npos)
                    << err;
            }
            EXPECT_TRUE(closed.in_time) << closed.how();
            EXPECT_EQ(closed.exit_code, 0) << err;
        }
    }
    {
        SCOPED_TRACE("a stopped display");
        const OwnXvfb display;
        ASSERT_FALSE(display.name().empty()) << "the test's own display did not start";
        ASSERT_TRUE(display.stop());
        std::vector<std::string> stopped = env;
        stopped.push_back("DISPLAY=" + display.name());
        const test_support::BoundedRun r = test_support::run_with_limit(
            {QUILLBEAT_PROGRAM, "--empty"}, stopped, dir_, dir_ / "stopped-err.txt", STOPPED_DISPLAY_LIMIT);
        EXPECT_FALSE(r.timed_out) << "still running after " << r.seconds << " s";
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_THAT(r.err, ::testing::MatchesRegex("Error: the display " + display.name() +
                                                   " does not answer \\(the window did not open within " +
                                                   SHORT_OPEN_LIMIT_MS + " ms\\)\n"));
    }
}

}  // namespace
}  // namespace quill
