// The device layer with a time limit on every call.
//
// A sound server that cannot answer (no more servers can start, or a client
// died while holding the server's lock) makes its client library wait for
// good, inside the host's queries and a stream's opening, starting and
// closing. BoundedAudioHost makes those calls on a thread of its own (a
// CallRunner) and gives up on one that does not return in time: it then
// fails with AUDIO_NOT_ANSWERING, and so does every later call, at once. The
// program runs on without audio; the thread left inside the server's library
// keeps what it holds.
//
// The host it wraps is made by the first call, on that thread, since making
// it already asks the server for its devices.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_device_layer.hpp"

namespace quill {

class CallRunner;

// The error of every call once the layer did not answer in time.
inline constexpr const char* AUDIO_NOT_ANSWERING = "the audio system does not answer";

// How long one call may take (listing devices, opening or closing a stream).
inline constexpr std::chrono::milliseconds AUDIO_CALL_LIMIT{2000};

class BoundedAudioHost final : public AudioHost {
public:
    using Clock = std::chrono::steady_clock;
    using Factory = std::function<std::unique_ptr<AudioHost>()>;

    // Thread: UI
    explicit BoundedAudioHost(Factory make, std::chrono::milliseconds limit = AUDIO_CALL_LIMIT);
    // Drops the wrapped host on its thread, waiting as long as one call.
    ~BoundedAudioHost() override;

    // Starts making the wrapped host now, without waiting: the sound server is
    // asked while the caller goes on (the first call then waits for it).
    // Thread: UI
    void prepare();

    // Calls made while a deadline is set return by it (or by their own limit,
    // whichever comes first): a sequence of calls, such as opening the main
    // output at start-up, ends by the deadline as a whole. None lifts it.
    // Thread: UI
    void answer_by(std::optional<Clock::time_point> deadline);

    // A call did not answer in time: every call fails from now on.
    bool stuck() const noexcept;

    std::optional<std::string> unavailable() override;
    std::optional<AudioDevice> default_output_device() override;
    std::optional<AudioDevice> default_input_device() override;
    Result<std::vector<AudioDevice>> devices() override;
    std::optional<std::string> device_name(AudioDevice device) override;
    bool is_output(AudioDevice device) override;
    bool is_input(AudioDevice device) override;
    Result<DeviceConfig> default_output_config(AudioDevice device) override;
    Result<DeviceConfig> default_input_config(AudioDevice device) override;
    Result<std::vector<ConfigRange>> output_ranges(AudioDevice device) override;
    Result<std::vector<ConfigRange>> input_ranges(AudioDevice device) override;
    Result<std::unique_ptr<AudioStream>> build_output_stream(AudioDevice device, StreamConfig config,
                                                             SampleFormat format,
                                                             std::unique_ptr<OutputCallback> data,
                                                             StreamErrorCallback error) override;
    Result<std::unique_ptr<AudioStream>> build_input_stream(AudioDevice device, StreamConfig config,
                                                            SampleFormat format,
                                                            std::unique_ptr<InputCallback> data,
                                                            StreamErrorCallback error) override;

    // The wrapped host, made on first use (on the runner's thread).
    struct Inner;
    struct Limits;

private:
    template <class F>
    auto ask(F f);
    Result<std::unique_ptr<AudioStream>> bounded(Result<std::unique_ptr<AudioStream>> built);

    std::shared_ptr<CallRunner> runner_;
    std::shared_ptr<Inner> inner_;
    std::shared_ptr<Limits> limits_;
};

}  // namespace quill
