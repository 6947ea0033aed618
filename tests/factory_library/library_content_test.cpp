// What the delivered samples sound like, measured: levels and edges, the
// tuning of the tonal samples and the character of each drum and effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "factory_library/analysis.hpp"
#include "factory_library/built_library.hpp"
#include "factory_library/library_samples.hpp"

namespace quill {
namespace {

using test::built_factory_dir;
using test::built_sample;

// The reference stays good for the rest of the program: built_sample keeps each decoded sample in
// a static std::map, whose elements do not move when others are added. That is why a test below
// can hold two of these at once.
const std::vector<float>& left(std::string_view path) { return built_sample(path).left; }

// Gives true seconds only because built_sample decodes at 48000, the same rate as RATE.
double seconds_of(const std::vector<float>& x) { return double(x.size()) / test::RATE; }

// Length range by kind: the folder the sample lives in.
struct LengthRange {
    std::string_view prefix;
    double min_s, max_s;
};
// The order counts, since the lookup below takes the first prefix that matches.
// "fx/sweeps/rising-sweep" also starts with "fx/"; with that entry ahead of "fx/sweeps/", the
// sweep would be held to 0.1-1.5 s instead of 1.5-2.5 s.
constexpr LengthRange LENGTHS[] = {
    {"drums/", 0.1, 1.5}, {"tonal/", 1.0, 2.0}, {"fx/sweeps/", 1.5, 2.5}, {"fx/", 0.1, 1.5}};

TEST(LibraryContent, EveryKitSoundHasItsFileAndNothingElseIsThere) {
    // The stamp is no kit sound but lives in the same folder, so it is expected from the start.
    // The listing page lies one folder higher, outside the walk below, and is checked by itself.
    std::set<std::filesystem::path> expected{built_factory_dir() / LIBRARY_STAMP_FILE};
    for (const DemoKitRow& row : DEMO_KIT) {
        const auto file = library_sample_file(built_factory_dir(), row.path);
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        expected.insert(file);
    }
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built_factory_dir()))
        if (!entry.is_directory()) found.insert(entry.path());
    // Comparing whole sets catches both a file that is missing and one that is left over. Kit rows
    // that share a path count once.
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(std::filesystem::is_regular_file(test::built_library_dir() / LIBRARY_PAGE_FILE));
}

TEST(LibraryContent, LevelsLengthsAndQuietEdges) {
    // One step of a 16-bit sample. The edges may lie two steps from zero, about 0.00006.
    constexpr float LSB = 1.0f / 32767.0f;
    for (const LibrarySample& sample : LIBRARY_SAMPLES) {
        SCOPED_TRACE(std::string(sample.path));
        const SampleData& s = built_sample(sample.path);
        // Must stop the test here: front(), back() and the division by the channel size below all
        // need at least one frame.
        ASSERT_FALSE(s.left.empty());
        ASSERT_EQ(s.left.size(), s.right.size());

        float peak = 0.0f;
        // The peak is carried across both channels, so the louder one sets the level and the
        // quieter one may stay below the range. Mean and edges are checked for each channel alone.
        for (const auto* channel : {&s.left, &s.right}) {
            double sum = 0.0;
            for (float x : *channel) {
                // Checked before the peak is updated, because std::max(peak, NaN) keeps the old
                // peak and would hide the bad value.
                ASSERT_TRUE(std::isfinite(x));
                peak = std::max(peak, std::fabs(x));
                sum += x;
            }
            EXPECT_LT(std::fabs(sum / double(channel->size())), 1e-3) << "DC";
            // No click: the sound starts and ends at silence, and its last
            // 2 ms are well below its peak.
            EXPECT_LE(std::fabs(channel->front()), 2 * LSB);
            EXPECT_LE(std::fabs(channel->back()), 2 * LSB);
            EXPECT_LT(test::rms_at(*channel, seconds_of(*channel) - 0.002, 0.002), 0.05);
        }
        const double peak_db = 20.0 * std::log10(peak);
        // As plain amplitudes the range is about 0.69 to 0.91, which leaves room for sounds
        // finished to different peaks.
        EXPECT_GE(peak_db, -3.2);
        EXPECT_LE(peak_db, -0.8);

        const double length = seconds_of(s.left);
        const auto range = std::find_if(std::begin(LENGTHS), std::end(LENGTHS),
                                        [&](const LengthRange& r) { return sample.path.starts_with(r.prefix); });
        // Has to be an ASSERT, as range is dereferenced next. A sample in a new top folder fails
        // here until LENGTHS gets an entry for it.
        ASSERT_NE(range, std::end(LENGTHS));
        EXPECT_GE(length, range->min_s);
        EXPECT_LE(length, range->max_s);
    }
}

