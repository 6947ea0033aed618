// A JACK client of this process closing while other programs' clients come
// and go on the same server. The library cancels the closing client's
// notification thread, and that thread takes one of the library's mutexes for
// every client that comes or goes: cancelled there, it kept the mutex, and
// that closing and every later one waited for good (without the guard, this
// loop stopped within a few hundred closings). Needs the run's JACK server,
// like the other tests of this program.
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "support/run_program.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"
#include "audio/jack_cancel_guard.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;

class JackClosings : public test_support::TempDirTest {};

TEST_F(JackClosings, EveryClosingEndsWhileOtherProgramsClientsComeAndGo) {
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    if (!std::getenv("JACK_DEFAULT_SERVER")) {
        if (std::getenv("QUILL_REQUIRE_JACK")) FAIL() << "no JACK server named (JACK_DEFAULT_SERVER)";
        GTEST_SKIP() << "no JACK server (set JACK_DEFAULT_SERVER)";
    }
    guard_jack_cancellation();
    ASSERT_TRUE(jack_cancellation_guarded()) << "the JACK library's thread cancels could not be guarded";

    // Other programs' clients, one after another on three lines.
    std::atomic<bool> stop{false};
    std::vector<std::thread> others;
    for (int line = 0; line < 3; ++line) {
        others.emplace_back([&, line] {
            const auto err = dir_ / ("lister-" + std::to_string(line) + ".txt");
            while (!stop.load()) static_cast<void>(test_support::run_with_limit({"jack_lsp"}, {}, dir_, err, 10s));
        });
    }

    const int closings = test_support::sized(400, 150);
    const std::string name = "quill-closing-" + std::to_string(::getpid());
    std::atomic<int> closed{0};
    std::atomic<bool> finished{false};
    std::thread closer([&] {
        for (int i = 0; i < closings; ++i) {
            jack_status_t status{};
            jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
            if (!client) break;
            std::this_thread::sleep_for(2ms);
            jack_client_close(client);
            closed.store(i + 1);
        }
        finished.store(true);
    });

    // A closing that never ends cannot be joined: the test says so and ends
    // the program rather than wait for it.
    int seen = -1;
    auto moved = std::chrono::steady_clock::now();
    while (!finished.load()) {
        std::this_thread::sleep_for(100ms);
        if (const int now = closed.load(); now != seen) {
            seen = now;
            moved = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - moved > 30s) {
            std::fprintf(stderr, "FAILED: closing %d of %d never ended (30 s)\n", now + 1, closings);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    closer.join();
    stop.store(true);
    for (std::thread& t : others) t.join();
    EXPECT_EQ(closed.load(), closings) << "a client could not be opened after " << closed.load() << " closings";
}

}  // namespace
}  // namespace quill
