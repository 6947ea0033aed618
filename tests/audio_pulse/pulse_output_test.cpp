// The main output and the input on a real PulseAudio server, started by each
// test with the sinks it needs (null sinks), with no JACK server to be found:
// a server without a sink is said and waited for, never probed into a crash;
// the output plays on the server's default sink, also among sinks of one
// description; an output whose last sink goes ends with its device and plays
// on the next one; a server that does not answer is said so; a stream closes
// while its server is stopped, however the closing meets its loop.
//
// No bound here is a measure: each wait on the server or on the stream is
// one that only a fault reaches (20 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <pulse/mainloop.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "audio/audio_input.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_rtaudio.hpp"
#include "audio/pulse_server.hpp"
#include "support/poll.hpp"
#include "support/pulse_server.hpp"
#include "support/temp_dir.hpp"

// The PulseAudio main loop's preparing of its wait, held once on request on
// a thread other than the test's until the loop is woken: so a stream's
// closing meets its loop between the loop's look at the closing and its
// preparing, which clears the wake-up.
namespace loop_hold {
std::mutex mutex;
std::condition_variable changed;
bool armed = false;
bool held = false;
bool woken = false;  // by another thread while held
std::thread::id test_thread;
std::thread::id held_thread;
pa_mainloop* other_loop = nullptr;  // the last one prepared on another thread

template <class Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}
}  // namespace loop_hold

extern "C" int pa_mainloop_prepare(pa_mainloop* m, int timeout) {
    static const auto prepare = loop_hold::real<int (*)(pa_mainloop*, int)>("pa_mainloop_prepare");
    {
        std::unique_lock lock(loop_hold::mutex);
        if (std::this_thread::get_id() != loop_hold::test_thread) loop_hold::other_loop = m;
        if (loop_hold::armed && std::this_thread::get_id() != loop_hold::test_thread) {
            loop_hold::armed = false;
            loop_hold::held = true;
            loop_hold::held_thread = std::this_thread::get_id();
            loop_hold::changed.notify_all();
            loop_hold::changed.wait_for(lock, std::chrono::seconds(20), [] { return loop_hold::woken; });
        }
    }
    return prepare(m, timeout);
}

extern "C" void pa_mainloop_wakeup(pa_mainloop* m) {
    static const auto wakeup = loop_hold::real<void (*)(pa_mainloop*)>("pa_mainloop_wakeup");
    wakeup(m);
    // The loop wakes itself as well (its own events): that is not the closing.
    std::lock_guard lock(loop_hold::mutex);
    if (!loop_hold::held || std::this_thread::get_id() == loop_hold::held_thread) return;
    loop_hold::woken = true;
    loop_hold::changed.notify_all();
}

namespace quill {
namespace {

using namespace std::chrono_literals;
using test_support::poll_until;
using test_support::TestPulseServer;

constexpr auto FAULT_LIMIT = 20s;

class PulseOutput : public test_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A JACK server would serve first: the one named here does not run.
        ::setenv("JACK_DEFAULT_SERVER", ("quill-no-server-" + std::to_string(::getpid())).c_str(), 1);
        if (const char* config = std::getenv("PULSE_CLIENTCONFIG")) client_config_ = config;
        server_ = std::make_unique<TestPulseServer>(dir_);
        ASSERT_TRUE(server_->start());
        server_->use();
    }
    void TearDown() override {
        server_.reset();
        if (client_config_) ::setenv("PULSE_CLIENTCONFIG", client_config_->c_str(), 1);
        else ::unsetenv("PULSE_CLIENTCONFIG");
        TempDirTest::TearDown();
    }

    static Result<AudioHandle> open(AudioHost& host) {
        return open_audio_output(host, std::make_unique<PlaySnapshot>());
    }

    // The server's index of the sink named `name`.
    std::optional<std::string> sink_index(const std::string& name) const {
        const auto sinks = server_->list("sinks");
        if (!sinks) return std::nullopt;
        for (const auto& row : *sinks)
            if (row.size() > 1 && row[1] == name) return row[0];
        return std::nullopt;
    }

