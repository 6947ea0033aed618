// Tables below name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include "fake_loader.hpp"
#include "model/project.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

using test::FakeLoader;

// Applying a preset or kit needs both the decoded samples and a loader. GoogleTest builds a new
// fixture for each test, so samples decoded in one do not reach the next.
struct PresetFixture : ::testing::Test {
    Project p = Project::create();
    DecodedSamples decoded;
    FakeLoader loader;
};

TEST_F(PresetFixture, FromTrackTakesTheSampleOfItsSlot) {
    p.samples = {SampleRef{"k", "k.wav"}, std::nullopt};
    p.tracks[2].machine = Machine::Grid;
    p.tracks[2].slices = {{1, 2, 3}};
    // SAMP counts from 1, so 1 means samples[0] and 0 means none. 2 points at an empty slot, 3 is
    // past the end and -1 is negative; all of these give a preset without a sample instead of an
    // error.
    const std::pair<std::int16_t, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {-1, false}};
    for (auto [samp, has] : cases) {
        p.tracks[2].values[pid::SAMP] = samp;
        const Preset pr = Preset::from_track(p, 2, "MINE");
        EXPECT_EQ(pr.sample.has_value(), has) << samp;
        EXPECT_EQ(pr.name, "MINE");
        EXPECT_EQ(pr.version, 3u);
        EXPECT_EQ(pr.machine, Machine::Grid);
        EXPECT_EQ(pr.values, p.tracks[2].values);
        EXPECT_EQ(pr.slices, p.tracks[2].slices);
        EXPECT_TRUE(pr.tags.empty());
    }
}

// A preset replaces the track's sound and name, while level, mute and steps belong to the track
// and stay. The preset is upgraded on the way in, so its 30 at id 36 arrives as 40 and the ids it
// lacks get defaults.
TEST_F(PresetFixture, ApplyPresetUpgradesAndPlacesTheSample) {
    p.tracks[1].level = 77;
    p.tracks[1].muted = true;
    p.tracks[1].steps[0].on = true;
    const Track before = p.tracks[1];

    Preset pr{.name = "BASS", .version = 2, .machine = Machine::Repitch, .sample = SampleRef{"b", "factory:b"}};
    pr.values.assign(40, 5);
    pr.values[36] = 30;
    EXPECT_TRUE(p.apply_preset(1, pr, decoded, 48000, loader));
    const Track& t = p.tracks[1];
    EXPECT_EQ(t.name, "BASS");
    EXPECT_EQ(t.machine, Machine::Repitch);
    EXPECT_EQ(t.values.size(), PARAM_COUNT);
    EXPECT_EQ(t.values[36], 40);
    // The sample went into the first slot of an empty list, so SAMP becomes 1 and the 5 stored in
    // the preset is not used.
    EXPECT_EQ(t.values[pid::SAMP], 1);
    EXPECT_EQ(t.values[100], PARAM_DEFS[100].def);
    EXPECT_EQ(t.level, 77);
    EXPECT_TRUE(t.muted);
    EXPECT_EQ(t.steps, before.steps);
    EXPECT_EQ(p.samples.size(), 1u);

    pr.sample = SampleRef{"m", "missing.wav"};
    // The false result reports the sample that could not be loaded. SAMP still goes to 0, so the
    // track does not go on playing the sample of the previous preset.
    EXPECT_FALSE(p.apply_preset(1, pr, decoded, 48000, loader));
    EXPECT_EQ(p.tracks[1].values[pid::SAMP], 0);
    EXPECT_EQ(p.tracks[1].steps, before.steps);
    EXPECT_EQ(p.tracks[1].level, 77);

    pr.sample.reset();
    // Having no sample to load is not a failure: the call succeeds and SAMP is 0.
    EXPECT_TRUE(p.apply_preset(1, pr, decoded, 48000, loader));
    EXPECT_EQ(p.tracks[1].values[pid::SAMP], 0);
}

TEST(PresetSoundLocks, CoversTheSoundParameters) {
    Preset pr;
    pr.values.assign(50, 9);
    const auto locks = preset_sound_locks(pr, 3);
    // Ids 4 to 195 are 192 parameters; leaving out the ten from 78 to 87 gives 182 locks.
    ASSERT_EQ(locks.size(), 182u);
    EXPECT_EQ(locks.front().id, 4);
    EXPECT_EQ(locks.back().id, 195);
    // The id is a byte and would be printed as a character, so it is converted for the message.
    for (const Lock& l : locks) EXPECT_FALSE(l.id < 4 || (l.id >= 78 && l.id <= 87)) << int(l.id);
    auto find = [&](int id) {
        for (const Lock& l : locks)
            if (l.id == id) return l.value;
        return std::int16_t{-999};
    };
    // Id 6 takes the number passed as the second argument, not the preset's 9. Id 60 is past the
    // preset's 50 values and falls back to the table.
    EXPECT_EQ(find(6), 3);
    EXPECT_EQ(find(5), 9);
    EXPECT_EQ(find(60), PARAM_DEFS[60].def);
}

