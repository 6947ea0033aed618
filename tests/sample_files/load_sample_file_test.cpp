/*
 * Loads real audio files from disk and checks the decoded frames, channel levels, names and error
 * texts. Most tests read a shared folder that sample_files() provides on first use; the fixture
 * tests add files of their own in dir_. The last test goes one level up and loads a list of slots,
 * mixing files on disk with samples from a factory callback. The shared files are read, not
 * changed, so the tests can run in any order.
 */
#include "sample/load_sample.hpp"
#include "sample/referenced_samples.hpp"
#include "wav/wav_writer.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace quill {
namespace {

namespace fs = std::filesystem;

// The folder of files made by make_sample_files.sh: made by ctest's fixture, or
// here once per process when the program runs on its own.
const fs::path& sample_files() {
    // A function-local static is initialised once, so the script runs at most once per process,
    // however many tests ask for the folder.
    static const fs::path dir = [] {
        if (const char* env = std::getenv("QUILL_SAMPLE_FILES")) return fs::path(env);
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        const fs::path made = fs::temp_directory_path() / ("quill-sample-files-" + std::to_string(::getpid()));
        const fs::path script = fs::path(QUILL_TEST_DATA).parent_path() / "sample_files" / "make_sample_files.sh";
        const std::string command = "bash '" + script.string() + "' '" + made.string() + "'";
        // ADD_FAILURE is used because the ASSERT macros return without a value, which a lambda
        // returning a path can't do. The path is returned even so, and the tests that need the
        // files then fail on their own.
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not make the sample files";
        return made;
    }();
    return dir;
}

// Largest absolute value, 0 for an empty channel. A NaN is passed over, since std::max keeps its
// first argument when the comparison is false.
float peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (const float x : v) p = std::max(p, std::fabs(x));
    return p;
}

// Files that load: frames expected at the given rate (within `slack` for codecs that
// pad or cut the ends) and the peaks of the two channels kept (within `tol`: lossy
// codecs overshoot). Left carries 0.5, right 0.25, further channels 0.9.
TEST(LoadSampleFile, EveryFormatLoadsWithItsFramesAndFirstTwoChannels) {
    struct Case {
        const char* file;
        std::uint32_t rate;
        std::size_t frames;
        std::size_t slack;
        float tol;
    };
    // 11025 frames are a quarter of a second at 44100 Hz. Asked for at 48000 Hz, the same FLAC
    // file gives 11025 × 48000 / 44100 = 12000. A slack of 0 demands the exact count.
    const Case cases[] = {
        {"pcm16.wav", 44100, 11025, 0, 0.01f},
        {"pcm24.wav", 44100, 11025, 0, 0.01f},
        {"pcm32.wav", 44100, 11025, 0, 0.01f},
        {"float.wav", 44100, 11025, 0, 0.01f},
        {"stereo.aiff", 44100, 11025, 0, 0.01f},
        {"stereo.flac", 44100, 11025, 0, 0.01f},
        {"stereo.caf", 44100, 11025, 4096, 0.01f},  // ALAC
        {"stereo.mp3", 44100, 11025, 2400, 0.1f},
        {"stereo.ogg", 44100, 11025, 2048, 0.1f},   // Vorbis
        {"stereo.m4a", 44100, 11025, 2048, 0.3f},   // AAC in MP4
        {"adpcm.wav", 44100, 11025, 2048, 0.05f},
        {"six.mkv", 48000, 12000, 0, 0.01f},        // FLAC in Matroska, six channels
        {"rate96k.wav", 48000, 12000, 0, 0.01f},    // 96000 Hz halved
        {"stereo.flac", 48000, 12000, 0, 0.01f},    // 44100 Hz resampled
    };
    for (const auto& c : cases) {
        // The trace names the rate as well, because stereo.flac appears at two rates.
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.rate));
        const auto s = load_sample_file(sample_files() / c.file, c.rate);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(s->left.size(), s->right.size());
        EXPECT_NEAR(static_cast<double>(s->left.size()), static_cast<double>(c.frames), static_cast<double>(c.slack));
        EXPECT_NEAR(peak(s->left), 0.5f, c.tol);
        EXPECT_NEAR(peak(s->right), 0.25f, c.tol);
        // The peak checks alone can't tell swapped channels apart when tol is wide: with 0.3 for
        // AAC, a left peak of 0.25 and a right peak of 0.5 would both pass. The true ratio is 2,
        // so 1.5 leaves room for codec error.
        EXPECT_GT(peak(s->left), 1.5f * peak(s->right)) << "channels swapped or mixed";
        EXPECT_EQ(s->name, fs::path(c.file).stem().string());
    }
}

