#include "engine/sample_machines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "dsp/lanes.hpp"
#include "dsp/tanh_lanes.hpp"
#include "util/num.hpp"

namespace quill {

// Eight-lane vectors never cross a call: every function that takes or
// returns one is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double FADE_FRAMES = 32.0;
static_assert(BLOCK_FRAMES % 4 == 0, "blocks are read four frames at a time");

// 0, 1, ... as doubles: a load in the block loops, where a conversion of the
// counter would keep them from running four frames to an instruction.
constexpr std::array<double, BLOCK_FRAMES> FRAME_NUMBERS = [] {
    std::array<double, BLOCK_FRAMES> out{};
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) out[i] = double(i);
    return out;
}();

// Reads both channels at a fractional position, the index kept inside the
// sample.
struct Reader {
    const float* l;
    const float* r;
    std::size_t last;  // index of the last frame
    float gain;

    void read(double p, float& out_l, float& out_r, float weight = 1.0f) const noexcept {
        const double fl = std::floor(p);
        const std::size_t i = std::min(sat_cast<std::size_t>(fl), last);
        const std::size_t j = std::min(i + 1, last);
        const auto f = float(p - fl);
        const float a = l[i] + (l[j] - l[i]) * f;
        const float b = r[i] + (r[j] - r[i]) * f;
        out_l = a * gain * weight;
        out_r = b * gain * weight;
    }

    // read() at each of a block's positions (each within the sample's
    // index range once clamped, as read() clamps it).
    void read_block(const std::array<double, BLOCK_FRAMES>& pos, float* out_l, float* out_r) const noexcept {
        std::array<std::size_t, BLOCK_FRAMES> at, next;
        std::array<float, BLOCK_FRAMES> frac;
        for (std::size_t k = 0; k < BLOCK_FRAMES; ++k) {
            const double fl = std::floor(pos[k]);
            const std::size_t i = std::min(sat_cast<std::size_t>(fl), last);
            at[k] = i;
            next[k] = std::min(i + 1, last);
            frac[k] = float(pos[k] - fl);
        }
        const Lanes g = splat(gain), w = splat(1.0f);
        for (std::size_t k = 0; k < BLOCK_FRAMES; k += 4) {
            Lanes a, a1, b, b1;
            for (std::size_t j = 0; j < 4; ++j) {
                a[j] = l[at[k + j]], a1[j] = l[next[k + j]];
                b[j] = r[at[k + j]], b1[j] = r[next[k + j]];
            }
            const Lanes f = load4(frac.data() + k);
            store4(out_l + k, (a + (a1 - a) * f) * g * w);
            store4(out_r + k, (b + (b1 - b) * f) * g * w);
        }
    }

    // A block from the whole position `first` on, one frame apart: read() at
    // first, first + 1, ... with the fraction 0 (first + BLOCK_FRAMES must not
    // pass `last`). The interpolation is kept as it is, so that every
    // value, the sign of a zero included, is read()'s.
    // Eight frames to an instruction where the function is built for it.
    void read_run(std::size_t first, float* out_l, float* out_r) const noexcept {
        static_assert(BLOCK_FRAMES % 8 == 0);
        const Lanes8 f{}, g{gain, gain, gain, gain, gain, gain, gain, gain};
        for (std::size_t k = 0; k < BLOCK_FRAMES; k += 8) {
            const Lanes8 a = load8(l + first + k), a1 = load8(l + first + k + 1);
            const Lanes8 b = load8(r + first + k), b1 = load8(r + first + k + 1);
            store8(out_l + k, (a + (a1 - a) * f) * g);
            store8(out_r + k, (b + (b1 - b) * f) * g);
        }
    }
};

// 1 / d when d is a power of two whose reciprocal is a normal double too
// (then exact), else 0.
double power_of_two_reciprocal(double d) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    constexpr std::uint64_t MANTISSA = (std::uint64_t{1} << 52) - 1;
    const auto exponent = std::int64_t(bits >> 52);  // the sign bit must be 0 too
    if ((bits & MANTISSA) != 0 || exponent < 2 || exponent > 2045) return 0.0;
    return 1.0 / d;
}

// Frames the whole sample lasts when it spans `bars` bars of four beats.
double bars_frames(int bars, float tempo, float rate) noexcept {
    return double(bars) * 4.0 * 60.0 / double(tempo) * double(rate);
}