    // Whether the output plays into the sink named `sink`: the server has
    // one stream, on that sink, and calls it for sound again and again.
    ::testing::AssertionResult plays_on(const AudioHandle& handle, const std::string& sink) const {
        const auto index = sink_index(sink);
        if (!index) return ::testing::AssertionFailure() << "no sink " << sink;
        std::string streams;
        const bool listed = poll_until(std::chrono::steady_clock::now() + FAULT_LIMIT, [&] {
            const auto rows = server_->list("sink-inputs");
            streams.clear();
            for (const auto& row : rows.value_or(std::vector<std::vector<std::string>>{}))
                streams += (row.size() > 1 ? row[1] : std::string("?")) + " ";
            return rows && rows->size() == 1 && rows->front().size() > 1 && rows->front()[1] == *index;
        });
        if (!listed)
            return ::testing::AssertionFailure() << "the streams are on the sinks [" << streams << "], not on " << sink
                                                 << " (" << *index << ") alone";
        const std::uint64_t first = handle.stream->cycles().value_or(0);
        if (!poll_until(std::chrono::steady_clock::now() + FAULT_LIMIT,
                        [&] { return handle.stream->cycles().value_or(0) >= first + 3; }))
            return ::testing::AssertionFailure() << "the server does not call the stream";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<TestPulseServer> server_;
    std::optional<std::string> client_config_;  // the process's own, put back
};

// Where the server has no sink it names no default sink or source; nothing
// may ask the audio library then (it crashed on the missing names). The
// output says why there is none, and opens at the next look once a sink
// comes; the input records from the new sink's monitor, the default source.
TEST_F(PulseOutput, AServerWithoutASinkIsSaidAndTheOutputOpensOnceOneComes) {
    auto host = make_rtaudio_host(AudioBackend::Any);
    EXPECT_EQ(host->system(), SoundSystem::Pulse);
    auto handle = open(*host);
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error(), PULSE_NO_OUTPUT);
    EXPECT_TRUE(handle.failure().no_device);  // what PLAY says too
    EXPECT_FALSE(host->default_input_device());

    ASSERT_TRUE(server_->load_sink("first", "First"));
    host->rescan(std::nullopt);
    EXPECT_EQ(host->system(), SoundSystem::Pulse);
    handle = open(*host);
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->device_name, "First");
    EXPECT_TRUE(plays_on(*handle, "first"));

    const auto input = open_audio_input(*host, std::nullopt, handle->sample_rate);
    ASSERT_TRUE(input) << input.error();
    EXPECT_EQ(input->device_name, "Monitor of First");
}

// The last sink unloaded while the output plays on it: the stream ends, as
// one whose device went away (the server answers on); until a sink comes
// the server has no output, then the output plays on the new one.
TEST_F(PulseOutput, AnOutputWhoseLastSinkGoesEndsWithItsDeviceAndPlaysOnTheNextSink) {
    const auto module = server_->load_sink("first", "First");
    ASSERT_TRUE(module);
    auto host = make_rtaudio_host(AudioBackend::Pulse);
    auto handle = open(*host);
    ASSERT_TRUE(handle) << handle.error();
    ASSERT_TRUE(plays_on(*handle, "first"));

    ASSERT_TRUE(server_->unload(*module));
    ASSERT_TRUE(poll_until(std::chrono::steady_clock::now() + FAULT_LIMIT,
                           [&] { return handle->stream->ended().has_value(); }))
        << "the stream did not end with its sink";
    EXPECT_EQ(handle->stream->loss(), StreamLoss::Device) << *handle->stream->ended();

    host->rescan(SoundSystem::Pulse);
    const auto none = open(*host);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), PULSE_NO_OUTPUT);

    ASSERT_TRUE(server_->load_sink("second", "Second"));
    host->rescan(SoundSystem::Pulse);
    handle = open(*host);
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->device_name, "Second");
    EXPECT_TRUE(plays_on(*handle, "second"));
}

// Two sinks of one description (two identical interfaces): the output is on
// the server's default sink, whichever of the two it is.
TEST_F(PulseOutput, OfTwoSinksOfOneDescriptionTheOutputPlaysOnTheDefault) {
    ASSERT_TRUE(server_->load_sink("twin_a", "Twin"));
    ASSERT_TRUE(server_->load_sink("twin_b", "Twin"));
    for (const char* chosen : {"twin_a", "twin_b"}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(server_->pactl({"set-default-sink", chosen}));
        auto host = make_rtaudio_host(AudioBackend::Any);
        auto handle = open(*host);
        ASSERT_TRUE(handle) << handle.error();
        EXPECT_EQ(handle->device_name, "Twin");
        EXPECT_TRUE(plays_on(*handle, chosen));
    }
}

