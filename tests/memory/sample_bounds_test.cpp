// Sample files and sample dumps whose rate or size would make more audio than a
// sample slot holds are refused before the audio is made, and take little
// memory on the way; non-finite samples are read as silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine_alloc/counting_new.hpp"
#include "sample/load_sample.hpp"
#include "sample/resample.hpp"
#include "sds/sds_receive.hpp"
#include "sds/sds_sender.hpp"
#include "support/flac_silence.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test::CountAllocations;

void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A RIFF/WAVE header: PCM (format 1) or float (3), with a data chunk of
// `data_bytes` bytes announced; the data itself follows separately.
std::string wav_header(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t data_bytes,
                       std::uint16_t format = 1) {
    std::string h = "RIFF";
    put32(h, data_bytes + 36);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, format);
    put16(h, channels);
    put32(h, rate);
    put32(h, rate * channels * bits / 8);
    put16(h, static_cast<std::uint16_t>(channels * bits / 8));
    put16(h, bits);
    h += "data";
    put32(h, data_bytes);
    return h;
}

class SampleBounds : public test_support::TempDirTest {
protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    struct Loaded {
        Result<SampleData> sample;
        std::int64_t peak_bytes;
    };
    Loaded load(const fs::path& p, std::uint32_t rate = 48000) {
        CountAllocations guard;
        Result<SampleData> s = load_sample_file(p, rate);
        return {std::move(s), guard.counts().peak_bytes};
    }
};

TEST_F(SampleBounds, AOneHertzFileIsRefusedBeforeItIsResampled) {
    // 44000 frames at 1 Hz would be 2.1 billion frames at 48000 Hz.
    const fs::path p = write("bomb.wav", wav_header(1, 1, 16, 88000) + std::string(88000, '\x10'));
    const Loaded l = load(p);
    ASSERT_FALSE(l.sample);
    EXPECT_EQ(l.sample.error(), "decode: sample too long");
    EXPECT_LT(l.peak_bytes, 8'000'000);
    // The bound itself: a sample slot holds at most MAX_SAMPLE_FRAMES.
    EXPECT_EQ(MAX_SAMPLE_FRAMES, 1073741814u);
    // At a rate that keeps it short enough, the same file loads.
    const Loaded ok = load(p, 100);
    ASSERT_TRUE(ok.sample) << ok.sample.error();
    EXPECT_EQ(ok.sample->left.size(), 4400000u);
}

// A FLAC file whose header asks for more than an hour is refused from the
// header, at its first block, whether it holds that hour (37 KB of silence)
// or only a second: before, the header's length was read at a rate the
// stream does not give before its first frame, so the whole hour was decoded
// (1.4 GB) before the refusal. An hour at 8000 Hz is refused for what it
// becomes at 48000 Hz.
TEST_F(SampleBounds, AFlacHeaderAskingForMoreThanAnHourIsRefusedAtOnce) {
    using test_support::flac_silence;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // nullptr: loads
    } cases[] = {
        {"3601 s at 48000 Hz", flac_silence(48000, 3601ull * 48000), "decode: sample too long"},
        {"1 s said to be 3601 s", flac_silence(48000, 48000, 3601ull * 48000), "decode: sample too long"},
        {"3601 s at 8000 Hz", flac_silence(8000, 3601ull * 8000), "decode: sample too long"},
        {"1 s", flac_silence(48000, 48000), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded l = load(write("long.flac", c.bytes));
        if (c.error) {
            ASSERT_FALSE(l.sample);
            EXPECT_EQ(l.sample.error(), c.error);
        } else {
            ASSERT_TRUE(l.sample) << l.sample.error();
            EXPECT_EQ(l.sample->left.size(), 48000u);
        }
        EXPECT_LT(l.peak_bytes, 100'000'000);
    }
}