// frames / bars_frames(bars, tempo, rate): the speed at which the sample
// lasts its bars, kept while its inputs stay.
double bars_speed(TrackVoice& v, double frames, int bars, float tempo, float rate) noexcept {
    auto& m = v.memos.bars_speed;
    const auto frames_bits = std::bit_cast<std::uint64_t>(frames);
    const auto tempo_bits = std::bit_cast<std::uint32_t>(tempo), rate_bits = std::bit_cast<std::uint32_t>(rate);
    if (!m.valid || m.frames_bits != frames_bits || m.bars != bars || m.tempo_bits != tempo_bits ||
        m.rate_bits != rate_bits) {
        m.value = frames / bars_frames(bars, tempo, rate);
        m.frames_bits = frames_bits, m.bars = bars, m.tempo_bits = tempo_bits, m.rate_bits = rate_bits;
        m.valid = true;
    }
    return m.value;
}

// 2^(pitch / 12), kept while the pitch stays.
double pitch_factor(TrackVoice& v, double pitch) noexcept {
    auto& m = v.memos.pitch_factor;
    const auto bits = std::bit_cast<std::uint64_t>(pitch);
    if (!m.valid || m.pitch_bits != bits) {
        m.value = std::exp2(pitch / 12.0);
        m.pitch_bits = bits;
        m.valid = true;
    }
    return m.value;
}

void update_loop_point(TrackVoice& v, const SampleBlockValues& p, double frames) noexcept {
    if (!v.loop_from_param) return;
    const float loop = clamp_nan(std::round(p.loop), 0.0f, 127.0f);
    v.loop_start = std::floor(double(loop) / 127.0 * frames);
}

bool loop_active(const TrackVoice& v) noexcept { return v.looping && v.end - 1.0 > v.loop_start; }

// Whether a forward block at rate 1 from `pos` reads whole frames only and
// meets neither the end of the range nor the end of the sample.
bool direct_run(const TrackVoice& v, const Reader& rd, double last) noexcept {
    const double p = v.pos;
    return !v.reverse && v.rate_ratio == 1.0 && p >= 0.0 && p == std::floor(p) &&
           p + double(BLOCK_FRAMES) <= last && p + double(BLOCK_FRAMES) <= double(rd.last);
}

void play_loop(TrackVoice& v, const Reader& rd, std::span<float, BLOCK_FRAMES> out_l,
               std::span<float, BLOCK_FRAMES> out_r) noexcept {
    const bool active = loop_active(v);
    const double last = v.end - 1.0;
    if (direct_run(v, rd, last)) {
        // Every frame reads the next whole frame: no loop point, no end.
        rd.read_run(std::size_t(v.pos), out_l.data(), out_r.data());
        v.pos += double(BLOCK_FRAMES);
        return;
    }
    if (!v.reverse && v.rate_ratio > 0.0 && v.rate_ratio < 0x1p20) {
        // Forward at a constant rate: the positions, one addition after
        // another as below. When none meets the loop point or the end, the
        // block reads them all, the interpolation four frames at a time.
        std::array<double, BLOCK_FRAMES> pos;
        double p = v.pos;
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) pos[i] = p, p += v.rate_ratio;
        if (pos[0] >= 0.0 && pos[BLOCK_FRAMES - 1] < last) {
            rd.read_block(pos, out_l.data(), out_r.data());
            v.pos = p;
            return;
        }
    }
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        double p = v.pos;
        if (active && !v.reverse && p >= last) p = v.loop_start;
        if (active && v.reverse && p < v.loop_start) p = last;
        if (p < 0.0 || (!v.reverse && p >= last) || (v.reverse && !active && p < v.start) ||
            std::isnan(p)) {
            v.playing = false;
            return;
        }
        rd.read(p, out_l[i], out_r[i]);
        v.pos = v.reverse ? p - v.rate_ratio : p + v.rate_ratio;
    }
}

// sin(pi * age / grain), from the window when the age is a whole frame.
double grain_sine(double age, double grain, std::span<const double> window) noexcept {
    if (age >= 0.0 && age < double(window.size())) {
        const auto a = std::size_t(age);
        if (double(a) == age) return window[a];
    }
    return std::sin(std::numbers::pi * age / grain);
}

// The state a STRETCH block changes, held in locals so that the stores to
// the output cannot alias it; written back when the block ends.
struct StretchState {
    TrackVoice& v;
    std::array<Grain, 2> grains = v.grains;
    double pos = v.pos, countdown = v.grain_countdown;
    std::uint64_t next = v.grain_next;
    bool ended = v.ended;

