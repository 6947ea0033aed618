// The six sample machines read a ramp-valued sample (frame i holds i on the
// left and -i on the right), so every output frame shows its play position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The speed REPITCH and STRETCH keep from block to block follows every one
// of its inputs: the tempo, BARS, the pitch, the rate and the sample.
TEST(SamplePlayback, KeptSpeedsFollowTheirInputs) {
    struct Block {
        float tempo;
        int bars;
        double pitch;
        float rate;
        std::size_t frames;
    };
    const Block blocks[] = {{120.0f, 1, 0.0, RATE, 96000},  {120.0f, 1, 0.0, RATE, 96000},
                            {97.0f, 1, 0.0, RATE, 96000},   {97.0f, 3, 0.0, RATE, 96000},
                            {97.0f, 3, 0.5, RATE, 96000},   {97.0f, 3, 0.5, 44100.0f, 96000},
                            {97.0f, 3, 0.5, 44100.0f, 50000}};
    Voice1 repitch(Machine::Repitch, ramp(96000), 0, 96000.0), stretch(Machine::Stretch, ramp(96000), 0, 96000.0);
    for (const Block& b : blocks) {
        for (Voice1* t : {&repitch, &stretch}) {
            if (t->v->sample->left.size() != b.frames) t->v->sample = ramp(b.frames);
            t->v->pos = 0.0;
            t->v->playing = true;
            t->values.tempo = b.tempo;
            t->values.bars = b.bars;
            t->values.pitch = b.pitch;
            t->values.rate = b.rate;
            t->run(1);
        }
        const double fit = double(b.frames) / (double(b.bars) * 4.0 * 60.0 / double(b.tempo) * double(b.rate));
        EXPECT_EQ(repitch.v->rate_ratio, fit * std::exp2(b.pitch / 12.0));
        EXPECT_EQ(stretch.v->stretch_speed, fit);
    }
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

namespace quill {
namespace {

// A noise-like sample with signed zeros, for reads compared bit for bit.
SharedSample noise_sample(std::size_t frames) {
    auto s = std::make_shared<SampleData>();
    std::uint32_t seed = 5;
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = i % 11 == 0 ? (i % 2 ? -0.0f : 0.0f) : float(seed >> 8) / float(1 << 24) - 0.5f;
        s->left.push_back(x);
        s->right.push_back(-x);
    }
    return s;
}

bool same_block(const std::array<float, BLOCK_FRAMES>& a, const std::array<float, BLOCK_FRAMES>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// STRETCH's blocks in which no grain starts or ends read four frames at a
// time, from the window; without the window every frame goes the long way.
// Both give the same bits, for whole and fractional steps, other pitches,
// reverse and unlooped play.
TEST(SamplePlayback, StretchBlocksGiveTheFrameByFrameValues) {
    struct Case {
        double ratio, start, end, loop;
        bool reverse, looping;
        int bars;
        float tempo;
    };
    const Case cases[] = {
        {1.0, 0, 96000, 1000, false, true, 1, 120.0f},      // whole steps, one frame apart
        {1.0, 0, 50000, 30000, false, true, 1, 120.0f},     // whole steps meeting the loop point
        {1.0, 10, 96000, 0, false, true, 2, 97.0f},         // fractional speed
        {0.75, 0, 96000, 500, false, true, 1, 120.0f},      // another pitch
        {1.0, 20000, 96000, 2000, true, true, 1, 133.0f},   // reverse
        {1.0, 0, 90000, 0, false, false, 1, 120.0f},        // unlooped: ends
    };
    const auto sample = noise_sample(96000);
    const std::vector<double> window = grain_window(RATE);
    for (const Case& c : cases) {
        Voice1 fast(Machine::Stretch, sample, c.start, c.end), slow(Machine::Stretch, sample, c.start, c.end);
        for (Voice1* t : {&fast, &slow}) {
            t->v->rate_ratio = c.ratio;
            t->v->reverse = c.reverse;
            t->v->looping = c.looping;
            t->v->loop_start = c.loop;
            t->values.bars = c.bars;
            t->values.tempo = c.tempo;
            t->values.gain = 0.8f;
        }
        fast.values.window = window;
        for (std::size_t b = 0; b < 900 && slow.v->playing; ++b) {
            std::array<float, BLOCK_FRAMES> l{}, r{}, want_l{}, want_r{};
            render_sample_machine(*fast.v, fast.values, l, r);
            render_sample_machine(*slow.v, slow.values, want_l, want_r);
            ASSERT_TRUE(same_block(l, want_l) && same_block(r, want_r)) << "ratio " << c.ratio << " block " << b;
            ASSERT_EQ(fast.v->pos, slow.v->pos);
            ASSERT_EQ(fast.v->playing, slow.v->playing);
        }
    }
}

// WERP frame by frame, as the machine defines it: the slot of the clock,
// its segment, the fades, and the read at the segment's position.
struct WerpClock {
    double werp_clock = 0.0, start = 0.0, end = 0.0, rate_ratio = 1.0;
};

void werp_reference(WerpClock& v, const SampleData& s, const SampleBlockValues& p, float* out_l, float* out_r) {
    const double f = double(1 << p.segment) / 64.0;
    const double slot = f * 4.0 * 60.0 / double(p.tempo) * double(p.rate);
    const double size = f * double(s.left.size()) / double(p.bars);
    const auto n = std::max<std::int64_t>(std::int64_t(std::ceil((v.end - v.start) / size)), 1);
    const double fade_speed = 32.0 * std::max(v.rate_ratio, 0.000001);
    const std::size_t last = s.left.size() - 1;
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        const double c = v.werp_clock;
        const auto k = std::int64_t(std::floor(c / slot));
        std::int64_t index = k;
        if (p.play & 2) index = ((k % n) + n) % n;
        else if (k >= n) return;
        if (p.play & 1) index = n - 1 - index;
        const double a = c - double(k) * slot;
        double gain = std::min(1.0, (slot - a) / 32.0);
        if (k > 0) gain = std::min(gain, a / 32.0);
        const double b = v.start + double(index) * size;
        const double e = std::min(v.end, b + size);
        const double m = std::max(e - b, 1.0);
        double o = a * v.rate_ratio;
        if (p.mode & 2) o = std::fmod(o, m);
        else if (o >= m - 1.0) gain = 0.0;
        else gain = std::min(gain, (m - 1.0 - o) / fade_speed);
        const double pos = (p.mode & 1) ? e - 1.0 - o : b + o;
        v.werp_clock += 1.0;
        if (gain > 0.0 && pos >= 0.0) {
            const double fl = std::floor(pos);
            const std::size_t x = std::min(std::size_t(fl), last), y = std::min(x + 1, last);
            const auto fr = float(pos - fl);
            const auto w = float(gain);
            out_l[i] = (s.left[x] + (s.left[y] - s.left[x]) * fr) * p.gain * w;
            out_r[i] = (s.right[x] + (s.right[y] - s.right[x]) * fr) * p.gain * w;
        }
    }
}

// WERP's blocks inside one slot give the frame-by-frame values in every
// play order and mode, at rate 1 and at another pitch, across slot
// boundaries and fades.
TEST(SamplePlayback, WerpBlocksGiveTheFrameByFrameValues) {
    const auto sample = noise_sample(96000);
    for (const double ratio : {1.0, 0.6}) {
        for (int play = 0; play < 4; ++play) {
            for (int mode = 0; mode < 4; ++mode) {
                Voice1 t(Machine::Werp, sample, 0, 96000);
                t.v->rate_ratio = ratio;
                WerpClock ref{0.0, 0.0, 96000.0, ratio};
                t.values.segment = 1 + (play + mode) % 3;  // slots of 3000, 6000 or 12000 frames
                t.values.play = play;
                t.values.mode = mode;
                t.values.gain = 0.9f;
                for (std::size_t b = 0; b < 6000 && t.v->playing; ++b) {
                    std::array<float, BLOCK_FRAMES> l{}, r{}, want_l{}, want_r{};
                    render_sample_machine(*t.v, t.values, l, r);
                    werp_reference(ref, *sample, t.values, want_l.data(), want_r.data());
                    ASSERT_TRUE(same_block(l, want_l) && same_block(r, want_r))
                        << "ratio " << ratio << " play " << play << " mode " << mode << " block " << b;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// At any constant forward rate a block that meets neither the loop point
// nor the end reads all its positions at once; every value is still the
// frame-by-frame interpolated read's, before, at and after the loop point.
TEST(SamplePlayback, ConstantRatesReadAsInterpolated) {
    const auto s = noise_sample(3000);
    const auto read = [&](const std::vector<float>& ch, double p) {
        const std::size_t last = ch.size() - 1;
        const std::size_t i = std::min(std::size_t(p), last), j = std::min(i + 1, last);
        const float f = float(p - std::floor(p));
        return (ch[i] + (ch[j] - ch[i]) * f) * 0.7f;
    };
    for (const double ratio : {0.75, 1.0, 1.5, 1.0000001, 2.9}) {
        for (const double start : {0.0, 0.25, 17.5}) {
            Voice1 t(Machine::Oneshot, s, start, 2900);
            t.values.gain = 0.7f;
            t.v->rate_ratio = ratio;
            t.v->loop_start = 300.0;
            t.v->looping = true;
            double p = start;
            for (int b = 0; b < 150; ++b) {
                std::array<float, BLOCK_FRAMES> l{}, r{};
                render_sample_machine(*t.v, t.values, l, r);
                for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                    if (p >= 2899.0) p = 300.0;
                    const float want_l = read(s->left, p), want_r = read(s->right, p);
                    ASSERT_EQ(std::memcmp(&l[i], &want_l, sizeof want_l), 0) << ratio << " block " << b << " frame " << i;
                    ASSERT_EQ(std::memcmp(&r[i], &want_r, sizeof want_r), 0) << ratio << " block " << b << " frame " << i;
                    p += ratio;
                }
            }
            ASSERT_EQ(t.v->pos, p);
        }
    }
}

}  // namespace
}  // namespace quill
