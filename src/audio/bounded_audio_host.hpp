// The device layer with a time limit on every call.
//
// A sound server that is stopped, or cannot answer (no more servers can
// start, a client died while holding the server's lock), makes its client
// library wait inside the host's queries and a stream's opening, starting and
// closing: for seconds, or for good. BoundedAudioHost makes those calls on a
// thread of its own (a CallRunner) and gives up on one that does not return in
// time: it fails as not answering (AUDIO_NOT_ANSWERING), and so does every call made while
// the runner is late (at once). When the late call returns, calls are answered
// again.
//
// Work given to beside() runs on that thread without a limit (nobody waits for
// it); its calls on the host it gets are made there at once, and the streams
// it builds are streams of this host like any other. Streams are closed there
// too, without their dropper waiting.
//
// The host it wraps is made by the first call, on that thread, since making
// it already asks the server for its devices.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "audio/audio_device_layer.hpp"
#include "util/time_limits.hpp"

namespace quill {

class CallRunner;

// The words of a call given up, and of every call while the layer is late:
// a failure that is not answering (util/result.hpp).
inline constexpr const char* AUDIO_NOT_ANSWERING = "the audio system does not answer";

class BoundedAudioHost final : public AudioHost {
public:
    using Factory = std::function<std::unique_ptr<AudioHost>()>;

    // Thread: UI
    explicit BoundedAudioHost(Factory make, std::chrono::milliseconds limit = AUDIO_CALL_LIMIT);
    // Drops the wrapped host on its thread, after the work queued there; the
    // runner waits for that work a bounded time (CallRunner).
    ~BoundedAudioHost() override;

    // Starts making the wrapped host now, without waiting: the sound server is
    // asked while the caller goes on (the first call then waits for it).
    // Thread: UI
    void prepare();

    // A call was given up and has not returned yet: calls fail at once.
    bool late() const noexcept;

    std::optional<Error> unavailable() override;
    void beside(std::function<void(AudioHost& host)> work) override;
    void rescan(std::optional<SoundSystem> only) override;
    std::optional<SoundSystem> system() override;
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

    // What the calls share: the wrapped host (made on first use, on the
    // runner's thread) and the limit. Work queued on the runner holds these,
    // never the runner itself.
    struct Parts;

private:
    // The same host for work beside the caller: it leaves the wrapped host
    // where it is when dropped.
    BoundedAudioHost(std::shared_ptr<CallRunner> runner, std::shared_ptr<Parts> parts);

    template <class F>
    auto ask(F f);
    Result<std::unique_ptr<AudioStream>> bounded(Result<std::unique_ptr<AudioStream>> built);

    std::shared_ptr<CallRunner> runner_;
    std::shared_ptr<Parts> parts_;
    bool owner_ = true;
};

}  // namespace quill
