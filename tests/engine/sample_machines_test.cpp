// The six sample machines read a ramp-valued sample (frame i holds i on the
// left and -i on the right), so every output frame shows its play position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/sample_machines.hpp"

namespace quill {
namespace {

constexpr float RATE = 48000.0f;

SharedSample ramp(std::size_t frames) {
    auto s = std::make_shared<SampleData>();
    for (std::size_t i = 0; i < frames; ++i) {
        s->left.push_back(float(i));
        s->right.push_back(-float(i));
    }
    return s;
}

struct Voice1 {
    std::unique_ptr<TrackVoice> v = std::make_unique<TrackVoice>(RATE);
    SampleBlockValues values;

    Voice1(Machine m, SharedSample s, double start, double end) {
        v->machine = m;
        v->sample = std::move(s);
        v->start = v->pos = start;
        v->end = end;
        v->playing = true;
        values.rate = RATE;
    }
    // Renders `blocks` blocks; returns the left channel.
    std::vector<float> run(std::size_t blocks) {
        std::vector<float> out;
        for (std::size_t b = 0; b < blocks; ++b) {
            std::array<float, BLOCK_FRAMES> l{}, r{};
            render_sample_machine(*v, values, l, r);
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                EXPECT_EQ(r[i], -l[i]);
                out.push_back(l[i]);
            }
        }
        return out;
    }
};

std::vector<float> seq(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<float> out;
    for (auto [from, to] : runs) {
        const int step = from <= to ? 1 : -1;
        for (int i = from;; i += step) {
            out.push_back(float(i));
            if (i == to) break;
        }
    }
    return out;
}

std::vector<float> head(const std::vector<float>& v, std::size_t n) {
    return {v.begin(), v.begin() + std::ptrdiff_t(std::min(n, v.size()))};
}

TEST(SamplePlayback, PlayModesAndLoopsGiveExactPositions) {
    struct Case {
        const char* name;
        double start, end, pos, loop_start;
        bool reverse, looping;
        std::vector<float> want;  // the first frames; silence after a stop
        bool still_playing;
    };
    const Case cases[] = {
        {"FWD plays start..end-2", 10, 20, 10, 10, false, false, seq({{10, 18}}), false},
        {"FWD.L jumps back to LOOP", 0, 10, 0, 4, false, true, seq({{0, 8}, {4, 8}, {4, 8}, {4, 8}}), true},
        {"FWD.L with LOOP at the end plays once", 0, 10, 0, 9, false, true, seq({{0, 8}}), false},
        {"REV stops below STRT", 5, 15, 14, 5, true, false, seq({{14, 5}}), false},
        {"REV.L with LOOP before STRT", 10, 20, 19, 3, true, true, seq({{19, 3}, {19, 13}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Voice1 t(Machine::Oneshot, ramp(100), c.start, c.end);
        t.v->pos = c.pos;
        t.v->loop_start = c.loop_start;
        t.v->reverse = c.reverse;
        t.v->looping = c.looping;
        const auto out = t.run(1);
        EXPECT_EQ(head(out, c.want.size()), c.want);
        if (!c.still_playing) {
            for (std::size_t i = c.want.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << i;
        }
        EXPECT_EQ(t.v->playing, c.still_playing);
    }
}

TEST(SamplePlayback, FractionalRateInterpolatesAndGainScales) {
    Voice1 t(Machine::Grid, ramp(100), 0, 100);
    t.v->rate_ratio = 0.5;
    t.values.gain = 2.0f;
    const auto out = t.run(1);
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) EXPECT_FLOAT_EQ(out[i], float(i));  // 2 * i/2
}

TEST(SamplePlayback, LoopPointFollowsLoopParameter) {
    Voice1 t(Machine::Oneshot, ramp(200), 0, 200);
    t.v->loop_from_param = true;
    t.v->looping = true;
    t.values.loop = 64.4f;  // rounded to 64: frame floor(64/127 * 200) = 100
    t.v->pos = 195;
    const auto out = t.run(1);
    EXPECT_EQ(head(out, 6), seq({{195, 198}, {100, 101}}));
}

// A one-bar loop recorded at 90 BPM, played at 120 BPM: 4/3 faster, and the
// whole sample still lasts one bar.
TEST(SamplePlayback, RepitchFitsTheSampleToTheBars) {
    const std::size_t frames = 128000;  // one bar at 90 BPM
    Voice1 t(Machine::Repitch, ramp(frames), 0, double(frames));
    t.values.tempo = 120.0f;
    t.values.bars = 1;
    t.run(1);
    EXPECT_DOUBLE_EQ(t.v->rate_ratio, 4.0 / 3.0);
    t.run(3999);  // 96000 frames: one bar at 120 BPM
    EXPECT_TRUE(t.v->playing);
    t.run(1);
    EXPECT_FALSE(t.v->playing);
    Voice1 u(Machine::Repitch, ramp(frames), 0, double(frames));
    u.values.pitch = 12.0;
    u.values.bars = 2;
    u.run(1);
    EXPECT_DOUBLE_EQ(u.v->rate_ratio, 4.0 / 3.0);  // twice the bars, an octave up
}

// STRETCH at a tempo that doubles the sample's length: the grains read at the
// pitch ratio 1 while the main position moves at half speed.
TEST(SamplePlayback, StretchKeepsPitchAndChangesLength) {
    const std::size_t frames = 48000;  // half a bar at 120 BPM
    auto sine = std::make_shared<SampleData>();
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = std::sin(2.0f * 3.14159265f * 480.0f * float(i) / RATE);
        sine->left.push_back(x);
        sine->right.push_back(-x);
    }
    Voice1 t(Machine::Stretch, sine, 0, double(frames));
    t.values.bars = 1;
    t.values.tempo = 120.0f;
    const auto out = t.run(4100);
    EXPECT_DOUBLE_EQ(t.v->stretch_speed, 0.5);
    EXPECT_EQ(stretch_grain_frames(RATE), 1920.0);
    EXPECT_FALSE(t.v->playing);
    // Stops within a grain after the main position passes the end (96000).
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) last = i;
    EXPECT_GT(last, 96000u - 1920);
    EXPECT_LT(last, 96000u + 1920);
    // The pitch: 480 Hz is 20 upward zero crossings per 2000 frames.
    int crossings = 0;
    for (std::size_t i = 20001; i < 60001; ++i) crossings += out[i - 1] < 0.0f && out[i] >= 0.0f;
    EXPECT_NEAR(crossings, 400, 20);
}

TEST(SamplePlayback, StretchGrainsOverlapToUnityOnASteadySample) {
    auto dc = std::make_shared<SampleData>();
    dc->left.assign(200000, 0.5f);
    dc->right.assign(200000, -0.5f);
    Voice1 t(Machine::Stretch, dc, 0, 200000);
    const auto out = t.run(200);
    for (std::size_t i = 1000; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.5f, 1e-5f) << i;
}

// WERP at 120 BPM: one bar is 96000 frames; the ramp lasts BARS 1.
TEST(SamplePlayback, WerpOrdersAndRepeatsSegments) {
    const std::size_t bar = 96000;
    struct Case {
        const char* name;
        int seg, play;
        std::size_t at;  // output frame
        float want;
    };
    const Case cases[] = {
        {"FWD, one segment per bar: first frame", 6, 0, 0, 0.0f},
        {"FWD, one segment per bar: late in the bar", 6, 0, 50000, 50000.0f},
        {"FWD stops after the last segment", 6, 0, bar + 100, 0.0f},
        {"FWD.L repeats it", 6, 2, bar + 100, 100.0f},
        {"REV plays the last segment first", 5, 1, 10, float(bar / 2 + 10)},
        {"REV, second slot: the first segment", 5, 1, bar / 2 + 40, 40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Voice1 t(Machine::Werp, ramp(bar), 0, double(bar));
        t.values.segment = c.seg;
        t.values.play = c.play;
        t.values.tempo = 120.0f;
        const auto out = t.run(c.at / BLOCK_FRAMES + 1);
        EXPECT_EQ(out[c.at], c.want);
    }
}

TEST(SamplePlayback, WerpFadesEveryLaterSlotIn) {
    const std::size_t bar = 96000;
    Voice1 t(Machine::Werp, ramp(bar), 0, double(bar));
    t.values.segment = 5;  // half a bar
    t.values.play = 2;
    const auto out = t.run(bar / BLOCK_FRAMES);
    EXPECT_EQ(out[1], 1.0f);                          // first slot: no fade-in
    EXPECT_EQ(out[bar / 2], 0.0f);                    // second slot starts silent
    EXPECT_FLOAT_EQ(out[bar / 2 + 16], 0.5f * float(bar / 2 + 16));
    // The slot's fade-out (16/32) meets the segment's own (15/32).
    EXPECT_FLOAT_EQ(out[bar / 2 - 16], 15.0f / 32.0f * float(bar / 2 - 16));
}

TEST(SamplePlayback, NoSampleOrStoppedVoiceIsSilent) {
    Voice1 t(Machine::Oneshot, nullptr, 0, 10);
    for (float x : t.run(1)) EXPECT_EQ(x, 0.0f);
    Voice1 u(Machine::Werp, ramp(10), 0, 10);
    u.values.tempo = 120.0f;
    u.values.segment = 0;  // a segment smaller than one frame
    for (float x : u.run(1)) EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(u.v->playing);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// At rate 1 from a whole position the reader takes whole frames directly;
// every value is the interpolated read's, signed zeros included, also in the
// blocks that reach a loop point, the end of the range or the last frame.
TEST(SamplePlayback, WholeFramesAtRateOneReadAsInterpolated) {
    auto s = std::make_shared<SampleData>();
    for (int i = 0; i < 300; ++i) {
        // Zeros of both signs next to values of both signs.
        const float x = i % 3 == 0 ? (i % 2 ? -0.0f : 0.0f) : float((i * 37) % 23 - 11) / 8.0f;
        s->left.push_back(x);
        s->right.push_back(i % 4 == 1 ? -0.0f : -x);
    }
    const auto read = [&](const std::vector<float>& ch, double p) {
        const std::size_t last = ch.size() - 1;
        const std::size_t i = std::min(std::size_t(p), last), j = std::min(i + 1, last);
        const float f = float(p - std::floor(p));
        return (ch[i] + (ch[j] - ch[i]) * f) * 0.7f;
    };
    struct Case {
        double start, end, loop;
        bool looping;
    };
    for (const Case c : {Case{0, 300, 0, false}, Case{5, 290, 40, true}, Case{0, 130, 100, true}}) {
        Voice1 t(Machine::Oneshot, s, c.start, c.end);
        t.values.gain = 0.7f;
        t.v->loop_start = c.loop;
        t.v->looping = c.looping;
        double p = c.start;
        for (int b = 0; b < 20 && t.v->playing; ++b) {
            std::array<float, BLOCK_FRAMES> l{}, r{};
            render_sample_machine(*t.v, t.values, l, r);
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                if (c.looping && p >= c.end - 1.0) p = c.loop;
                if (p >= c.end - 1.0) break;  // stopped: the rest stays silent
                const float want_l = read(s->left, p), want_r = read(s->right, p);
                ASSERT_EQ(std::memcmp(&l[i], &want_l, sizeof want_l), 0) << "block " << b << " frame " << i;
                ASSERT_EQ(std::memcmp(&r[i], &want_r, sizeof want_r), 0) << "block " << b << " frame " << i;
                p += 1.0;
            }
        }
    }
}

}  // namespace
}  // namespace quill