    void finish() const noexcept {
        v.grains = grains, v.pos = pos, v.grain_countdown = countdown, v.grain_next = next, v.ended = ended;
    }
};

// What the grains of a STRETCH block read with.
struct GrainLaw {
    double grain, dir, ratio, speed, last, loop_start, loop_len, floor_pos;
    bool wraps;  // the loop is active and at least a frame long
    std::span<const double> window;
};

// The last frame of a block, as the grains and the clocks count frames.
constexpr double LAST_FRAME = double(BLOCK_FRAMES - 1);

// A block in which nothing happens to the grains: none starts or ends, and
// each active one reads inside the range at every frame, with no wrap, no
// clamp at the sample's end, and its weights from the window. Every frame
// then gets the loop's values in stretch(): the same positions, weights and
// products, four frames side by side, summed in grain order.
bool quiet_grains(StretchState& s, const Reader& rd, const GrainLaw& w, std::span<float, BLOCK_FRAMES> out_l,
                  std::span<float, BLOCK_FRAMES> out_r) noexcept {
    if (s.ended || !w.wraps || !(s.countdown > LAST_FRAME)) return false;
    std::array<std::array<std::uint32_t, BLOCK_FRAMES>, 2> at;   // frame index
    std::array<std::array<float, BLOCK_FRAMES>, 2> frac, weight;
    std::array<bool, 2> whole{};  // reads whole consecutive frames from at[g][0]
    for (std::size_t k = 0; k < 2; ++k) {
        const Grain& g = s.grains[k];
        if (!g.active) continue;
        // Whole ages, every one inside the window, none reaching the grain's
        // end before the last frame.
        if (!(g.age >= 0.0 && g.age == std::floor(g.age) && g.age + LAST_FRAME < w.grain &&
              g.age + LAST_FRAME < double(w.window.size())))
            return false;
        const auto age0 = std::size_t(g.age);
        if (w.dir == 1.0 && w.ratio == 1.0 && g.start >= 0.0 && g.start == std::floor(g.start) &&
            g.start + g.age + LAST_FRAME < 0x1p52) {
            // r = start + age, whole and one frame apart: the ends bound
            // every frame's position.
            const double r0 = g.start + g.age, r1 = g.start + (g.age + LAST_FRAME);
            if (!(r0 >= w.floor_pos && r1 < w.last && r1 + 1.0 <= double(rd.last) && r1 < 0x1p32)) return false;
            at[k][0] = std::uint32_t(r0);
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                const double sine = w.window[age0 + i];
                weight[k][i] = float(sine * sine);
            }
            whole[k] = true;
            continue;
        }
        bool steps = true;
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            const double age = g.age + double(i);
            const double r = g.start + w.dir * age * w.ratio;
            if (!(r >= w.floor_pos && r < w.last) || (w.dir < 0.0 && r < w.loop_start)) return false;
            const double fl = std::floor(r);
            const std::size_t i0 = sat_cast<std::size_t>(fl);
            if (i0 + 1 > rd.last || i0 > UINT32_MAX) return false;
            at[k][i] = std::uint32_t(i0);
            frac[k][i] = float(r - fl);
            const double sine = w.window[age0 + i];
            weight[k][i] = float(sine * sine);
            steps &= at[k][i] == at[k][0] + i && frac[k][i] == 0.0f;
        }
        whole[k] = steps;
    }
    // The main position moves on as in the loop (the loop wraps it; no
    // grain starts, so nothing reads it in this block).
    const double step = w.dir * w.speed;
    constexpr double FRAMES = double(BLOCK_FRAMES);
    if (s.countdown >= FRAMES && s.pos == std::floor(s.pos) && std::fabs(s.pos) < 0x1p52 &&
        ((w.dir > 0.0 && step == 1.0 && s.pos + FRAMES <= w.last) ||
         (w.dir < 0.0 && step == -1.0 && s.pos - FRAMES >= w.loop_start))) {
        // Whole steps that meet no wrap, and a countdown that stays at 1 or
        // above until its last step: each single step is exact, and so is
        // the whole block's at once.
        s.countdown -= FRAMES;
        s.pos += step * FRAMES;
    } else {
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            s.countdown -= 1.0;
            s.pos += step;
            if (w.dir > 0.0 && s.pos > w.last) s.pos -= w.loop_len;
            if (w.dir < 0.0 && s.pos < w.loop_start) s.pos += w.loop_len;
        }
    }
    const Lanes gain = splat(rd.gain);
    for (std::size_t i = 0; i < BLOCK_FRAMES; i += 4) {
        Lanes sum_l = splat(0.0f), sum_r = splat(0.0f);
        for (std::size_t k = 0; k < 2; ++k) {
            if (!s.grains[k].active) continue;
            Lanes a, a1, b, b1, f;
            if (whole[k]) {
                const std::size_t x = at[k][0] + i;
                a = load4(rd.l + x), a1 = load4(rd.l + x + 1);
                b = load4(rd.r + x), b1 = load4(rd.r + x + 1);
                f = splat(0.0f);
            } else {
                for (std::size_t j = 0; j < 4; ++j) {
                    const std::size_t x = at[k][i + j];
                    a[j] = rd.l[x], a1[j] = rd.l[x + 1];
                    b[j] = rd.r[x], b1[j] = rd.r[x + 1];
                }
                f = load4(frac[k].data() + i);
            }
            const Lanes wt = load4(weight[k].data() + i);
            sum_l += (a + (a1 - a) * f) * gain * wt;
            sum_r += (b + (b1 - b) * f) * gain * wt;
        }
        store4(out_l.data() + i, sum_l);
        store4(out_r.data() + i, sum_r);
    }
    for (Grain& g : s.grains) {
        if (!g.active) continue;
        g.age += double(BLOCK_FRAMES);
        if (g.age >= w.grain) g.active = false;
    }
    return true;
}

