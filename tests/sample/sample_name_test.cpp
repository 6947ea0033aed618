/*
 * Checks two helpers of sample loading without decoding anything: naming a sample after its path,
 * and splitting interleaved values into a left and a right channel. The paths are plain text and
 * need not exist. Each row stands alone.
 */
#include "sample/load_sample.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quill {
namespace {

TEST(SampleName, IsTheFileNameUpToItsLastDot) {
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        {"/samples/kick.drum.wav", "kick.drum"},
        {"snare.flac", "snare"},
        {"dir/noextension", "noextension"},
        {"dir/Ünïcødé.aif", "Ünïcødé"},
        {"dir/", "sample"},      // no file name
        {"dir/..", "sample"},
        {"", "sample"},
        {"dir/bad\xff\xfe.wav", "sample"},  // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(sample_name_from_path(c.path), c.name) << c.path;
}

TEST(AppendFrames, TakesTheFirstTwoChannelsOfWholeFrames) {
    struct Case {
        std::vector<float> interleaved;
        int channels;
        std::vector<float> left, right;
    };
    // With 6 channels, 12 values make two frames that begin at 1 and 7: left gets 1 and 7, right
    // gets 2 and 8, and channels three to six are dropped.
    const Case cases[] = {
        {{1, 2, 3}, 2, {1}, {2}},                         // the incomplete last frame is dropped
        {{1, 2, 3, 4}, 2, {1, 3}, {2, 4}},
        {{1, 2, 3}, 1, {1, 2, 3}, {1, 2, 3}},             // mono: right repeats left
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6, {1, 7}, {2, 8}},
        {{1, 2}, 0, {1, 2}, {1, 2}},                      // no channels counts as one
        {{}, 2, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<float> left{-1}, right{-2};  // appended after what is there
        append_frames(c.interleaved, c.channels, left, right);
        // The expected vectors start with the same -1 and -2, so a call that cleared or overwrote
        // earlier content would fail.
        std::vector<float> want_left{-1}, want_right{-2};
        want_left.insert(want_left.end(), c.left.begin(), c.left.end());
        want_right.insert(want_right.end(), c.right.begin(), c.right.end());
        EXPECT_EQ(left, want_left) << c.channels;
        EXPECT_EQ(right, want_right) << c.channels;
    }
}

}  // namespace
}  // namespace quill
