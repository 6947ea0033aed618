// An audio device layer in memory, for tests: devices are rows of a table that
// the test fills (names, directions, default configurations, ranges and the
// failures to report), and the streams built on them run only when the test
// pumps a buffer through their data callback.
//
//   TestAudioHost host;
//   host.table.push_back({.name = "Out", .output = true});
//   host.default_output = 0;
//   auto handle = open_audio_output(host, snapshot);
//   std::vector<float> buffer(256 * 2);
//   host.streams.back()->pump(std::span<float>(buffer));
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_device_layer.hpp"
#include "audio/audio_samples.hpp"
#include "util/held_work.hpp"

namespace quill {

struct TestDevice {
    std::optional<std::string> name;  // none: the layer gives no name
    bool output = false;
    bool input = false;
    DeviceConfig output_config{48000, 2, SampleFormat::F32};
    DeviceConfig input_config{48000, 2, SampleFormat::F32};
    std::vector<ConfigRange> output_ranges{};
    std::vector<ConfigRange> input_ranges{};
    // Failures the layer reports, with their texts.
    std::optional<std::string> config_error{};
    std::optional<std::string> ranges_error{};
    std::optional<Error> build_error{};  // a failure that is not answering, too
    std::optional<std::string> play_error{};
};

class TestAudioHost;

class TestAudioStream final : public AudioStream {
public:
    TestAudioStream(TestAudioHost& host, AudioDevice device, StreamConfig config,
                    SampleFormat format, std::unique_ptr<OutputCallback> output,
                    std::unique_ptr<InputCallback> input, StreamErrorCallback error);
    ~TestAudioStream() override;

    Status play() override;
    std::uint64_t underflows() const noexcept override { return 0; }

    // Runs the data callback on `buffer` as the device would, when the stream
    // plays and the buffer has its direction and format; false otherwise.
    template <StreamSample T>
    bool pump(std::span<T> buffer) {
        if (!playing || !output_ || stream_format_of<T>() != format) return false;
        (*output_)(OutputBuffer(buffer));
        ++pumped;
        return true;
    }
    template <StreamSample T>
    bool pump(std::span<const T> buffer) {
        if (!playing || !input_ || stream_format_of<T>() != format) return false;
        (*input_)(InputBuffer(buffer));
        ++pumped;
        return true;
    }

    // The buffers pumped, as the stream's cycles when the host counts them.
    std::optional<std::uint64_t> cycles() const noexcept override {
        if (!counts_cycles || !playing) return std::nullopt;
        return pumped;
    }
    std::uint64_t pumped = 0;
    const bool counts_cycles;

    bool has_output() const { return output_ != nullptr; }

    // Reports a device failure through the error callback; the stream goes on.
    void fail(const std::string& text) {
        if (error_) error_(text);
    }

    // The device or its server goes away: the stream stops with `reason`,
    // reported through the error callback too.
    void end(const std::string& reason) {
        playing = false;
        end_reason = reason;
        if (error_) error_(reason);
    }
    // The stream loses its sound server, or its device while the server
    // answers on: it stops with the device layer's `text` for it, as end()
    // does.
    void lose_server(const std::string& text) {
        end(text);
        lost = StreamLoss::Server;
    }
    void lose_device(const std::string& text) {
        end(text);
        lost = StreamLoss::Device;
    }
    std::optional<std::string> ended() const override { return end_reason; }
    StreamLoss loss() const override { return lost; }
    std::optional<std::string> end_reason;
    StreamLoss lost = StreamLoss::Stream;

    const AudioDevice device;
    const StreamConfig config;
    const SampleFormat format;
    bool playing = false;

private:
    friend class TestAudioHost;
    TestAudioHost* host_;
    std::unique_ptr<OutputCallback> output_;
    std::unique_ptr<InputCallback> input_;
    StreamErrorCallback error_;
};

class TestAudioHost final : public AudioHost {
public:
    TestAudioHost() = default;
    TestAudioHost(const TestAudioHost&) = delete;
    TestAudioHost& operator=(const TestAudioHost&) = delete;
    ~TestAudioHost() override;

    std::vector<TestDevice> table;          // the devices, by id
    std::optional<std::size_t> default_output;
    std::optional<std::size_t> default_input;
    std::optional<std::string> list_error;  // the device list fails with it
    std::optional<Error> unavailable_reason;  // what unavailable() says (unless `late`)
    std::vector<TestAudioStream*> streams;  // built and not yet dropped, oldest first
    // Work given to beside() waits while `held.hold` is set, until
    // run_beside(), as on a host whose server answers late.
    HeldWork<AudioHost> held;
    // While set, every call fails as one that the bounded layer gave up
    // (bounded_audio_host.hpp) does: no device, no name, neither direction,
    // not answering (AUDIO_NOT_ANSWERING); unavailable() says so, rescan() does nothing and
    // streams do not start.
    bool late = false;
    int rescans = 0;  // rescan() calls
    // The streams built from now on count their pumps as their cycles, as a
    // device's streams do (by default they count none: a test that pumps
    // nothing is not a device that stopped).
    bool streams_count_cycles = false;
    std::vector<std::optional<SoundSystem>> asked;  // the system each rescan() kept to; none: any
    std::optional<SoundSystem> serves;              // what system() says
    // Sound systems, for a host that has several: rescan() takes, as the
    // system's host does, the first one that answers and has an output
    // (only the one asked for, when one is) and its default output; with
    // none, no default output. Empty: rescan() changes nothing.
    struct System {
        SoundSystem system = SoundSystem::Jack;
        bool answers = true;
        std::optional<std::size_t> output;  // its default output device
    };
    std::vector<System> systems;

    std::optional<Error> unavailable() override;
    void beside(std::function<void(AudioHost& host)> work) override { held.give(std::move(work), *this); }
    void rescan(std::optional<SoundSystem> only) override;
    std::optional<SoundSystem> system() override { return late ? std::nullopt : serves; }
    std::size_t run_beside() { return held.run(*this); }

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
    Result<std::unique_ptr<AudioStream>> build_output_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<OutputCallback> data, StreamErrorCallback error) override;
    Result<std::unique_ptr<AudioStream>> build_input_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<InputCallback> data, StreamErrorCallback error) override;

private:
    friend class TestAudioStream;
    // None while late, as for an unknown device.
    const TestDevice* row(AudioDevice device) const;
    // The error of a call about a device that row() does not give.
    Error no_device() const;
    Result<std::unique_ptr<AudioStream>> build(AudioDevice device, StreamConfig config,
                                               SampleFormat format,
                                               std::unique_ptr<OutputCallback> output,
                                               std::unique_ptr<InputCallback> input,
                                               StreamErrorCallback error);
};

}  // namespace quill
