/*
 * Checks a project's sample table, whose slots are numbered from 1 while the vector behind them
 * starts at 0, and the loading of samples through a fake loader that records the paths it is asked
 * for. Adding a path already in the table gives back its slot without a second load. Otherwise the
 * loaded sample takes the first free slot, and its decoded data goes to the same index of a
 * parallel vector.
 */
#include <gtest/gtest.h>

#include "fake_loader.hpp"
#include "model/project.hpp"

namespace quill {
namespace {

using test::FakeLoader;

SampleRef sref(const std::string& path) { return SampleRef{"n", path}; }

std::vector<std::string> paths(const Project& p) {
    std::vector<std::string> out;
    for (const auto& s : p.samples) out.push_back(s ? s->path : "-");
    return out;
}

TEST(SetSample, ExtendsEmptiesAndTrims) {
    Project p;
    p.set_sample(5, sref("e"));
    EXPECT_EQ(paths(p), (std::vector<std::string>{"-", "-", "-", "-", "e"}));

    p.samples = {sref("a"), std::nullopt, sref("b")};
    // Slot 3 is index 2. Emptying it leaves the empty slot 2 at the end as well, so the trim
    // removes both and only "a" remains.
    p.set_sample(3, std::nullopt);
    EXPECT_EQ(paths(p), (std::vector<std::string>{"a"}));

    // Slots 0 and 1017 lie just outside the range 1 to 1016 and are ignored, without growing the
    // table.
    p.set_sample(0, sref("x"));
    p.set_sample(1017, sref("x"));
    EXPECT_EQ(paths(p), (std::vector<std::string>{"a"}));
    p.set_sample(1016, sref("last"));
    EXPECT_EQ(p.samples.size(), 1016u);
}

TEST(LoadSampleRef, FactoryAndFilePathsGoTheirOwnWays) {
    FakeLoader loader;
    EXPECT_TRUE(load_sample_ref(sref("factory:drums/k"), 48000, loader));
    EXPECT_TRUE(load_sample_ref(sref("/home/me/k.wav"), 48000, loader));
    EXPECT_FALSE(load_sample_ref(sref("/home/me/missing.wav"), 48000, loader));
    EXPECT_FALSE(load_sample_ref(sref("factory:missing"), 48000, loader));
    EXPECT_EQ(loader.factory_calls, (std::vector<std::string>{"factory:drums/k", "factory:missing"}));
    EXPECT_EQ(loader.file_calls, (std::vector<std::string>{"/home/me/k.wav", "/home/me/missing.wav"}));
}

TEST(AddSample, DedupesByPathAndFillsTheFirstFreeSlot) {
    FakeLoader loader;
    Project p;
    DecodedSamples decoded;
    EXPECT_EQ(p.add_sample(decoded, 48000, sref("a.wav"), loader), 1u);
    EXPECT_EQ(p.add_sample(decoded, 48000, SampleRef{"other name", "a.wav"}, loader), 1u);
    EXPECT_EQ(loader.file_calls.size(), 1u);  // loaded once
    EXPECT_EQ(p.samples[0]->name, "n");       // name not updated

    p.samples = {sref("a"), std::nullopt, sref("c")};
    EXPECT_EQ(p.add_sample(decoded, 48000, sref("b"), loader), 2u);
    EXPECT_EQ(p.add_sample(decoded, 48000, sref("d"), loader), 4u);
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_TRUE(decoded[1] && decoded[3]);

    // A failed load changes nothing.
    const auto before = p.samples;
    const auto decoded_before = decoded;
    EXPECT_FALSE(p.add_sample(decoded, 48000, sref("missing.wav"), loader));
    EXPECT_EQ(p.samples, before);
    EXPECT_EQ(decoded, decoded_before);
}

TEST(AddSample, FullTableGivesNothing) {
    FakeLoader loader;
    Project p;
    // The paths run from s0 to s1015, so "s1015" sits at index 1015, which is slot 1016.
    for (std::size_t i = 0; i < MAX_SAMPLE_SLOT; ++i) p.samples.push_back(sref("s" + std::to_string(i)));
    DecodedSamples decoded;
    EXPECT_FALSE(p.add_sample(decoded, 48000, sref("new"), loader));
    EXPECT_EQ(p.samples.size(), MAX_SAMPLE_SLOT);
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(p.add_sample(decoded, 48000, sref("s1015"), loader), 1016u);  // present ones are still found

    p.samples[700] = std::nullopt;
    // Index 700 is slot 701. The decoded vector was still empty and grows just far enough to hold
    // that index, not to the table's full size.
    EXPECT_EQ(p.add_sample(decoded, 48000, sref("new"), loader), 701u);
    EXPECT_EQ(decoded.size(), 701u);
}

}  // namespace
}  // namespace quill
