// The device callbacks around the engine allocate and free nothing either: the
// main output in every stream format, the USB output's reader and the input's
// resampler.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audio_output.hpp"
#include "audio/audio_input.hpp"
#include "audio/usb_output.hpp"
#include "counting_new.hpp"
#include "engine/sounding_tracks.hpp"

namespace quill {
namespace {

using test::CountAllocations;

TEST(DeviceCallbackAllocation, OutputUsbAndInputCallbacksAllocateNothing) {
    auto link = connect_engine(test::sounding_snapshot(), 48000, COMMAND_RING_CAPACITY, false);
    test::start_sounding_voices(*link.engine);
    EngineOutput output{std::move(link.engine), 2};

    auto usb_ring = new_stereo(48000);
    UsbOutReader usb(std::move(usb_ring.consumer), 48000, 44100, 2);
    auto input_ring = new_stereo(48000);
    InputResampler input{std::move(input_ring.producer), 0.0, {}, 44100.0 / 48000.0, 2};

    std::vector<float> f32(512);
    std::vector<std::int16_t> i16(512);
    std::vector<std::int32_t> i32(512);
    std::vector<std::uint16_t> u16(512);
    const std::vector<float> captured(512, 0.25f);

    CountAllocations counting;
    for (int buffer = 0; buffer < 200; ++buffer) {
        engine_output_callback(output, std::span<float>(f32));
        engine_output_callback(output, std::span<std::int16_t>(i16));
        engine_output_callback(output, std::span<std::int32_t>(i32));
        engine_output_callback(output, std::span<std::uint16_t>(u16));
        // The engine's side of the USB ring, then the device's.
        for (std::size_t f = 0; f < 256; ++f) (void)usb_ring.producer.push(StereoFrame{0.1f, -0.1f});
        usb.fill(std::span<float>(f32));
        input.push(std::span<const float>(captured));
        while (input_ring.consumer.pop()) {
        }
    }
    EXPECT_EQ(counting.counts().allocations, 0u);
    EXPECT_EQ(counting.counts().frees, 0u);
}

}  // namespace
}  // namespace quill