void stretch(TrackVoice& v, const Reader& rd, double frames, const SampleBlockValues& p,
             std::span<float, BLOCK_FRAMES> out_l, std::span<float, BLOCK_FRAMES> out_r) noexcept {
    const double grain = stretch_grain_frames(p.rate);
    // A window made for another grain length does not apply.
    const std::span<const double> window =
        p.window.size() == std::size_t(std::ceil(grain)) ? p.window : std::span<const double>{};
    v.stretch_speed = bars_speed(v, frames, p.bars, p.tempo, p.rate);
    const double speed = v.stretch_speed, ratio = v.rate_ratio;
    const double dir = v.reverse ? -1.0 : 1.0;
    const bool active = loop_active(v);
    const double last = v.end - 1.0, start = v.start, loop_start = v.loop_start;
    const double loop_len = last - loop_start;
    const double floor_pos = std::max(std::min(start, loop_start), 0.0);
    StretchState s{v};
    const GrainLaw law{grain, dir, ratio, speed, last, loop_start, loop_len, floor_pos, active && loop_len >= 1.0,
                       window};
    if (quiet_grains(s, rd, law, out_l, out_r)) {
        s.finish();
        return;
    }
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        if (!s.ended) {
            if (s.countdown <= 0.0) {
                s.grains[s.next & 1] = Grain{s.pos, 0.0, true};
                s.next = (s.next + 1) & 1;
                s.countdown += grain / 2.0;
            }
            s.countdown -= 1.0;
            s.pos += dir * speed;
            if (active) {
                if (dir > 0.0 && s.pos > last) s.pos -= loop_len;
                if (dir < 0.0 && s.pos < loop_start) s.pos += loop_len;
            } else if (s.pos >= last || s.pos < start) {
                s.ended = true;
            }
        }
        bool any = false;
        float sum_l = 0.0f, sum_r = 0.0f;
        for (Grain& g : s.grains) {
            if (!g.active) continue;
            any = true;
            double r = g.start + dir * g.age * ratio;
            if (active && loop_len >= 1.0) {
                if (r >= last) r = loop_start + std::fmod(r - last, loop_len);
                else if (dir < 0.0 && r < loop_start)
                    r = last - std::fmod(loop_start - r, loop_len);
            }
            if (r >= floor_pos && r < last) {
                const double w = grain_sine(g.age, grain, window);
                float l = 0.0f, rr = 0.0f;
                rd.read(r, l, rr, float(w * w));
                sum_l += l;
                sum_r += rr;
            }
            g.age += 1.0;
            if (g.age >= grain) g.active = false;
        }
        if (!any && s.ended) {
            s.finish();
            v.playing = false;
            return;
        }
        out_l[i] = sum_l;
        out_r[i] = sum_r;
    }
    s.finish();
}