// A server that takes the connection and answers nothing (stopped): the host
// says so, within its own limit, and opens the output once it answers.
TEST_F(PulseOutput, AServerThatDoesNotAnswerIsSaidSoAndTheOutputOpensOnceItDoes) {
    ASSERT_TRUE(server_->load_sink("first", "First"));
    server_->pause();
    auto host = make_rtaudio_host(AudioBackend::Any);
    EXPECT_EQ(host->system(), SoundSystem::Pulse);
    auto handle = open(*host);
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error(), PULSE_NOT_ANSWERING);
    EXPECT_TRUE(handle.not_answering());

    server_->resume();
    host->rescan(SoundSystem::Pulse);
    handle = open(*host);
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_TRUE(plays_on(*handle, "first"));

    // Stopped again while the input is asked for: a silence too, not a
    // failure for good, and the input opens once the server answers. So
    // also once the tries left waiting fill the server's queue of
    // connections not yet taken, where the client library says "refused";
    // whether PULSE_SERVER names the server or only client.conf does.
    for (const auto naming : TestPulseServer::ALL_NAMINGS) {
        SCOPED_TRACE(TestPulseServer::naming_name(naming));
        server_->use(naming);
        server_->pause();
        for (const bool queue_full : {false, true}) {
            SCOPED_TRACE(queue_full ? "its queue full" : "its queue not full");
            std::vector<int> waiting;
            while (queue_full) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string path = server_->socket_path();
                path.copy(address.sun_path, std::min(path.size(), sizeof address.sun_path - 1));
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
                    ::close(fd);
                    break;
                }
                waiting.push_back(fd);
            }
            const auto input = open_audio_input(*host, std::nullopt, handle->sample_rate);
            for (const int fd : waiting) ::close(fd);
            ASSERT_FALSE(input);
            EXPECT_EQ(input.error(), PULSE_NOT_ANSWERING);
            EXPECT_TRUE(input.not_answering());
        }
        // Once resumed it first takes the connections left waiting: on a
        // loaded machine the first try may still find it silent, and is
        // tried again.
        server_->resume();
        std::optional<Result<AudioInput>> input;
        poll_until(std::chrono::steady_clock::now() + FAULT_LIMIT, [&] {
            input.emplace(open_audio_input(*host, std::nullopt, handle->sample_rate));
            return *input || !input->not_answering();
        });
        ASSERT_TRUE(input);
        EXPECT_TRUE(*input) << input->error();
    }
}

// The server of a playing stream stops, so that it sends nothing that would
// wake the stream's loop; the closing of the stream wakes the loop just
// before the loop prepares its next wait (held there by the test, after one
// turn with nothing to do): the stream closes all the same, at once.
TEST_F(PulseOutput, AStreamClosesWhileItsServerIsStoppedWhenTheClosingMeetsItsLoopAsItPrepares) {
    ASSERT_TRUE(server_->load_sink("first", "First"));
    {
        std::lock_guard lock(loop_hold::mutex);
        loop_hold::test_thread = std::this_thread::get_id();
    }
    auto host = make_rtaudio_host(AudioBackend::Pulse);
    auto handle = open(*host);
    ASSERT_TRUE(handle) << handle.error();
    ASSERT_TRUE(plays_on(*handle, "first"));
    server_->pause();
    std::this_thread::sleep_for(300ms);  // the loop's last turn ends; it waits
    {
        std::unique_lock lock(loop_hold::mutex);
        ASSERT_TRUE(loop_hold::other_loop) << "no loop of the stream";
        loop_hold::woken = false;
        loop_hold::held = false;
        loop_hold::armed = true;
        loop_hold::real<void (*)(pa_mainloop*)>("pa_mainloop_wakeup")(loop_hold::other_loop);
        ASSERT_TRUE(loop_hold::changed.wait_for(lock, FAULT_LIMIT, [] { return loop_hold::held; }))
            << "the stream's loop did not prepare another wait";
    }
    const auto closed = std::make_shared<std::atomic<bool>>(false);
    std::thread closing([stream = std::move(handle->stream), closed]() mutable {
        stream.reset();
        *closed = true;
    });
    const bool in_time = poll_until(std::chrono::steady_clock::now() + 5s, [&] { return closed->load(); });
    // Resumed, the server calls the stream again, which ends a loop that
    // still waits: the closing ends either way.
    server_->resume();
    const bool ended = poll_until(std::chrono::steady_clock::now() + FAULT_LIMIT, [&] { return closed->load(); });
    if (ended) closing.join();
    else closing.detach();
    EXPECT_TRUE(in_time) << "the stream's closing waited for the stopped server";
    ASSERT_TRUE(ended);
}

}  // namespace
}  // namespace quill
