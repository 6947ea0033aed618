/*
 * Answers the audio layer's calls from a table that a test fills, and builds streams that keep
 * their callbacks until the test pumps them. Calls about one device look its row up first; a
 * missing row, or `late`, gives an error, none or false. A built stream enters the host's
 * `streams` list and has to be played before pump() does anything. Host and stream hold plain
 * pointers to each other, and the one destroyed first clears the other's, so they can go in either
 * order.
 */
#include "audio/audio_test_host.hpp"

#include <algorithm>
#include <utility>

#include "audio/bounded_audio_host.hpp"

namespace quill {

TestAudioStream::TestAudioStream(TestAudioHost& host, AudioDevice device_, StreamConfig config_,
                                 SampleFormat format_, std::unique_ptr<OutputCallback> output,
                                 std::unique_ptr<InputCallback> input, StreamErrorCallback error)
    : counts_cycles(host.streams_count_cycles),
      device(device_),
      config(config_),
      format(format_),
      host_(&host),
      output_(std::move(output)),
      input_(std::move(input)),
      error_(std::move(error)) {
    // The list does not own the stream: whoever holds the unique_ptr does, and the destructor
    // takes the entry out.
    host.streams.push_back(this);
}

TestAudioStream::~TestAudioStream() {
    if (host_) std::erase(host_->streams, this);
}

// A failed start leaves `playing` as it was, so pump() still refuses on a new stream. The row is
// read at this moment, so a test may set play_error after the stream is built; with the host gone
// the stream just starts.
Status TestAudioStream::play() {
    if (host_) {
        if (host_->late) return not_answering_error(AUDIO_NOT_ANSWERING);
        const TestDevice* d = host_->row(device);
        if (d && d->play_error) return Error{*d->play_error};
    }
    playing = true;
    return {};
}

std::optional<Error> TestAudioHost::unavailable() {
    if (late) return not_answering_error(AUDIO_NOT_ANSWERING);
    return unavailable_reason;
}

void TestAudioHost::rescan(std::optional<SoundSystem> only) {
    // A late rescan is counted neither in `rescans` nor in `asked`.
    if (late) return;
    ++rescans;
    asked.push_back(only);
    if (systems.empty()) return;
    const auto chosen = std::find_if(systems.begin(), systems.end(), [&](const System& s) {
        return (!only || s.system == *only) && s.answers && s.output;
    });
    // Take a JACK entry that does not answer, then another system that answers with output 1. A
    // rescan for any system serves the second, with default output 1; a rescan for JACK finds no
    // match, yet `serves` becomes JACK, with no default output.
    serves = chosen != systems.end() ? std::optional(chosen->system) : only;
    default_output = chosen != systems.end() ? chosen->output : std::nullopt;
}

TestAudioHost::~TestAudioHost() {
    for (TestAudioStream* s : streams) s->host_ = nullptr;
}

const TestDevice* TestAudioHost::row(AudioDevice device) const {
    if (late) return nullptr;
    // A device's id is its index in `table`, so the pointer holds until the table is resized.
    return device.id < table.size() ? &table[device.id] : nullptr;
}

Error TestAudioHost::no_device() const {
    return late ? not_answering_error(AUDIO_NOT_ANSWERING) : Error{"no such device"};
}

std::optional<AudioDevice> TestAudioHost::default_output_device() {
    // An index past the table counts as no default: with two rows, default_output = 2 gives none.
    if (late || !default_output || *default_output >= table.size()) return std::nullopt;
    return AudioDevice{*default_output};
}

std::optional<AudioDevice> TestAudioHost::default_input_device() {
    if (late || !default_input || *default_input >= table.size()) return std::nullopt;
    return AudioDevice{*default_input};
}

Result<std::vector<AudioDevice>> TestAudioHost::devices() {
    if (late) return not_answering_error(AUDIO_NOT_ANSWERING);
    if (list_error) return Error{*list_error};
    std::vector<AudioDevice> out;
    for (std::size_t i = 0; i < table.size(); ++i) out.push_back(AudioDevice{i});
    return out;
}

std::optional<std::string> TestAudioHost::device_name(AudioDevice device) {
    const TestDevice* d = row(device);
    return d ? d->name : std::nullopt;
}

bool TestAudioHost::is_output(AudioDevice device) {
    const TestDevice* d = row(device);
    return d && d->output;
}

bool TestAudioHost::is_input(AudioDevice device) {
    const TestDevice* d = row(device);
    return d && d->input;
}

Result<DeviceConfig> TestAudioHost::default_output_config(AudioDevice device) {
    const TestDevice* d = row(device);
    if (!d) return no_device();
    // One config_error fails both directions; the `output` flag is not looked at here.
    if (d->config_error) return Error{*d->config_error};
    return d->output_config;
}

Result<DeviceConfig> TestAudioHost::default_input_config(AudioDevice device) {
    const TestDevice* d = row(device);
    if (!d) return no_device();
    if (d->config_error) return Error{*d->config_error};
    return d->input_config;
}

Result<std::vector<ConfigRange>> TestAudioHost::output_ranges(AudioDevice device) {
    const TestDevice* d = row(device);
    if (!d) return no_device();
    if (d->ranges_error) return Error{*d->ranges_error};
    return d->output_ranges;
}

Result<std::vector<ConfigRange>> TestAudioHost::input_ranges(AudioDevice device) {
    const TestDevice* d = row(device);
    if (!d) return no_device();
    if (d->ranges_error) return Error{*d->ranges_error};
    return d->input_ranges;
}

Result<std::unique_ptr<AudioStream>> TestAudioHost::build_output_stream(
    AudioDevice device, StreamConfig config, SampleFormat format,
    std::unique_ptr<OutputCallback> data, StreamErrorCallback error) {
    return build(device, config, format, std::move(data), nullptr, std::move(error));
}

Result<std::unique_ptr<AudioStream>> TestAudioHost::build_input_stream(
    AudioDevice device, StreamConfig config, SampleFormat format,
    std::unique_ptr<InputCallback> data, StreamErrorCallback error) {
    return build(device, config, format, nullptr, std::move(data), std::move(error));
}

Result<std::unique_ptr<AudioStream>> TestAudioHost::build(AudioDevice device, StreamConfig config,
                                                          SampleFormat format,
                                                          std::unique_ptr<OutputCallback> output,
                                                          std::unique_ptr<InputCallback> input,
                                                          StreamErrorCallback error) {
    const TestDevice* d = row(device);
    if (!d) return no_device();
    // Handed on whole, so the error keeps its kind (not answering, for one), where play_error and
    // the other texts become plain errors.
    if (d->build_error) return *d->build_error;
    if (!is_stream_format(format)) return Error{"no stream of this format"};
    std::unique_ptr<AudioStream> out = std::make_unique<TestAudioStream>(
        *this, device, config, format, std::move(output), std::move(input), std::move(error));
    return out;
}

}  // namespace quill