// A WERP block inside one slot: the slot's segment is worked out once, then
// each frame's position and gain as in werp(); reads of whole consecutive
// frames, all audible, go four at a time (read()'s arithmetic). False, with
// nothing changed, when the block meets a slot boundary.
bool werp_one_slot(TrackVoice& v, const Reader& rd, std::int64_t n, double slot, double size, int play, int mode,
                   double fade_speed, std::span<float, BLOCK_FRAMES> out_l,
                   std::span<float, BLOCK_FRAMES> out_r) noexcept {
    // The clock counts whole frames; then c + i is the clock at frame i and
    // the slot number, which never falls as c grows, is the same at every
    // frame when it is at the first and the last.
    const double c0 = v.werp_clock;
    if (!(c0 >= 0.0 && c0 < 0x1p52 && c0 == std::floor(c0))) return false;
    const auto k = sat_cast<std::int64_t>(std::floor(c0 / slot));
    if (k != sat_cast<std::int64_t>(std::floor((c0 + LAST_FRAME) / slot))) return false;
    std::int64_t index = k;
    if (play & 2) {
        index = euclid_mod(k, n);
    } else if (k >= n) {
        v.playing = false;
        return true;
    }
    if (play & 1) index = n - 1 - index;
    const double b = v.start + double(index) * size;
    const double e = std::min(v.end, b + size);
    const double m = std::max(e - b, 1.0);
    // Frame by frame the expressions of werp(), each in a pass of its own
    // over the block.
    constexpr std::size_t N = BLOCK_FRAMES;
    std::array<double, N> a, gain, o, pos;
    const double slot_start = double(k) * slot;
    for (std::size_t i = 0; i < N; ++i) a[i] = (c0 + FRAME_NUMBERS[i]) - slot_start;
    for (std::size_t i = 0; i < N; ++i) gain[i] = std::min(1.0, (slot - a[i]) / FADE_FRAMES);
    if (k > 0)
        for (std::size_t i = 0; i < N; ++i) gain[i] = std::min(gain[i], a[i] / FADE_FRAMES);
    for (std::size_t i = 0; i < N; ++i) o[i] = a[i] * v.rate_ratio;
    if (mode & 2) {
        for (std::size_t i = 0; i < N; ++i) o[i] = std::fmod(o[i], m);
    } else {
        // Every frame's fade-out first, whether heard or not: the division
        // then runs four frames at a time, with no branch between.
        std::array<double, N> late;
        if (const double r = power_of_two_reciprocal(fade_speed); r != 0.0) {
            // x / 2^n and x * 2^-n are the same real number, rounded alike.
            for (std::size_t i = 0; i < N; ++i) late[i] = (m - 1.0 - o[i]) * r;
        } else {
            for (std::size_t i = 0; i < N; ++i) late[i] = (m - 1.0 - o[i]) / fade_speed;
        }
        for (std::size_t i = 0; i < N; ++i) gain[i] = o[i] >= m - 1.0 ? 0.0 : std::min(gain[i], late[i]);
    }
    if (mode & 1)
        for (std::size_t i = 0; i < N; ++i) pos[i] = e - 1.0 - o[i];
    else
        for (std::size_t i = 0; i < N; ++i) pos[i] = b + o[i];
    std::array<float, N> weight;
    std::array<bool, N> audible;
    for (std::size_t i = 0; i < N; ++i) weight[i] = float(gain[i]);
    for (std::size_t i = 0; i < N; ++i) audible[i] = gain[i] > 0.0;
    // Every frame reads the next whole frame, audibly: four frames at a time.
    const Doubles4 pos0 = Doubles4{} + pos[0];
    Longs4 all = ~Longs4{};
    for (std::size_t i = 0; i < N; i += 4) {
        const Doubles4 g = load_doubles4(gain.data() + i), at = load_doubles4(pos.data() + i);
        all &= (g > 0.0) & (at == pos0 + load_doubles4(FRAME_NUMBERS.data() + i));
    }
    const bool run = (all[0] & all[1] & all[2] & all[3]) != 0;
    v.werp_clock = c0 + double(BLOCK_FRAMES);
    if (run && pos[0] >= 0.0 && pos[0] == std::floor(pos[0]) && pos[0] + double(BLOCK_FRAMES) <= double(rd.last)) {
        const auto first = std::size_t(pos[0]);
        const float gn = rd.gain;
        const Lanes8 g{gn, gn, gn, gn, gn, gn, gn, gn}, f{};
        for (std::size_t k8 = 0; k8 < BLOCK_FRAMES; k8 += 8) {
            const Lanes8 a8 = load8(rd.l + first + k8), a1 = load8(rd.l + first + k8 + 1);
            const Lanes8 b8 = load8(rd.r + first + k8), b1 = load8(rd.r + first + k8 + 1);
            const Lanes8 w = load8(weight.data() + k8);
            store8(out_l.data() + k8, (a8 + (a1 - a8) * f) * g * w);
            store8(out_r.data() + k8, (b8 + (b1 - b8) * f) * g * w);
        }
        return true;
    }
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i)
        if (audible[i] && pos[i] >= 0.0) rd.read(pos[i], out_l[i], out_r[i], weight[i]);
    return true;
}