TEST(LoadSampleFile, MonoFilesGiveTwoEqualChannels) {
    const auto aiff = load_sample_file(sample_files() / "mono.aiff", 44100);
    ASSERT_TRUE(aiff.ok()) << aiff.error();
    EXPECT_EQ(aiff->left.size(), 44100u);
    // Exact equality is meant: the right channel must repeat the left sample for sample.
    EXPECT_EQ(aiff->left, aiff->right);
}

TEST(LoadSampleFile, MonoAt44100BecomesOneSecondAt48000WithEqualChannels) {
    const auto s = load_sample_file(sample_files() / "mono.wav", 48000);
    ASSERT_TRUE(s.ok()) << s.error();
    // One second must stay one second: 44100 frames × 48000 / 44100 = 48000.
    EXPECT_EQ(s->left.size(), 48000u);
    EXPECT_EQ(s->left, s->right);
    EXPECT_NEAR(peak(s->left), 0.5f, 0.01f);
}

// A file cut short is no error: the frames decoded before the break are kept. The upper bound also
// shows that the file really lacks some of its 11025 frames.
TEST(LoadSampleFile, TruncatedFilesLoadWhatDecodes) {
    for (const char* file : {"truncated.wav", "truncated.flac"}) {
        SCOPED_TRACE(file);
        const auto s = load_sample_file(sample_files() / file, 44100);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_GT(s->left.size(), 0u);
        EXPECT_LT(s->left.size(), 11025u);
    }
}

TEST(LoadSampleFile, FilesThatDoNotLoadGiveTheirError) {
    struct Case {
        const char* file;
        const char* error;  // the whole text, or its beginning when it ends in ": "
    };
    const Case cases[] = {
        {"text.wav", "format: "},
        {"empty.wav", "format: "},
        {"stereo.au", "format: unsupported file format"},  // a container the program does not read
        {"video.mkv", "no audio codec"},
        {"mp2.mkv", "decoder: unsupported audio codec"},
        {"missing.wav", "open: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto s = load_sample_file(sample_files() / c.file, 48000);
        ASSERT_FALSE(s.ok());
        const std::string want = c.error;
        // An expected text ending in ": " is a prefix, because what follows is the decoder's own
        // wording. The size check makes sure that something does follow; the other texts must
        // match in full.
        if (want.ends_with(": ")) {
            EXPECT_TRUE(s.error().starts_with(want)) << s.error();
            EXPECT_GT(s.error().size(), want.size()) << "the decoder's text is missing";
        } else {
            EXPECT_EQ(s.error(), want);
        }
    }
}

// A suite name of its own is needed, as GoogleTest doesn't allow TEST and TEST_F in one suite.
class LoadSampleFileInFolder : public test_support::TempDirTest {};

TEST_F(LoadSampleFileInFolder, OnlyRegularFilesAreOpened) {
    const fs::path fifo = dir_ / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.wav";
    fs::create_directory(folder);
    // Neither waits nor reads: a FIFO without a writer would block a plain open.
    EXPECT_EQ(load_sample_file(fifo, 48000).error(), "open: not a regular file");
    EXPECT_EQ(load_sample_file(folder, 48000).error(), "open: not a regular file");
    // A character device would open without trouble, so it is the kind of file that has to be
    // refused.
    EXPECT_EQ(load_sample_file("/dev/null", 48000).error(), "open: not a regular file");

    // A link to a regular file is followed; the name comes from the link.
    const fs::path link = dir_ / "linked kick.wav";
    // The link stores this path as given, so it must be absolute; a relative one would be looked
    // up from dir_.
    fs::create_symlink(sample_files() / "pcm16.wav", link);
    const auto s = load_sample_file(link, 44100);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->name, "linked kick");
    EXPECT_EQ(s->left.size(), 11025u);
}