// A small file whose header asks for hours of audio: 88 KB of float samples at
// 1 Hz would be 1.06 billion frames (8.5 GB) at 48000 Hz, and 3000 frames at
// 1 Hz 144 million (1.2 GB). Both are refused at the first block, before
// anything is resampled; a rate raised 100 times still loads.
TEST_F(SampleBounds, AHeaderCannotMakeASampleLongerThanASlotLoads) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint32_t frames;
        const char* error;  // nullptr: loads
    } cases[] = {
        {"88 KB at 1 Hz", 1, 22000, "decode: sample too long"},
        {"3000 frames at 1 Hz", 1, 3000, "decode: sample rate 1 Hz too low to play at 48000 Hz"},
        {"3000 frames at 479 Hz", 479, 3000, "decode: sample rate 479 Hz too low to play at 48000 Hz"},
        {"3000 frames at 480 Hz", 480, 3000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = write("low.wav", wav_header(c.rate, 1, 32, c.frames * 4, 3) + std::string(c.frames * 4, '\0'));
        const Loaded l = load(p);
        EXPECT_LT(l.peak_bytes, 100'000'000);
        if (!c.error) {
            ASSERT_TRUE(l.sample) << l.sample.error();
            EXPECT_EQ(l.sample->left.size(), 300000u);
            continue;
        }
        ASSERT_FALSE(l.sample);
        EXPECT_EQ(l.sample.error(), c.error);
    }
    // The bound: an hour at 48000 Hz.
    EXPECT_EQ(MAX_LOADED_FRAMES, 172'800'000u);
}

TEST_F(SampleBounds, AHugeSparseFileIsRefusedWithoutReadingItAll) {
    // Two gigabytes of 8-bit mono audio announced, none of it stored.
    const fs::path p = write("sparse.wav", wav_header(48000, 1, 8, 0x80000000u));
    ASSERT_EQ(::truncate(p.c_str(), 44 + 0x80000000LL), 0);
    const Loaded l = load(p);
    ASSERT_FALSE(l.sample);
    EXPECT_EQ(l.sample.error(), "decode: sample too long");
    EXPECT_LT(l.peak_bytes, 8'000'000);
}

TEST_F(SampleBounds, AFileThatResamplesToNothingHasNoAudio) {
    // 100 frames at a billion Hz make no frame at 48000 Hz.
    const fs::path p = write("tiny.wav", wav_header(1000000000, 1, 16, 200) + std::string(200, '\x01'));
    const Loaded l = load(p);
    ASSERT_FALSE(l.sample);
    EXPECT_EQ(l.sample.error(), "file has no audio");
}

TEST_F(SampleBounds, NonFiniteSamplesAreReadAsSilence) {
    const float values[] = {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.125f};
    std::string data(sizeof values, '\0');
    std::memcpy(data.data(), values, sizeof values);
    const fs::path p = write("nan.wav", wav_header(48000, 2, 32, sizeof values, 3) + data);
    const Loaded l = load(p);
    ASSERT_TRUE(l.sample) << l.sample.error();
    EXPECT_EQ(l.sample->left, (std::vector<float>{0.5f, -0.25f, 0.0f}));
    EXPECT_EQ(l.sample->right, (std::vector<float>{0.0f, 0.0f, 0.125f}));
}

TEST_F(SampleBounds, AOneHertzDumpIsRefusedAndTheReceiverGoesOn) {
    using namespace sds_test;
    SdsReceiveState state;
    const std::optional<fs::path> folder = dir_;
    CountAllocations guard;
    // 40800 words at 1 Hz: 1.96 billion frames at 48000 Hz.
    const SdsResult refused = sds_receive(state, extended_header(1, 16, 1, 0, 40800, 1), folder);
    const std::int64_t peak = guard.counts().peak_bytes;
    EXPECT_FALSE(refused.reply);
    EXPECT_EQ(refused.text, "UPLOAD HERE failed: sample too long after resampling");
    EXPECT_FALSE(state.transfer);
    EXPECT_LT(peak, 1'000'000);
    // The next dump is received as usual.
    const SdsResult next = sds_receive(state, extended_header(2, 16, 48000, 0, 3, 1), folder);
    EXPECT_TRUE(next.reply);
    const SdsResult done = sds_receive(state, data_packet(0, 16, {1, 2, 3}), folder);
    EXPECT_TRUE(done.saved) << done.text.value_or("");
}

}  // namespace
}  // namespace quill
