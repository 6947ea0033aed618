// The device layer with a time limit: through it the main output opens as on
// the layer itself; a layer that answers late makes a call fail by its limit
// with "the audio system does not answer", and every call while it is late,
// at once; once it answers the host works again. Work beside the caller runs
// on the host's thread, and streams close there.
//
// Timing-dependent: ALateLayerFailsByTheLimitAndAnswersOnceItReturns gives a
// call up after 1 s, and then needs the calls of an opening in memory to be
// answered within that limit each. The other tests give calls 30 s, or give
// up calls that wait on a layer held until the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio_devices.hpp"
#include "audio/audio_input.hpp"
#include "audio/audio_output.hpp"
#include "audio/bounded_audio_host.hpp"
#include "audio/usb_output.hpp"
#include "audio_fixtures.hpp"
#include "support/gate.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::Gate;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::unique_ptr<TestAudioHost> speakers(TestAudioHost** inner = nullptr) {
    auto h = std::make_unique<TestAudioHost>();
    test::one_device(*h, test::output_device({44100, 2, SampleFormat::I16}));
    if (inner) *inner = h.get();
    return h;
}

// A limit that only a fault reaches.
constexpr auto GENEROUS = 30s;

TEST(BoundedAudioHost, OpensTheMainOutputAsTheLayerDoes) {
    TestAudioHost* inner = nullptr;
    BoundedAudioHost host([&inner] { return speakers(&inner); }, GENEROUS);
    auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->device_name, "Speakers");
    EXPECT_EQ(handle->sample_rate, 44100u);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->streams.size(), 1u);
    EXPECT_TRUE(inner->streams[0]->playing);
    EXPECT_EQ(list_audio_devices(host, AudioDirection::Output), std::vector<std::string>{"Speakers"});
    handle = Error{"closed"};
    // The stream closes on the host's thread, before the next call there.
    ASSERT_TRUE(host.devices());
    EXPECT_TRUE(inner->streams.empty());
    EXPECT_FALSE(host.late());
}

// Why the layer has no output, when it knows (a sound server without an
// output device), is the opening's error through the limit too.
TEST(BoundedAudioHost, TheLayersReasonForNoOutputIsTheOpeningsError) {
    BoundedAudioHost host(
        [] {
            auto h = std::make_unique<TestAudioHost>();
            h->unavailable_reason = Error{"the sound server has no output device"};
            return h;
        },
        GENEROUS);
    const auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error(), "the sound server has no output device");
}

// Records the thread it is dropped on (the last copy's, as it was moved along).
struct DropProbe {
    explicit DropProbe(std::shared_ptr<std::thread::id> where) : dropped_on(std::move(where)) {}
    DropProbe(const DropProbe&) = default;
    DropProbe(DropProbe&&) noexcept = default;
    ~DropProbe() {
        if (dropped_on) *dropped_on = std::this_thread::get_id();
    }
    std::shared_ptr<std::thread::id> dropped_on;
};

struct ProbedCallback final : OutputCallback {
    explicit ProbedCallback(std::shared_ptr<std::thread::id> where) : probe(std::move(where)) {}
    void operator()(const OutputBuffer&) noexcept override {}
    DropProbe probe;
};

// Closing a stream and dropping the layer wait on the server too: both happen
// on the host's thread, never on the caller's.
TEST(BoundedAudioHost, StreamsAndTheLayerAreDroppedOnTheHostsThread) {
    auto stream_dropped_on = std::make_shared<std::thread::id>();
    auto layer_dropped_on = std::make_shared<std::thread::id>();
    {
        BoundedAudioHost host([probe = DropProbe(layer_dropped_on)] { return speakers(); }, GENEROUS);
        const auto device = host.default_output_device();
        ASSERT_TRUE(device);
        auto stream = host.build_output_stream(*device, {2, 44100}, SampleFormat::I16,
                                               std::make_unique<ProbedCallback>(stream_dropped_on), {});
        ASSERT_TRUE(stream) << stream.error();
        stream = Error{"closed"};
        ASSERT_TRUE(host.devices());
        EXPECT_NE(*stream_dropped_on, std::thread::id{});
        EXPECT_NE(*stream_dropped_on, std::this_thread::get_id());
    }
    EXPECT_NE(*layer_dropped_on, std::thread::id{});
    EXPECT_NE(*layer_dropped_on, std::this_thread::get_id());
}