TEST_F(LoadSampleFileInFolder, AWavWithoutFramesHasNoAudio) {
    const fs::path file = dir_ / "silent.wav";
    // The WAV is written successfully with zero frames, so the error below is about missing audio,
    // not a broken file.
    ASSERT_TRUE(write_wav(file, {}, std::nullopt, 48000).ok());
    EXPECT_EQ(load_sample_file(file, 48000).error(), "file has no audio");
}

TEST_F(LoadSampleFileInFolder, TheExtensionIsOnlyAHint) {
    // A FLAC file named .wav still loads: the content decides.
    const fs::path file = dir_ / "kick.drum.wav";
    fs::copy_file(sample_files() / "stereo.flac", file);
    // The file's own rate is requested, so nothing is resampled and the frame count stays exactly
    // 11025.
    const auto s = load_sample_file(file, 44100);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->name, "kick.drum");
    EXPECT_EQ(s->left.size(), 11025u);
}

// The file itself is good, so the error comes from the rate alone. After "decode: " it has the
// same wording resampled_length gives for a rate of 0.
TEST_F(LoadSampleFileInFolder, ATargetRateOfZeroIsADecodeError) {
    EXPECT_EQ(load_sample_file(sample_files() / "pcm16.wav", 0).error(), "decode: invalid sample rate 0");
}

TEST(LoadReferencedSamples, LoadsEachSlotAndCountsFailures) {
    int factory_calls = 0;
    // Stands in for the factory library and knows a single reference. Returning null means not
    // found, which the loader reports as a failure with its own reason. The counter shows which
    // references get here.
    const auto factory = [&](const std::string& ref, std::uint32_t rate) -> SharedSample {
        ++factory_calls;
        EXPECT_EQ(rate, 44100u);
        if (ref != "factory:drums/kick.wav") return nullptr;
        auto s = std::make_shared<SampleData>();
        s->name = "kick";
        return s;
    };
    const std::vector<std::optional<SampleRef>> slots = {
        SampleRef{"a", (sample_files() / "pcm16.wav").string()},
        std::nullopt,
        SampleRef{"kick", "factory:drums/kick.wav"},
        SampleRef{"gone", (sample_files() / "missing.wav").string()},
        SampleRef{"other", "factory:nothing.wav"},
        SampleRef{"text", (sample_files() / "text.wav").string()},
    };
    DecodingSampleLoader loader(factory);
    const ReferencedSamples r = load_referenced_samples(slots, 44100, loader);
    // The result keeps one entry per slot, so positions match the input even where a slot is empty
    // or fails to load.
    ASSERT_EQ(r.samples.size(), slots.size());
    ASSERT_EQ(r.failed(), 3u);
    // Failures number slots from 1 while samples is indexed from 0: slot 4 is slots[3] and
    // samples[3]. The empty second slot is no failure, which leaves three.
    EXPECT_EQ(r.failures[0].slot, 4u);
    EXPECT_EQ(r.failures[0].path, slots[3]->path);
    EXPECT_NE(r.failures[0].reason.find("No such file"), std::string::npos) << r.failures[0].reason;
    EXPECT_EQ(r.failures[1].slot, 5u);
    EXPECT_EQ(r.failures[1].reason, "not in the factory library");
    EXPECT_EQ(r.failures[2].slot, 6u);
    // Two references begin with "factory:", one found and one not; paths on disk must not reach
    // the callback.
    EXPECT_EQ(factory_calls, 2);
    ASSERT_TRUE(r.samples[0]);
    EXPECT_EQ(r.samples[0]->left.size(), 11025u);
    // The name comes from the file, not from the "a" stored in the slot.
    EXPECT_EQ(r.samples[0]->name, "pcm16");
    EXPECT_FALSE(r.samples[1]);
    ASSERT_TRUE(r.samples[2]);
    EXPECT_EQ(r.samples[2]->name, "kick");
    EXPECT_FALSE(r.samples[3]);
    EXPECT_FALSE(r.samples[4]);
    EXPECT_FALSE(r.samples[5]);
}

}  // namespace
}  // namespace quill
