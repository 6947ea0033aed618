// The shared cache of decoded factory samples: one decode per file and rate,
// the clearing at 64 entries, and failures that are not remembered.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "factory/refs/factory_refs.hpp"
#include "factory/refs/sample_cache.hpp"
#include "model/data_folder_fixture.hpp"
#include "model/demo.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// A four-frame mono WAV whose first sample is `level`.
void write_tiny_wav(const fs::path& path, float level) {
    const std::array<float, 4> frames{level, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(write_wav(path, frames, std::nullopt, 48000).ok()) << path;
}

class SampleCacheTest : public testing::DataFolderTest {};

TEST_F(SampleCacheTest, SameFileAndRateShareOneDecode) {
    write_tiny_wav(factory_dir() / "kick.wav", 0.5f);
    write_tiny_wav(*factory_sample_path("factory:KICK"), 0.25f);

    const SharedSample first = load_sample_cached("factory:kick", 48000);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->left[0], 0.5f, 1e-3f);

    // A new content on disk is not seen: the second request does not decode.
    write_tiny_wav(factory_dir() / "kick.wav", -0.5f);
    EXPECT_EQ(load_sample_cached("factory:kick", 48000), first);

    // Another rate is another entry, decoded from the file as it is now.
    const SharedSample other_rate = load_sample_cached("factory:kick", 44100);
    ASSERT_TRUE(other_rate);
    EXPECT_NE(other_rate, first);
    EXPECT_LT(other_rate->left[0], 0.0f);

    // A sound name and its library path name one file, hence one entry.
    const SharedSample by_name = load_sample_cached("factory:CAJON", 48000);
    ASSERT_TRUE(by_name);
    EXPECT_EQ(load_sample_cached("factory:" + std::string(DEMO_KIT[0].path), 48000), by_name);
}

TEST_F(SampleCacheTest, FailuresAreNotRemembered) {
    const fs::path file = factory_dir() / "late.wav";
    EXPECT_FALSE(load_sample_cached("factory:late", 48000));
    write_tiny_wav(file, 0.5f);
    EXPECT_TRUE(load_sample_cached("factory:late", 48000));

    // Only factory references are served, and only inside the library.
    EXPECT_FALSE(load_sample_cached(file.string(), 48000));
    EXPECT_FALSE(load_sample_cached("factory:a//late", 48000));
    // A file that is not audio decodes to nothing.
    touch(factory_dir() / "text.wav", "hello");
    EXPECT_FALSE(load_sample_cached("factory:text", 48000));
}

TEST_F(SampleCacheTest, SixtyFourEntriesAreClearedAtTheNextInsertion) {
    SampleCache cache;
    std::vector<fs::path> files;
    for (int i = 0; i <= 64; ++i) {
        files.push_back(root_ / ("s" + std::to_string(i) + ".wav"));
        write_tiny_wav(files.back(), 0.5f);
    }
    const SharedSample first = cache.load(files[0], 48000);
    ASSERT_TRUE(first);
    for (int i = 1; i < 64; ++i) ASSERT_TRUE(cache.load(files[i], 48000));
    EXPECT_EQ(cache.size(), 64u);
    EXPECT_EQ(cache.load(files[0], 48000), first);  // a hit inserts nothing

    // A failed decode inserts nothing either, so it does not clear.
    EXPECT_FALSE(cache.load(root_ / "missing.wav", 48000));
    EXPECT_EQ(cache.size(), 64u);

    ASSERT_TRUE(cache.load(files[64], 48000));
    EXPECT_EQ(cache.size(), 1u);
    // The sample handed out before the clearing stays whole; asking again decodes anew.
    EXPECT_NEAR(first->left[0], 0.5f, 1e-3f);
    EXPECT_EQ(first->left.size(), 4u);
    const SharedSample again = cache.load(files[0], 48000);
    EXPECT_NE(again, first);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(PathsEqual, BytesOrParts) {
    struct Case {
        const char* a;
        const char* b;
        std::uint32_t rate_b;
        bool equal;
    };
    const Case cases[] = {
        {"/x/FACTORY/k.wav", "/x/FACTORY/k.wav", 48000, true},
        {"/x//FACTORY/k.wav", "/x/FACTORY/k.wav", 48000, true},
        {"/x/FACTORY/k.wav", "/x/FACTORY/k.wav", 44100, false},
        {"/x/FACTORY/k.wav", "/x/factory/k.wav", 48000, false},
        {"/x/FACTORY/k.wav", "/x/FACTORY/k2.wav", 48000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths_equal({c.a, 48000}, {c.b, c.rate_b}), c.equal) << c.a << " / " << c.b << " " << c.rate_b;
}

// Callers on several threads share the cache: every request gets a whole sample,
// and a key decoded by two threads at once ends as one entry.
TEST_F(SampleCacheTest, ConcurrentCallersGetWholeSamples) {
    SampleCache cache;
    std::vector<fs::path> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(root_ / ("c" + std::to_string(i) + ".wav"));
        write_tiny_wav(files.back(), 0.5f);
    }
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 40; ++n) {
                const SharedSample s = cache.load(files[std::size_t(n + t) % files.size()], 48000);
                if (!s || s->left.size() != 4) ++bad;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(cache.size(), files.size());
}

}  // namespace
}  // namespace quill
