// Device names, look-up by name, device lists, and the error callbacks' texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audio/audio_devices.hpp"
#include "audio/audio_input.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_stream_errors.hpp"
#include "audio/usb_output.hpp"
#include "audio_fixtures.hpp"

namespace quill {
namespace {

// Checks how audio devices are named, looked up and listed, and what the stream error callbacks
// print. A test host holds a table of devices, and a device is known by its index there. The
// look-ups and lists work from the names and directions in the table, while the error test opens
// three streams on it and makes them fail.
TestDevice device(std::optional<std::string> name, bool output, bool input) {
    TestDevice d;
    d.name = std::move(name);
    d.output = output;
    d.input = input;
    return d;
}

TEST(AudioDevices, FindsByExactNameAmongDevicesOfTheDirection) {
    TestAudioHost host;
    // Indices 0 and 1 share the name USB, so the direction alone decides between them.
    host.table = {device("USB", false, true), device("USB", true, false),
                  device("Both", true, true), device(std::nullopt, true, true)};
    EXPECT_EQ(find_audio_device(host, AudioDirection::Output, "USB"), AudioDevice{1});
    EXPECT_EQ(find_audio_device(host, AudioDirection::Input, "USB"), AudioDevice{0});
    EXPECT_EQ(find_audio_device(host, AudioDirection::Input, "Both"), AudioDevice{2});
    // A wrong case, a trailing space, an empty name and a mere prefix all miss. The empty name
    // must not match the nameless output device at index 3 either, although that device's name
    // reads as empty.
    for (const char* miss : {"usb", "USB ", "", "Bot"})
        EXPECT_EQ(find_audio_device(host, AudioDirection::Output, miss), std::nullopt) << miss;
    EXPECT_EQ(audio_device_name(host, AudioDevice{3}), "");

    // A failed device list counts as not found, even for a name that matched before.
    host.list_error = "no list";
    EXPECT_EQ(find_audio_device(host, AudioDirection::Output, "USB"), std::nullopt);
}

TEST(AudioDevices, ListsNamesOnceInLayerOrder) {
    TestAudioHost host;
    // For output, the second B is a repeat and the empty and missing names are skipped. That
    // leaves B and A, in table order and not sorted.
    host.table = {device("B", true, false), device("", true, false), device("A", true, true),
                  device("B", true, false), device(std::nullopt, true, false),
                  device("In", false, true)};
    using Names = std::vector<std::string>;
    EXPECT_EQ(list_audio_devices(host, AudioDirection::Output), (Names{"B", "A"}));
    EXPECT_EQ(list_audio_devices(host, AudioDirection::Input), (Names{"A", "In"}));
    host.list_error = "no list";
    EXPECT_TRUE(list_audio_devices(host, AudioDirection::Output).empty());
}

TEST(StreamErrors, EachStreamWritesItsLineToStandardError) {
    EXPECT_EQ(stream_error_text(StreamRole::MainOutput, "x"), "audio stream error: x");
    EXPECT_EQ(stream_error_text(StreamRole::UsbOutput, "x"), "USB audio output error: x");
    EXPECT_EQ(stream_error_text(StreamRole::Input, "x"), "audio input error: x");

    TestAudioHost host;
    host.table = {test::output_device({48000, 2, SampleFormat::F32}),
                  test::input_device({48000, 2, SampleFormat::F32})};
    host.default_output = 0;
    host.default_input = 1;
    // The handles stay in scope to the end, because a stream lives no longer than its owner. The
    // opening order of main, USB and input is also the order of the error lines expected below.
    auto main_out = open_audio_output(host, std::make_unique<PlaySnapshot>());
    auto usb_out = open_usb_output(host, "Speakers", 48000);
    auto input = open_audio_input(host, std::nullopt, 48000);
    ASSERT_TRUE(main_out && usb_out && input);
    ASSERT_EQ(host.streams.size(), 3u);

    testing::internal::CaptureStderr();
    for (TestAudioStream* s : host.streams) s->fail("device lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "audio stream error: device lost\n"
              "USB audio output error: device lost\n"
              "audio input error: device lost\n");
    // The stream is not touched.
    EXPECT_TRUE(host.streams[0]->playing);
}

TEST(SampleFormats, Names) {
    EXPECT_EQ(sample_format_name(SampleFormat::I16), "i16");
    EXPECT_EQ(sample_format_name(SampleFormat::U16), "u16");
    EXPECT_EQ(sample_format_name(SampleFormat::F32), "f32");
    EXPECT_EQ(sample_format_name(SampleFormat::I24), "i24");
}

}  // namespace
}  // namespace quill
