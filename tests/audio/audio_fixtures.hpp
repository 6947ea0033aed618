// Shared set-up of the audio tests: test hosts with one device, and an engine
// whose output is known frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/audio_devices.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_test_host.hpp"
#include "engine/audio_handle.hpp"
#include "engine/sounding_tracks.hpp"

namespace quill::test {

// A host whose only device is `device`, the default output and input.
inline void one_device(TestAudioHost& host, TestDevice device) {
    host.table = {std::move(device)};
    host.default_output = 0;
    host.default_input = 0;
}

// "Speakers", an output device, or "Line In", an input device.
inline TestDevice test_device(AudioDirection direction, DeviceConfig config,
                              std::vector<ConfigRange> ranges) {
    const bool input = direction == AudioDirection::Input;
    TestDevice d;
    d.name = input ? "Line In" : "Speakers";
    d.input = input;
    d.output = !input;
    (input ? d.input_config : d.output_config) = config;
    (input ? d.input_ranges : d.output_ranges) = std::move(ranges);
    return d;
}

inline TestDevice output_device(DeviceConfig config, std::vector<ConfigRange> ranges = {}) {
    return test_device(AudioDirection::Output, config, std::move(ranges));
}

inline TestDevice input_device(DeviceConfig config, std::vector<ConfigRange> ranges = {}) {
    return test_device(AudioDirection::Input, config, std::move(ranges));
}

// An engine with sixteen sounding tracks, so that every frame differs.
inline EngineConnection sounding_engine() {
    auto link = connect_engine(sounding_snapshot(), 48000, COMMAND_RING_CAPACITY, false);
    start_sounding_voices(*link.engine);
    return link;
}

// The first `frames` frames of a sounding engine, block by block.
inline std::vector<StereoFrame> reference_frames(std::size_t frames) {
    auto link = sounding_engine();
    std::vector<StereoFrame> out;
    while (out.size() < frames) {
        link.engine->process_block();
        for (std::size_t i = 0; i < BLOCK_FRAMES && out.size() < frames; ++i)
            out.push_back({link.engine->out_left[i], link.engine->out_right[i]});
    }
    return out;
}

}  // namespace quill::test
