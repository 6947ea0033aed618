// The main output's data callback: blocks carried across device buffers,
// fold-down to the stream's channel count in each format, and the sample
// conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/audio_output.hpp"
#include "audio_fixtures.hpp"

namespace quill {
namespace {

// Puts an engine behind the device callback and compares each sample it writes with the frames of
// test::reference_frames. The engine is moved out of its link into an EngineOutput, which carries
// the unread rest of a block from one call to the next; the link's handle stays behind and can
// still send commands. The fold-down check takes its expected values from to_device_sample and
// device_zero, so those two are held against fixed numbers as well.
TEST(EngineOutputCallback, CarriesBlockLeftoversAcrossBuffers) {
    const auto reference = test::reference_frames(400);
    auto link = test::sounding_engine();
    EngineOutput state{std::move(link.engine), 2};

    // 100 frames use 4 whole blocks and 4 frames of a fifth; the next buffer
    // first finishes that block's 20 frames.
    const std::size_t sizes[] = {100, 20, 1, 7, 96, 176};
    std::vector<StereoFrame> got;
    // The sizes add up to the 400 reference frames. With 24 frames to a block, the 96-frame buffer
    // starts 8 frames into one block and ends 8 frames into another, so it has a leftover at both
    // ends.
    for (const std::size_t n : sizes) {
        std::vector<float> buffer(n * 2);
        engine_output_callback(state, std::span<float>(buffer));
        for (std::size_t f = 0; f < n; ++f) got.push_back({buffer[2 * f], buffer[2 * f + 1]});
        if (n == 100) {
            EXPECT_EQ(state.engine->frame_index, 4u);
        }
        if (n == 20) {
            // The index rests at the end of the used-up block, not at the start of a new one.
            EXPECT_EQ(state.engine->frame_index, BLOCK_FRAMES);
        }
    }
    ASSERT_EQ(got.size(), reference.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].left, reference[i].left) << "frame " << i;
        ASSERT_EQ(got[i].right, reference[i].right) << "frame " << i;
    }
}

// Runs the callback on 30 frames of `channels` channels plus a partial frame,
// and checks every sample against the reference engine.
template <StreamSample T>
void check_fold_down(std::uint32_t channels) {
    SCOPED_TRACE(testing::Message() << sample_format_name(stream_format_of<T>()) << " × "
                                    << channels << " channels");
    constexpr std::size_t FRAMES = 30;
    const auto reference = test::reference_frames(FRAMES);
    auto link = test::sounding_engine();
    EngineOutput state{std::move(link.engine), channels};
    const T sentinel = T(77);
    // Six channels give 30 * 6 + 5 = 185 samples, the last 5 too few for a frame; a mono buffer
    // has no partial frame.
    std::vector<T> buffer(FRAMES * channels + (channels > 1 ? channels - 1 : 0), sentinel);
    engine_output_callback(state, std::span<T>(buffer));

    for (std::size_t f = 0; f < FRAMES; ++f) {
        const auto [l, r] = reference[f];
        const T* frame = &buffer[f * channels];
        // The average is taken in float and converted once; averaging converted integers could
        // round differently.
        if (channels == 1) {
            ASSERT_EQ(frame[0], to_device_sample<T>((l + r) * 0.5f)) << "frame " << f;
            continue;
        }
        ASSERT_EQ(frame[0], to_device_sample<T>(l)) << "frame " << f;
        ASSERT_EQ(frame[1], to_device_sample<T>(r)) << "frame " << f;
        for (std::size_t c = 2; c < channels; ++c) ASSERT_EQ(frame[c], device_zero<T>());
    }
    // The trailing partial frame is left as it was.
    for (std::size_t i = FRAMES * channels; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], sentinel);
}

TEST(EngineOutputCallback, FoldsToEveryChannelCountInEveryFormat) {
    for (const std::uint32_t channels : {1u, 2u, 6u}) {
        check_fold_down<float>(channels);
        check_fold_down<std::int32_t>(channels);
        check_fold_down<std::int16_t>(channels);
        check_fold_down<std::uint16_t>(channels);
    }
    // check_fold_down compares with device_zero itself, so the unsigned midpoint needs a fixed
    // number here.
    EXPECT_EQ(device_zero<std::uint16_t>(), 0x8000);
}

TEST(EngineOutputCallback, BufferShorterThanOneFrameWritesNothingButDrainsCommands) {
    auto link = test::sounding_engine();
    (void)link.handle.send_command(cmd::StartOrPause{});
    EngineOutput state{std::move(link.engine), 6};
    // Five samples are one short of a six-channel frame, so there is no whole frame to write.
    std::vector<float> buffer(5, 9.0f);
    engine_output_callback(state, std::span<float>(buffer));
    EXPECT_EQ(buffer, std::vector<float>(5, 9.0f));
    EXPECT_EQ(load(link.handle.shared->playing), 1);
}

TEST(DeviceSamples, ConversionExtremes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        std::int16_t i16;
        std::int32_t i32;
        std::uint16_t u16;
    };
    // The integers fit a scale of 2^15 or 2^31, cut toward zero and clamped: -0.99999 * 32768 is
    // about -32767.67 and gives -32767. The unsigned value is the 16-bit one plus 32768, so 0.5
    // gives 16384 + 32768 = 0xC000. NaN becomes silence.
    const Case cases[] = {
        {1.0f, 32767, 2147483647, 0xFFFF},
        {-1.0f, -32768, -2147483647 - 1, 0x0000},
        {0.0f, 0, 0, 0x8000},
        {0.5f, 16384, 1073741824, 0xC000},
        {-0.99999f, -32767, -2147462144, 0x0001},
        {3.0f, 32767, 2147483647, 0xFFFF},
        {-3.0f, -32768, -2147483647 - 1, 0x0000},
        {nan, 0, 0, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(to_device_sample<std::int16_t>(c.x), c.i16);
        EXPECT_EQ(to_device_sample<std::int32_t>(c.x), c.i32);
        EXPECT_EQ(to_device_sample<std::uint16_t>(c.x), c.u16);
    }
    EXPECT_EQ(to_device_sample<float>(-0.25f), -0.25f);
}

}  // namespace
}  // namespace quill