// Late is not lost: a layer that hangs (a stopped server) fails the caller by
// the limit and every call at once while it hangs; once it answers, the output
// opens on it.
TEST(BoundedAudioHost, ALateLayerFailsByTheLimitAndAnswersOnceItReturns) {
    auto gate = std::make_shared<Gate>();
    // Making the host asks the server already: it waits there.
    BoundedAudioHost host(
        [gate] {
            gate->wait();
            return speakers();
        },
        1s);
    host.prepare();
    const auto start = Clock::now();
    auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error(), AUDIO_NOT_ANSWERING);
    EXPECT_LT(seconds_since(start), 10.0);
    EXPECT_TRUE(host.late());

    const auto later = Clock::now();
    EXPECT_EQ(host.devices().error(), AUDIO_NOT_ANSWERING);
    EXPECT_TRUE(list_audio_devices(host, AudioDirection::Input).empty());
    EXPECT_LT(seconds_since(later), 10.0);  // no limit waited: the bound is only the machine's

    gate->release();
    const auto end = Clock::now() + 20s;
    while (host.late() && Clock::now() < end) std::this_thread::sleep_for(1ms);
    handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->device_name, "Speakers");
}

// Work beside the caller: the caller goes on at once; the work's calls run on
// the host's thread without a limit, and the output it opens is one of this
// host's (it closes on that thread).
TEST(BoundedAudioHost, WorkBesideTheCallerOpensTheOutputOnTheHostsThread) {
    auto gate = std::make_shared<Gate>();
    TestAudioHost* inner = nullptr;
    BoundedAudioHost host(
        [gate, &inner] {
            gate->wait();
            return speakers(&inner);
        },
        GENEROUS);
    auto opened = std::make_shared<std::optional<Result<AudioHandle>>>();
    auto ran_on = std::make_shared<std::thread::id>();
    const auto start = Clock::now();
    host.beside([opened, ran_on](AudioHost& h) {
        *ran_on = std::this_thread::get_id();
        opened->emplace(open_audio_output(h, std::make_unique<PlaySnapshot>()));
    });
    EXPECT_LT(seconds_since(start), 10.0);
    gate->release();
    ASSERT_TRUE(host.devices());  // after the work, on the same thread
    EXPECT_FALSE(host.late());
    EXPECT_NE(*ran_on, std::this_thread::get_id());
    ASSERT_TRUE(opened->has_value());
    ASSERT_TRUE(**opened) << (*opened)->error();
    ASSERT_EQ(inner->streams.size(), 1u);
    EXPECT_TRUE(inner->streams[0]->playing);
    opened->reset();
    ASSERT_TRUE(host.devices());
    EXPECT_TRUE(inner->streams.empty());
}

// A look-up of a device that the layer does not answer in time finds no
// device, but none is missing: every opening says that the audio system does
// not answer, so that it is tried again.
TEST(BoundedAudioHost, AnOpeningWhoseDeviceLookUpIsGivenUpSaysTheLayerDoesNotAnswer) {
    auto gate = std::make_shared<Gate>();
    BoundedAudioHost host(
        [gate] {
            gate->wait();
            return speakers();
        },
        1s);
    host.prepare();
    const auto error = [](const auto& opened) { return opened ? std::string("opened") : opened.error(); };
    struct Case {
        const char* what;
        std::function<std::string()> open;
    };
    const Case cases[] = {
        {"the default input", [&] { return error(open_audio_input(host, std::nullopt, 48000)); }},
        {"a named input", [&] { return error(open_audio_input(host, std::string("Line In"), 48000)); }},
        {"the USB output", [&] { return error(open_usb_output(host, "Speakers", 48000)); }},
        {"the main output on a named device",
         [&] { return error(open_audio_output(host, std::make_unique<PlaySnapshot>(), std::string("Speakers"))); }},
    };
    // The first look-up waits for the limit, the others fail at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.open(), AUDIO_NOT_ANSWERING);
    }
    gate->release();
    const auto end = Clock::now() + 20s;
    while (host.late() && Clock::now() < end) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace quill
