/*
 * Checks write_wav by comparing complete output files with ones assembled here byte by byte, so
 * header and samples are covered together. The expected files are 16-bit PCM at 48000 Hz, whatever
 * rate the input has. The later tests look at refusals: the error text, and that the folder and an
 * older file are left as they were.
 */
#include "wav/wav_writer.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace quill {
namespace {
namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Appends the low `size` bytes of `v`, lowest first: 48000 is 0xBB80 and becomes 80 BB 00 00 with
// size 4. Sizes above 4 would shift by 32 bits or more, which is undefined.
void le(Bytes& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void tag(Bytes& b, const char* four) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(four[i]));
}

// The file expected for `channels` and the given 16-bit samples (interleaved).
Bytes expected_file(std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    // Data size in bytes, two for each sample, counting the samples of both channels in stereo.
    const auto d = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes b;
    tag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, which gives
    // 36. Two mono samples make d = 4, a size of 40 and a file of 48 bytes.
    le(b, d + 36, 4);
    tag(b, "WAVE");
    tag(b, "fmt ");
    // Length of the format block that follows: 2 + 2 + 4 + 4 + 2 + 2 bytes. The 1 after it is the
    // code for PCM.
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, channels, 2);
    le(b, 48000, 4);
    // Bytes per second, then bytes per frame: 48000 * 2 = 96000 and 2 for mono, twice that for
    // stereo.
    le(b, channels == 1 ? 96000 : 192000, 4);
    le(b, channels == 1 ? 2 : 4, 2);
    le(b, 16, 2);
    tag(b, "data");
    le(b, d, 4);
    for (std::int16_t s : samples) le(b, static_cast<std::uint16_t>(s), 2);
    return b;
}

Bytes read_bytes(const fs::path& p) { return test_support::read_whole_file<Bytes>(p); }

using WavWriter = test_support::TempDirTest;

TEST_F(WavWriter, EmptyChannelsGiveTheBareHeader) {
    const std::vector<float> none;
    ASSERT_TRUE(write_wav(dir_ / "mono.wav", none, std::nullopt, 48000).ok());
    // The input rate is 44100, yet the expected header says 48000: the output rate holds even with
    // nothing to convert.
    ASSERT_TRUE(write_wav(dir_ / "stereo.wav", none, none, 44100).ok());
    const Bytes mono = read_bytes(dir_ / "mono.wav");
    EXPECT_EQ(mono.size(), 44u);
    EXPECT_EQ(mono, expected_file(1, {}));
    EXPECT_EQ(read_bytes(dir_ / "stereo.wav"), expected_file(2, {}));
}

TEST_F(WavWriter, SamplesAreLimitedThenScaledAndRoundedHalfAwayFromZero) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The scale is 32767 on both sides, so -1 gives -32767 and -32768 does not occur. 0.5 becomes
    // 16383.5 and rounds to 16384; 0.25 becomes 8191.75 and rounds to 8192. Infinities are limited
    // like other loud samples, and NaN becomes silence.
    const std::vector<float> in{1.5f, -1.5f, 0.5f, -0.5f, 1.0f, -1.0f, 0.0f, 0.25f,
                                inf, -inf, std::nanf(""), 1e-9f};
    const std::vector<std::int16_t> out{32767, -32767, 16384, -16384, 32767, -32767, 0, 8192,
                                        32767, -32767, 0, 0};
    ASSERT_TRUE(write_wav(dir_ / "levels.wav", in, std::nullopt, 48000).ok());
    EXPECT_EQ(read_bytes(dir_ / "levels.wav"), expected_file(1, out));
}

TEST_F(WavWriter, StereoInterleavesUpToTheShorterChannel) {
    // Two frames come out, (0.5, 1.0) and (-0.5, 0.0); the third left sample has no partner and is
    // dropped.
    const std::vector<float> left{0.5f, -0.5f, 0.25f}, right{1.0f, 0.0f};
    ASSERT_TRUE(write_wav(dir_ / "a.wav", left, right, 48000).ok());
    EXPECT_EQ(read_bytes(dir_ / "a.wav"), expected_file(2, {16384, 32767, -16384, 0}));
    // A longer right channel is cut the same way.
    ASSERT_TRUE(write_wav(dir_ / "b.wav", right, left, 48000).ok());
    EXPECT_EQ(read_bytes(dir_ / "b.wav"), expected_file(2, {32767, 16384, 0, -16384}));
}

TEST_F(WavWriter, OtherRatesAreConvertedTo48000) {
    // One second at 44100 Hz becomes one second at 48000 Hz; a constant stays constant.
    const std::vector<float> second(44100, 0.25f);
    // The comparison includes the first and last samples, so a conversion that took the sound to
    // be silent outside its ends would fail at the edges.
    ASSERT_TRUE(write_wav(dir_ / "s.wav", second, second, 44100).ok());
    EXPECT_EQ(read_bytes(dir_ / "s.wav"),
              expected_file(2, std::vector<std::int16_t>(2 * 48000, 8192)));
}