void werp(TrackVoice& v, const Reader& rd, double frames, const SampleBlockValues& p,
          std::span<float, BLOCK_FRAMES> out_l, std::span<float, BLOCK_FRAMES> out_r) noexcept {
    const int seg = clamp_int(p.segment, 0, 6);
    const double f = double(1 << seg) / 64.0;
    const double slot = f * 4.0 * 60.0 / double(p.tempo) * double(p.rate);
    const double size = f * frames / double(p.bars);
    const double range = v.end - v.start;
    if (!(size >= 1.0) || !(slot >= 1.0) || !(range >= 1.0)) {
        v.playing = false;
        return;
    }
    const auto n = std::max<std::int64_t>(sat_cast<std::int64_t>(std::ceil(range / size)), 1);
    const int play = clamp_int(p.play, 0, 3);
    const int mode = clamp_int(p.mode, 0, 3);
    const double fade_speed = FADE_FRAMES * std::max(v.rate_ratio, 0.000001);
    if (werp_one_slot(v, rd, n, slot, size, play, mode, fade_speed, out_l, out_r)) return;
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        const double c = v.werp_clock;
        const auto k = sat_cast<std::int64_t>(std::floor(c / slot));
        std::int64_t index = k;
        if (play & 2) {
            index = euclid_mod(k, n);
        } else if (k >= n) {
            v.playing = false;
            return;
        }
        if (play & 1) index = n - 1 - index;
        const double a = c - double(k) * slot;
        double gain = std::min(1.0, (slot - a) / FADE_FRAMES);
        if (k > 0) gain = std::min(gain, a / FADE_FRAMES);
        const double b = v.start + double(index) * size;
        const double e = std::min(v.end, b + size);
        const double m = std::max(e - b, 1.0);
        double o = a * v.rate_ratio;
        if (mode & 2) {
            o = std::fmod(o, m);
        } else if (o >= m - 1.0) {
            gain = 0.0;
        } else {
            gain = std::min(gain, (m - 1.0 - o) / fade_speed);
        }
        const double pos = (mode & 1) ? e - 1.0 - o : b + o;
        v.werp_clock += 1.0;
        if (gain > 0.0 && pos >= 0.0) rd.read(pos, out_l[i], out_r[i], float(gain));
    }
}

}  // namespace

double stretch_grain_frames(float rate) noexcept { return std::max(0.04 * double(rate), 64.0); }

std::vector<double> grain_window(float rate) {
    const double grain = stretch_grain_frames(rate);
    std::vector<double> out(std::size_t(std::ceil(grain)));
    for (std::size_t a = 0; a < out.size(); ++a) out[a] = std::sin(std::numbers::pi * double(a) / grain);
    return out;
}

// Where the processor has 256-bit registers, the block loops (the machines'
// own functions built into this one) take four positions or eight frames to
// an instruction: the same IEEE operations on the same values.
QUILL_WIDE_LOOPS [[gnu::flatten]] void render_sample_machine(
    TrackVoice& v, const SampleBlockValues& p, std::span<float, BLOCK_FRAMES> left,
    std::span<float, BLOCK_FRAMES> right) noexcept {
    if (!v.playing || !v.sample) return;
    // Nothing replaces the voice's sample during the block (commands are taken
    // between blocks), so its own reference keeps the frames alive: no second
    // reference, and no atomic count, is needed.
    const SampleData* held = v.sample.get();
    const std::size_t length = std::min(held->left.size(), held->right.size());
    if (length == 0) {
        v.playing = false;
        return;
    }
    const auto frames = double(held->left.size());
    const Reader rd{held->left.data(), held->right.data(), length - 1, p.gain};
    if (v.machine == Machine::Repitch)
        v.rate_ratio = bars_speed(v, frames, p.bars, p.tempo, p.rate) * pitch_factor(v, p.pitch);
    update_loop_point(v, p, frames);
    switch (v.machine) {
        case Machine::Stretch: stretch(v, rd, frames, p, left, right); break;
        case Machine::Werp: werp(v, rd, frames, p, left, right); break;
        case Machine::Treska:
        case Machine::Midi: break;
        default: play_loop(v, rd, left, right); break;
    }
}

}  // namespace quill