TEST(LibraryContent, BassAndLeadAreAtC) {
    struct Case {
        std::string_view path;
        double lowest_hz, highest_hz;  // where the fundamental may lie
    };
    // nearest_note drops the octave, so these ranges are what keeps the sample in its register. C1
    // is 32.7 Hz, C3 130.8 Hz and C5 523.3 Hz, each just inside its limit.
    const Case cases[] = {
        {"tonal/bass/sub-bass", 30.0, 140.0},   // C1 to C3
        {"tonal/leads/saw-lead", 120.0, 540.0}  // C3 to C5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        // Skips the first 100 ms, so the attack does not blur the pitch. The segment ends at 0.7
        // s, within the 1.0 s that tonal samples last at least.
        const auto segment = test::hann_segment(left(c.path), 0.1, 0.6);
        // The fundamental is the strongest partial of the spectrum.
        const auto peaks = test::strongest_peaks(segment, 20.0, 2000.0, 1);
        ASSERT_EQ(peaks.size(), 1u);
        EXPECT_GE(peaks[0].hz, c.lowest_hz);
        EXPECT_LE(peaks[0].hz, c.highest_hz);
        const auto note = test::nearest_note(peaks[0].hz);
        EXPECT_EQ(note.pitch_class, 0) << peaks[0].hz << " Hz";
        // Three cents at 65.4 Hz are only about 0.11 Hz, while one step of the 1 Hz grid there is
        // about 26 cents. The check therefore depends on the refining done in strongest_peaks.
        EXPECT_LT(std::fabs(note.cents), 3.0) << peaks[0].hz << " Hz";
    }
}

TEST(LibraryContent, ChordIsCMinor) {
    const auto segment = test::hann_segment(left("tonal/chords/minor-chord"), 0.05, 0.6);
    const auto peaks = test::strongest_peaks(segment, 60.0, 2000.0, 3);
    ASSERT_EQ(peaks.size(), 3u);
    std::set<int> classes;
    for (const auto& p : peaks) {
        const auto note = test::nearest_note(p.hz);
        EXPECT_LT(std::fabs(note.cents), 5.0) << p.hz << " Hz";
        classes.insert(note.pitch_class);
    }
    // Equal pitch classes merge in the set, so the three strongest peaks must be three different
    // notes. A root and its octave among them would leave two classes and fail.
    EXPECT_EQ(classes, (std::set<int>{0, 3, 7}));  // C, Eb, G
}

TEST(LibraryContent, KickHasALowBodyAndAPitchDrop) {
    const auto& kick = left("drums/kicks/round-kick");
    EXPECT_GT(test::energy_share(kick, 0.0, 150.0), 0.85);
    // Frames are milliseconds times 48, so 240 is 5 ms and 19200 is 400 ms. The later slice needs
    // a kick of at least 0.4 s; move both slices if the sound gets shorter.
    const auto early = std::vector<float>(kick.begin() + 240, kick.begin() + 1200);  // 5-25 ms
    const auto late = std::vector<float>(kick.begin() + 7200, kick.begin() + 19200);  // 150-400 ms
    // The helper counts in cycles per sample, hence the factor: 0.001 cycles per sample is 48 Hz.
    const double early_hz = test::rising_crossing_frequency(early, 0) * test::RATE;
    const double late_hz = test::rising_crossing_frequency(late, 0) * test::RATE;
    EXPECT_GT(early_hz, 1.5 * late_hz);
    EXPECT_GT(late_hz, 40.0);
    EXPECT_LT(late_hz, 65.0);
}

TEST(LibraryContent, HatsAreBrightAndTheOpenOneRings) {
    const auto& closed = left("drums/hats/closed-hat");
    const auto& open = left("drums/hats/open-hat");
    EXPECT_GT(test::energy_share(closed, 5000.0, 24000.0), 0.9);
    EXPECT_GT(test::energy_share(open, 5000.0, 24000.0), 0.9);
    EXPECT_LT(seconds_of(closed), 0.3);
    EXPECT_GT(seconds_of(open), 3.0 * seconds_of(closed));
    // Half a second in, the open hat is still clearly heard (within 30 dB of its start).
    EXPECT_GT(test::rms_at(open, 0.5, 0.05), 0.03 * test::rms_at(open, 0.0, 0.05));
}

TEST(LibraryContent, SnareHasToneAndNoise) {
    for (std::string_view path : {"drums/snares/tight-snare", "drums/snares/ghost-snare"}) {
        SCOPED_TRACE(std::string(path));
        const auto& snare = left(path);
        // The two bands leave out 450-2000 Hz, so the shares need not add up to one.
        EXPECT_GT(test::energy_share(snare, 120.0, 450.0), 0.05);
        EXPECT_GT(test::energy_share(snare, 2000.0, 24000.0), 0.3);
    }
    // The ghost stroke is softer and darker than the full one.
    EXPECT_LT(test::energy_share(left("drums/snares/ghost-snare"), 6000.0, 24000.0),
              test::energy_share(left("drums/snares/tight-snare"), 6000.0, 24000.0));
}