// A kit holds each track's SampleRef itself, because a slot number means nothing in another
// project. Applying it places the sample again and writes the new slot number into SAMP.
TEST_F(PresetFixture, KitRoundTripAndTrackPresets) {
    p.samples = {SampleRef{"k", "k.wav"}};
    p.tracks[0].values[pid::SAMP] = 1;
    p.tracks[0].level = 90;
    p.fx[0] = 44;
    const Kit kit = Kit::from_project(p, "KIT");
    EXPECT_EQ(kit.name, "KIT");
    EXPECT_EQ(kit.version, 3u);
    ASSERT_EQ(kit.tracks.size(), 16u);
    EXPECT_EQ(kit.tracks[0].sample, p.samples[0]);
    EXPECT_FALSE(kit.tracks[1].sample);
    EXPECT_EQ(kit.tracks[0].level, 90);
    EXPECT_EQ(kit.fx, p.fx);

    const auto presets = kit.track_presets();
    ASSERT_EQ(presets.size(), 16u);
    EXPECT_EQ(presets[0].name, "T1");
    EXPECT_EQ(presets[0].sample, p.samples[0]);
    EXPECT_EQ(presets[0].values, p.tracks[0].values);

    // Applying the kit to a fresh project reproduces the sound.
    Project q = Project::create();
    q.tracks[0].steps[4].on = true;
    // The result counts the samples that failed to load, so 0 is full success.
    EXPECT_EQ(q.apply_kit(kit, decoded, 48000, loader), 0u);
    EXPECT_EQ(q.tracks[0].values, p.tracks[0].values);
    EXPECT_EQ(q.tracks[0].level, 90);
    EXPECT_TRUE(q.tracks[0].steps[4].on);
    EXPECT_EQ(q.fx, p.fx);
    // The fresh project had no samples, so the kit's only one lands in the same slot as in the
    // source; that is also why the values match, SAMP included.
    EXPECT_EQ(q.samples, p.samples);
}

// The kit's version describes the kit's values only. Its 30 at id 36 becomes 42, but the lock
// already in the project uses current numbers and must not move. Of the kit's 20 tracks, the 16
// that fit are applied.
TEST_F(PresetFixture, ApplyKitRenumbersValuesNotLocks) {
    Kit kit{.version = 1};
    kit.tracks.resize(20, KitTrack{.name = "K", .values = std::vector<std::int16_t>(PARAM_COUNT, 0), .level = 60});
    kit.tracks[0].values[36] = 30;
    kit.tracks[3].sample = SampleRef{"x", "missing.wav"};
    kit.tracks[4].sample = SampleRef{"y", "also-missing.wav"};
    kit.fx = {1, 2};
    p.tracks[0].steps[0].set_lock(44, 30);

    EXPECT_EQ(p.apply_kit(kit, decoded, 48000, loader), 2u);
    EXPECT_EQ(p.tracks[0].values[36], 42);
    EXPECT_EQ(p.tracks[0].steps[0].lock(44), 30);
    EXPECT_EQ(p.tracks.size(), 16u);
    for (const Track& t : p.tracks) {
        EXPECT_EQ(t.name, "K");
        EXPECT_EQ(t.level, 60);
    }
    EXPECT_EQ(p.fx.size(), FX_COUNT);  // normalised after the copy
    EXPECT_EQ(p.fx[1], 2);

    Project q = Project::create();
    // A kit with fewer tracks changes only as many as it has: the fourth becomes "S" and the fifth
    // keeps its name. Its tracks come without values, which are filled from the defaults.
    Kit small{.tracks = std::vector<KitTrack>(4, KitTrack{.name = "S"}), .fx = std::vector<std::int16_t>(56, 3)};
    q.apply_kit(small, decoded, 48000, loader);
    EXPECT_EQ(q.tracks[3].name, "S");
    EXPECT_EQ(q.tracks[3].values.size(), PARAM_COUNT);
    EXPECT_EQ(q.tracks[4].name, "T5");
    EXPECT_EQ(q.fx, small.fx);
}

TEST(TagsText, FirstTwoTagsCutToFourCharacters) {
    // Length is counted in characters, not bytes: the escaped sequences are UTF-8 characters of
    // two to four bytes and must not be split. Literals are broken after an escape where the next
    // letter, such as B, would be read as another hex digit.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"DRUMS", "KICK", "HARD"}, "DRUM KICK"},
        {{}, ""},
        {{"AB"}, "AB"},
        {{"BASSLINE"}, "BASS"},
        {{"\xC3\x9C" "BERSTEUERT", "\xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA"},
         "\xC3\x9C" "BER \xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA"},
        {{"\xF0\x9F\x8E\xB9X"}, "\xF0\x9F\x8E\xB9X"},
    };
    for (const auto& [tags, text] : cases) {
        Preset pr;
        pr.tags = tags;
        EXPECT_EQ(pr.tags_text(), text);
    }
}

}  // namespace
}  // namespace quill