TEST_F(WavWriter, CreatesMissingFoldersAndReplacesAnOldFile) {
    const fs::path path = dir_ / "new" / "deeper" / "take.wav";
    ASSERT_TRUE(write_wav(path, std::vector<float>{0.5f, 0.5f}, std::nullopt, 48000).ok());
    // One sample fewer than before, so any tail left from the first file would make this one too
    // long.
    ASSERT_TRUE(write_wav(path, std::vector<float>{-0.5f}, std::nullopt, 48000).ok());
    EXPECT_EQ(read_bytes(path), expected_file(1, {-16384}));
}

TEST_F(WavWriter, ErrorsLeaveNothingBehindAndTheOldFileIntact) {
    const std::vector<float> some{0.1f, 0.2f};
    const fs::path old = dir_ / "old.wav";
    ASSERT_TRUE(write_wav(old, some, std::nullopt, 48000).ok());
    const Bytes old_bytes = read_bytes(old);

    // `n` is the number of samples in each channel. The two long cases use the smallest counts
    // that fail at 1 Hz: 44739 mono samples would become 2147472000 frames, still under the limit
    // of 2147483629.
    struct Case { fs::path path; std::size_t n; bool stereo; std::int32_t rate; std::string error; };
    const Case cases[] = {
        {old, 2, false, 0, "invalid sample rate 0"},
        {dir_ / "x" / "a.wav", 2, true, -48000, "invalid sample rate -48000"},
        // 22370 samples at 1 Hz are 1073760000 frames at 48000 Hz: 2^31 samples in
        // stereo are past what the header can hold. Refused before any conversion.
        {old, 22370, true, 1, "too long for a WAV file"},
        {dir_ / "x" / "b.wav", 44740, false, 1, "too long for a WAV file"},
        // A folder where the file should go.
        {dir_, 2, false, 48000, "Is a directory"},
        // A file where a folder should go.
        {old / "c.wav", 2, false, 48000, "Not a directory"},
    };
    for (const auto& c : cases) {
        const std::vector<float> samples(c.n, 0.5f);
        const Status st = c.stereo ? write_wav(c.path, samples, samples, c.rate)
                                   : write_wav(c.path, samples, std::nullopt, c.rate);
        ASSERT_FALSE(st.ok()) << c.path;
        EXPECT_EQ(st.error(), c.error) << c.path;
    }
    EXPECT_EQ(read_bytes(old), old_bytes);
    // Only old.wav may remain. This also shows that the refused paths under "x" did not get their
    // folder created, and that no temporary file stayed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Lengths whose byte counts do not fit the header's 32-bit size fields are
// refused before a sample is read: the channels here are address space that
// holds nothing.
TEST_F(WavWriter, RefusesWhatTheSizeFieldsCannotCount) {
    const std::size_t most = std::size_t{1} << 31;
    // Reserves 8 GiB of addresses without backing memory. Pages get mapped only when touched, so
    // the test stays cheap as long as the length is checked before the samples are read.
    void* space = ::mmap(nullptr, most * sizeof(float), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    const std::span<const float> samples(static_cast<const float*>(space), most);
    // The first case has 4294967276 data bytes, which fit in 32 bits until the 36 are added. The
    // next two are one frame past the mono and stereo limits. The last has exactly 2^32 data
    // bytes, which would wrap to 0 in a 32-bit count.
    struct Case { std::size_t frames; bool stereo; };
    // Mono: 2 bytes a frame; the RIFF size is the data size plus 36.
    const Case cases[] = {{most - 10, false}, {(0xFFFFFFFFu - 36) / 2 + 1, false},
                          {(0xFFFFFFFFu - 36) / 4 + 1, true}, {most / 2, true}};
    for (const Case& c : cases) {
        const auto part = samples.first(c.frames);
        const Status st = c.stereo ? write_wav(dir_ / "long.wav", part, part, 48000)
                                   : write_wav(dir_ / "long.wav", part, std::nullopt, 48000);
        ASSERT_FALSE(st.ok()) << c.frames;
        EXPECT_EQ(st.error(), "too long for a WAV file");
    }
    ::munmap(space, most * sizeof(float));
    EXPECT_FALSE(fs::exists(dir_ / "long.wav"));
    // The division rounds down, giving 2147483629 mono and 1073741814 stereo frames, so a partial
    // frame is not counted.
    EXPECT_EQ(wav_max_frames(1), (0xFFFFFFFFu - 36) / 2);
    EXPECT_EQ(wav_max_frames(2), (0xFFFFFFFFu - 36) / 4);
}

}  // namespace
}  // namespace quill