TEST(LibraryContent, ClapIsQuickBurstsThenATail) {
    const SampleData& clap = built_sample("drums/claps/wide-clap");
    for (const auto* channel : {&clap.left, &clap.right}) {
        // The window ends at 45 ms to keep the tail out. count_bursts counts a peak only after the
        // envelope has dropped by 6 dB, so a stroke still ringing at the end of the window is not
        // counted.
        const int bursts = test::count_bursts(*channel, 0.045);
        EXPECT_GE(bursts, 3);
        EXPECT_LE(bursts, 4);
        EXPECT_GT(test::rms_at(*channel, 0.1, 0.05), 0.05 * test::rms_at(*channel, 0.0, 0.045));
    }
    // The two sides differ: a wide clap, not a mono one.
    EXPECT_NE(clap.left, clap.right);
}

TEST(LibraryContent, TomWoodBlockRideAndShaker) {
    const auto& tom = left("drums/toms/low-tom");
    const auto tom_peak = test::strongest_peaks(test::hann_segment(tom, 0.05, 0.3), 40.0, 1000.0, 1);
    ASSERT_EQ(tom_peak.size(), 1u);
    EXPECT_GT(tom_peak[0].hz, 80.0);
    EXPECT_LT(tom_peak[0].hz, 130.0);

    // The block knocks: a resonance near 1 kHz, nearly over in 80 ms.
    const auto& block = left("drums/percussion/wood-block");
    // Measured from the very start, unlike the tom, because little of the block is left after 80
    // ms.
    const auto knock = test::strongest_peaks(test::hann_segment(block, 0.0, 0.1), 200.0, 6000.0, 1);
    ASSERT_EQ(knock.size(), 1u);
    EXPECT_GT(knock[0].hz, 600.0);
    EXPECT_LT(knock[0].hz, 1500.0);
    // A tenth of the RMS is a fall of 20 dB.
    EXPECT_LT(test::rms_at(block, 0.08, 0.02), 0.1 * test::rms_at(block, 0.0, 0.02));

    // The ride keeps ringing for a second.
    const auto& ride = left("drums/cymbals/ride-cymbal");
    // The limit is 40 dB below the start. A ride that ends before one second measures 0 and fails.
    EXPECT_GT(test::rms_at(ride, 1.0, 0.1), 0.01 * test::rms_at(ride, 0.0, 0.1));

    const auto& shaker = left("drums/percussion/shaker");
    EXPECT_GT(test::energy_share(shaker, 4000.0, 24000.0), 0.8);
}

TEST(LibraryContent, EffectsRiseFallAndBurst) {
    // The sweep climbs: brighter and louder at its end than at its start.
    const auto& sweep = left("fx/sweeps/rising-sweep");
    const double length = seconds_of(sweep);
    const std::vector<float> first(sweep.begin(), sweep.begin() + sweep.size() / 4);
    const std::vector<float> last(sweep.end() - static_cast<std::ptrdiff_t>(sweep.size() / 4), sweep.end());
    // Each share is relative to the energy of its own quarter, so a louder end alone does not pass
    // as a brighter one. Loudness is compared separately below.
    EXPECT_GT(test::energy_share(last, 2000.0, 24000.0), 2.0 * test::energy_share(first, 2000.0, 24000.0));
    EXPECT_GT(test::rms_at(sweep, 0.75 * length, 0.2), 3.0 * test::rms_at(sweep, 0.1, 0.2));

    // The zap dives.
    const auto& zap = left("fx/zaps/laser-zap");
    const std::vector<float> start(zap.begin() + 240, zap.begin() + 960);     // 5-20 ms
    const std::vector<float> later(zap.begin() + 7200, zap.begin() + 12000);  // 150-250 ms
    // Both values are in cycles per sample, so their ratio needs no conversion to Hz.
    EXPECT_GT(test::rising_crossing_frequency(start, 0), 4.0 * test::rising_crossing_frequency(later, 0));

    // The burst is noise across the whole range.
    const auto& noise = left("fx/noise/noise-burst");
    // Perfectly flat noise would have about 19/24 = 0.79 of its energy above 5 kHz and 0.21 below.
    // Both limits lie well under that, so the noise may be coloured but must not lack either side.
    EXPECT_GT(test::energy_share(noise, 5000.0, 24000.0), 0.3);
    EXPECT_GT(test::energy_share(noise, 0.0, 5000.0), 0.1);
}

}  // namespace
}  // namespace quill
