// A JACK client whose process thread begins but does not run the library's
// first lines within the library's own wait for it (1 s) at its activation:
// the library gives the thread up but leaves it to run later, on a client the
// closing frees. Here the thread has begun (it entered the guard's thread
// start) but holds back the library's routine, so the library's wait always
// fails:
// - one that a cancel ends has ended before the activation's failure, a
//   server that did not answer, is returned; a client opened after it starts
//   as usual;
// - one that does not end within JACK_LATE_THREAD_END_WAIT leaves the client
//   open (never freed) without its ports, and standard error says so; once
//   its server went away, no client opens while that thread runs (the
//   library would free the left client at that opening), and one opens
//   again once it has ended.
// Needs the run's JACK server, like the other tests of this program.
#include <jack/jack.h>
#include <jack/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "audio/jack_client.hpp"
#include "audio/jack_cancel_guard.hpp"
#include "audio/jack_openings.hpp"
#include "support/poll.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

struct Silence final : JackCycle {
    void process(jack_nframes_t) noexcept override {}
};

// The threads of the library created through the test's creator: begun and
// ended, and whether they may go (they go anyway after a minute).
std::atomic<int> held_begun{0};
std::atomic<int> held_ended{0};
std::atomic<bool> let_go{false};
std::atomic<bool> cancellable{true};

// In place of the library's routine: waits (where a cancel may act, unless
// it may not) and returns without ever running it. The wait is the C
// library's own: the address sanitizer of this compiler takes a cancel's
// unwinding through an instrumented wait (std::this_thread::sleep_for) for a
// stack fault.
void* hold(void*) {
    if (!cancellable) pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    struct Ended {
        ~Ended() { ++held_ended; }
    } ended;
    ++held_begun;
    for (int i = 0; i < 6000 && !let_go; ++i) ::usleep(10'000);  // a minute at most
    return nullptr;
}

// The guard's creator, but the thread runs hold; the library gets it back
// once it has begun.
int holding_creator(pthread_t* thread, const pthread_attr_t* attr, void* (*)(void*), void*) {
    const int begun = held_begun.load();
    const int rc = jack_guard_thread_creator()(thread, attr, &hold, nullptr);
    const auto until = Steady::now() + 60s;
    while (rc == 0 && held_begun.load() == begun && Steady::now() < until) std::this_thread::sleep_for(1ms);
    return rc;
}

class JackLateThread : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        if (!std::getenv("JACK_DEFAULT_SERVER")) {
            if (std::getenv("QUILL_REQUIRE_JACK")) FAIL() << "no JACK server named (JACK_DEFAULT_SERVER)";
            GTEST_SKIP() << "no JACK server (set JACK_DEFAULT_SERVER)";
        }
        held_begun = 0;
        held_ended = 0;
        let_go = false;
    }
    void TearDown() override { let_go = true; }

    // The client's activation with the library's threads held as `hold` does.
    Status activate_held(JackClient& client, bool may_cancel) {
        cancellable = may_cancel;
        ::jack_set_thread_creator(&holding_creator);
        const Status activated = client.activate();
        ::jack_set_thread_creator(jack_guard_thread_creator());
        return activated;
    }

    const std::string name_ = "quill-late-" + std::to_string(::getpid());
    Silence silence_;
};

// A client of the run's server, or none.
std::unique_ptr<JackClient> open_client(const std::string& name, JackCycle& cycle) {
    Result<std::unique_ptr<JackClient>> opened = JackClient::open(name, cycle);
    return opened ? std::move(*opened) : nullptr;
}

TEST_F(JackLateThread, AThreadThatRanTooLateEndsBeforeTheActivationFailsAsNotAnswering) {
    std::unique_ptr<JackClient> client = open_client(name_, silence_);
    ASSERT_TRUE(client) << "no JACK server takes a client";
    ASSERT_TRUE(jack_cancellation_guarded()) << "the JACK library's threads are not the guard's";

    const Status activated = activate_held(*client, true);
    EXPECT_FALSE(activated.ok());
    EXPECT_TRUE(activated.not_answering()) << activated.error();
    EXPECT_EQ(held_begun.load(), 1);
    EXPECT_EQ(held_ended.load(), 1) << "a thread the library gave up on still runs";
    client.reset();

    std::unique_ptr<JackClient> again = open_client(name_, silence_);
    ASSERT_TRUE(again);
    const Status started = again->activate();
    EXPECT_TRUE(started.ok()) << started.error();
}

TEST_F(JackLateThread, AThreadThatDoesNotEndInTimeLeavesTheClientOpenWithoutPortsUntilItEnds) {
    std::unique_ptr<JackClient> client = open_client(name_ + "-kept", silence_);
    ASSERT_TRUE(client) << "no JACK server takes a client";
    const std::string name = ::jack_get_client_name(client->get());
    ASSERT_TRUE(::jack_port_register(client->get(), "outport 0", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));

    testing::internal::CaptureStderr();
    const Status activated = activate_held(*client, false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(activated.not_answering()) << activated.error();
    EXPECT_EQ(held_ended.load(), 0);
    EXPECT_NE(said.find("\"" + name + "\""), std::string::npos) << "standard error said: " << said;
    client.reset();

    jack_status_t status{};
    jack_client_t* observer = ::jack_client_open((name_ + "-observer").c_str(), JackNoStartServer, &status);
    ASSERT_TRUE(observer);
    char* uuid = ::jack_get_uuid_for_client_name(observer, name.c_str());
    EXPECT_TRUE(uuid) << "the client was closed while a thread of it may still run";
    ::jack_free(uuid);
    const char** ports = ::jack_get_ports(observer, (name + ":").c_str(), nullptr, 0);
    EXPECT_FALSE(ports && ports[0]) << "the left client keeps its port " << (ports ? ports[0] : "");
    ::jack_free(ports);
    ::jack_client_close(observer);

    // Its server went away (as the left client's shutdown callback says):
    // the next opening would free it, so none opens while the thread runs.
    left_jack_client_server_gone();
    {
        const JackOpening opening;
        EXPECT_FALSE(opening.may_open());
        EXPECT_TRUE(opening.late()) << "a client that does not open then is a server that did not answer";
    }
    let_go = true;
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 10s, [] { return held_ended.load() == 1; }));
    const JackOpening opening;
    EXPECT_TRUE(opening.may_open()) << "the left client's thread has ended";
}

}  // namespace
}  // namespace quill
