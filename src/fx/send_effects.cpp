#include "fx/send_effects.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "dsp/freq_law.hpp"
#include "dsp/lanes.hpp"
#include "dsp/tanh_lanes.hpp"
#include "fx/level_law.hpp"
#include "util/num.hpp"

namespace quill {

// Eight-lane vectors never cross a call: every function that takes or
// returns one is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr float SMOOTHING = 0.0005f;  // delay time glide per frame
constexpr float COMB_INPUT = 0.03f;
constexpr float ALLPASS_FEEDBACK = 0.5f;

float fx(const FxValues& v, std::size_t i) noexcept { return float(v[i]); }

float limited(float hz, float rate) noexcept { return std::min(hz, 0.49f * rate); }

// The effects' high-pass: 1 Hz when off.
float high_pass_hz(float v, float rate) noexcept {
    return v < 1.0f ? 1.0f : limited(param_frequency(v), rate);
}

float low_pass_hz(float v, float rate) noexcept {
    return v > 126.0f ? 0.49f * rate : limited(param_frequency(v), rate);
}

// The two slots a fractional position falls between, wrapped into a line of
// n frames, and the fraction. The positions the effects read lie within two
// line lengths of 0, where one subtraction wraps them; anything else takes
// the Euclidean modulo.
struct LineSpot {
    std::size_t a, b;
    float f;
};

LineSpot line_spot(std::size_t size, double pos) noexcept {
    const auto n = static_cast<std::int64_t>(size);
    const double fl = std::floor(pos);
    const auto i = sat_cast<std::int64_t>(fl);
    std::int64_t ia = i >= n ? i - n : i;
    if (ia < 0 || ia >= n) ia = euclid_mod(i, n);
    const std::int64_t ib = ia + 1 == n ? 0 : ia + 1;
    return {std::size_t(ia), std::size_t(ib), float(pos - fl)};
}

// Linear interpolation at a fractional position, wrapped into the line.
float read_line(const std::vector<float>& line, double pos) noexcept {
    const LineSpot s = line_spot(line.size(), pos);
    const float a = line[s.a], b = line[s.b];
    return a + (b - a) * s.f;
}

// read_line() of two lines of one length at one position.
void read_lines(const std::vector<float>& line_l, const std::vector<float>& line_r, double pos, float& out_l,
                float& out_r) noexcept {
    const LineSpot s = line_spot(line_l.size(), pos);
    const float a = line_l[s.a], b = line_l[s.b];
    const float c = line_r[s.a], d = line_r[s.b];
    out_l = a + (b - a) * s.f;
    out_r = c + (d - c) * s.f;
}

float low(float& state, float coef, float x) noexcept {
    state += (x - state) * coef;
    return state;
}

float high(float& state, float coef, float x) noexcept {
    state += (x - state) * coef;
    return x - state;
}

bool is_zero(float x) noexcept { return x == 0.0f; }


bool silent(const FxBuffer& x) noexcept {
    bool all = true;
    for (float v : x) all &= is_zero(v);
    return all;
}

bool silent(const StereoBus& b) noexcept { return silent(b.l) && silent(b.r); }

// Counts a block into an effect's quiet count: whole blocks without a value
// other than zero written into its lines.
void count_quiet(std::uint64_t& quiet, bool wrote_sound) noexcept {
    quiet = wrote_sound ? 0 : std::min<std::uint64_t>(quiet + FX_BLOCK_FRAMES, FxState::QUIET_SINCE_EVER);
}

// A line position `frames` on, wrapped; within a line the one subtraction
// gives the remainder.
std::uint64_t advance(std::uint64_t index, std::size_t frames, std::size_t n) noexcept {
    const std::uint64_t to = index + frames;
    return to < n ? to : (to - n < n ? to - n : to % n);
}

// The engine's tanh of a block in place, eight frames at a time, in 256-bit
// registers where the processor has them.
static_assert(FX_BLOCK_FRAMES % 8 == 0);
QUILL_WIDE_LOOPS void tanh_block(FxBuffer& x) noexcept {
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; i += 8) store8(x.data() + i, tanh8(load8(x.data() + i)));
}

// The delay time's glide over a block. An update that leaves the time as it
// was leaves it so for the rest of the block (same time, same target).
void glide_delay_time(float& time, float target) noexcept {
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float before = time;
        if (time < 1.0f) time = target;
        else time += (target - time) * SMOOTHING;
        if (std::bit_cast<std::uint32_t>(time) == std::bit_cast<std::uint32_t>(before)) return;
    }
}

// One comb through the block, adding its output to `sum`.
bool run_comb(Comb& c, const FxBuffer& x, float feedback, float damp, float keep, FxBuffer& sum) noexcept {
    float* buf = c.buffer.data();
    const std::size_t n = c.buffer.size();
    std::size_t index = c.index;
    float store = c.filter_store;
    bool sound = false;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float out = buf[index];
        store = store * damp + out * keep;
        const float w = store * feedback + x[i] * COMB_INPUT;
        buf[index] = w;
        sound |= !is_zero(w);
        if (++index >= n) index = 0;
        sum[i] += out;
    }
    c.index = index;
    c.filter_store = store;
    return sound;
}

// The lanes of K combs side by side (four or eight).
template <std::size_t K>
struct CombLanes;
template <>
struct CombLanes<4> {
    using V = Lanes;
    using M = Ints4;
    static V load(const float* p) noexcept { return load4(p); }
    static void store(float* p, V v) noexcept { store4(p, v); }
    static void transpose(std::array<V, 4>& r) noexcept { transpose4(r[0], r[1], r[2], r[3]); }
};
template <>
struct CombLanes<8> {
    using V = Lanes8;
    using M = Ints8;
    static V load(const float* p) noexcept { return load8(p); }
    static void store(float* p, V v) noexcept { store8(p, v); }
    static void transpose(std::array<V, 8>& r) noexcept { transpose8(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]); }
};

// K combs through a block in which no comb's position wraps, one to a lane:
// each frame reads a slot no earlier frame of the block wrote, so the reads
// come first, K frames of a comb at a time, and the writes after. Each comb
// does run_comb's arithmetic; each frame's sum adds them in their order.
template <std::size_t K>
bool run_combs_straight(Comb* c, const FxBuffer& x, float feedback, float damp, float keep,
                        FxBuffer& sum) noexcept {
    using L = CombLanes<K>;
    using V = typename L::V;
    constexpr std::size_t N = FX_BLOCK_FRAMES;
    static_assert(N % K == 0);
    std::array<float*, K> buf;
    V store;
    for (std::size_t k = 0; k < K; ++k) {
        buf[k] = c[k].buffer.data() + c[k].index;
        store[k] = c[k].filter_store;
    }
    std::array<V, N> out, w;  // by frame, a comb to a lane
    for (std::size_t j = 0; j < N; j += K) {
        std::array<V, K> rows;
        V total = L::load(sum.data() + j);
        for (std::size_t k = 0; k < K; ++k) {
            rows[k] = L::load(buf[k] + j);
            total = total + rows[k];
        }
        L::store(sum.data() + j, total);
        L::transpose(rows);
        for (std::size_t k = 0; k < K; ++k) out[j + k] = rows[k];
    }
    const V d = V{} + damp, kp = V{} + keep, fb = V{} + feedback;
    typename L::M sound{};
    for (std::size_t i = 0; i < N; ++i) {
        store = store * d + out[i] * kp;
        w[i] = store * fb + (V{} + x[i] * COMB_INPUT);
        sound |= w[i] != V{};
    }
    for (std::size_t j = 0; j < N; j += K) {
        std::array<V, K> rows;
        for (std::size_t k = 0; k < K; ++k) rows[k] = w[j + k];
        L::transpose(rows);
        for (std::size_t k = 0; k < K; ++k) L::store(buf[k] + j, rows[k]);
    }
    bool any = false;
    for (std::size_t k = 0; k < K; ++k) {
        const std::size_t to = c[k].index + N;
        c[k].index = to >= c[k].buffer.size() ? 0 : to;
        c[k].filter_store = store[k];
        any |= sound[k] != 0;
    }
    return any;
}

// Four combs through the block side by side, one to a lane: each does
// run_comb's arithmetic, and each frame's sum adds them in their order.
bool run_four_combs(Comb* c, const FxBuffer& x, float feedback, float damp, float keep, FxBuffer& sum) noexcept {
    bool straight = true;
    for (std::size_t k = 0; k < 4; ++k) straight &= c[k].index + FX_BLOCK_FRAMES <= c[k].buffer.size();
    if (straight) return run_combs_straight<4>(c, x, feedback, damp, keep, sum);
    std::array<float*, 4> buf;
    std::array<std::size_t, 4> n, index;
    Lanes store;
    for (std::size_t k = 0; k < 4; ++k) {
        buf[k] = c[k].buffer.data();
        n[k] = c[k].buffer.size();
        index[k] = c[k].index;
        store[k] = c[k].filter_store;
    }
    const Lanes d = splat(damp), kp = splat(keep), fb = splat(feedback);
    Ints4 sound{};
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const Lanes out{buf[0][index[0]], buf[1][index[1]], buf[2][index[2]], buf[3][index[3]]};
        store = store * d + out * kp;
        const Lanes w = store * fb + splat(x[i] * COMB_INPUT);
        sound |= w != splat(0.0f);
        for (std::size_t k = 0; k < 4; ++k) {
            buf[k][index[k]] = w[k];
            if (++index[k] >= n[k]) index[k] = 0;
        }
        sum[i] = (((sum[i] + out[0]) + out[1]) + out[2]) + out[3];
    }
    for (std::size_t k = 0; k < 4; ++k) {
        c[k].index = index[k];
        c[k].filter_store = store[k];
    }
    return (sound[0] | sound[1] | sound[2] | sound[3]) != 0;
}

// The reverb's combs over a block (the combs are independent; each frame's
// sum still adds them in order). Returns whether a value other than zero was
// written. Built twice, as the effects' blocks below.
QUILL_WIDE_LOOPS [[gnu::flatten]] bool run_combs(std::vector<Comb>& combs, const FxBuffer& x, float feedback, float damp,
               FxBuffer& sum) noexcept {
    const float keep = 1.0f - damp;
    sum.fill(0.0f);
    bool sound = false;
    std::size_t k = 0;
    for (; k + 8 <= combs.size(); k += 8) {
        bool straight = true;
        for (std::size_t i = k; i < k + 8; ++i) straight &= combs[i].index + FX_BLOCK_FRAMES <= combs[i].buffer.size();
        if (!straight) break;
        sound |= run_combs_straight<8>(combs.data() + k, x, feedback, damp, keep, sum);
    }
    for (; k + 4 <= combs.size(); k += 4) sound |= run_four_combs(combs.data() + k, x, feedback, damp, keep, sum);
    for (; k < combs.size(); ++k) sound |= run_comb(combs[k], x, feedback, damp, keep, sum);
    return sound;
}

// One all-pass over a block in which its position does not wrap: each frame
// reads a slot that no other frame of the block writes, so eight frames go
// at a time, each with the frame-by-frame arithmetic. In 256-bit registers
// where the processor has them.
QUILL_WIDE_LOOPS bool run_allpass_straight(float* buf, FxBuffer& x) noexcept {
    const Lanes8 feedback = Lanes8{} + ALLPASS_FEEDBACK;
    Ints8 sound{};
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; i += 8) {
        const Lanes8 b = load8(buf + i), in = load8(x.data() + i);
        const Lanes8 w = b * feedback + in;
        store8(buf + i, w);
        sound |= w != Lanes8{};
        store8(x.data() + i, b - in);
    }
    bool any = false;
    for (std::size_t k = 0; k < 8; ++k) any |= sound[k] != 0;
    return any;
}

// The all-passes in series over a block, in place.
bool run_allpasses(std::vector<Allpass>& allpasses, FxBuffer& x) noexcept {
    bool sound = false;
    for (Allpass& a : allpasses) {
        float* buf = a.buffer.data();
        const std::size_t n = a.buffer.size();
        std::size_t index = a.index;
        if (index + FX_BLOCK_FRAMES <= n) {
            sound |= run_allpass_straight(buf + index, x);
            index += FX_BLOCK_FRAMES;
            a.index = index == n ? 0 : index;
            continue;
        }
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            const float b = buf[index];
            const float w = b * ALLPASS_FEEDBACK + x[i];
            buf[index] = w;
            sound |= !is_zero(w);
            if (++index >= n) index = 0;
            x[i] = b - x[i];
        }
        a.index = index;
    }
    return sound;
}

// The effects' blocks, built twice (QUILL_WIDE_LOOPS): the wide build takes
// the shorter instructions of the processor where it has them, for the same
// operations on the same values; the library functions they call are the
// same either way.
QUILL_WIDE_LOOPS [[gnu::flatten]] void chorus_block(FxState& s, const FxValues& v, const StereoBus& send, StereoBus& out) noexcept {
    const float rate = s.rate;
    const float phase_step = s.chorus_step_memo.get(
        fx(v, fxid::SPD), [rate](float spd) { return 0.005f * std::pow(200.0f, spd / 127.0f) / rate; });
    const std::size_t n = s.chorus_line_l.size();
    if (s.chorus_quiet >= n && is_zero(s.chorus_hp) && silent(send)) {
        // Zeros in, zeros in the lines: only the write position and the
        // LFO move on.
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) s.chorus_phase = wrap01(s.chorus_phase + phase_step);
        s.chorus_write = advance(s.chorus_write, FX_BLOCK_FRAMES, n);
        count_quiet(s.chorus_quiet, false);
        out = StereoBus{};
        return;
    }
    s.chorus_hp_coef = s.chorus_hp_memo.get(fx(v, fxid::CHO_HPF), [rate](float hpf) {
        return one_pole_coef(std::min(10.0f * std::pow(1000.0f, hpf / 127.0f), 0.49f * rate), rate);
    });
    const float depth = fx(v, fxid::DPTH) / 127.0f * 0.004f * s.rate;
    const float base = 0.008f * s.rate;
    const float width = fx(v, fxid::WDTH) / 127.0f;
    bool sound = false;
    // The state in locals over the block, written back after.
    float hp = s.chorus_hp, phase = s.chorus_phase;
    const float hp_coef = s.chorus_hp_coef;
    std::uint64_t write = s.chorus_write % n;
    // The LFO's delays first, in a loop of their own: the frame loop then
    // calls nothing and keeps its values in registers.
    std::array<float, FX_BLOCK_FRAMES> delay_l, delay_r;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        delay_l[i] = base + (std::sin(2.0f * PI * phase) + 1.0f) * depth;
        delay_r[i] = base + (std::sin(2.0f * PI * (phase + 0.25f)) + 1.0f) * depth;
        phase = wrap01(phase + phase_step);
    }
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float x = high(hp, hp_coef, (send.l[i] + send.r[i]) / 2.0f);
        s.chorus_line_l[write] = x;
        s.chorus_line_r[write] = x;
        sound |= !is_zero(x);
        const float d_l = delay_l[i], d_r = delay_r[i];
        const double at = double(write) + double(n);
        const float tap_l = read_line(s.chorus_line_l, at - double(d_l));
        const float tap_r = read_line(s.chorus_line_r, at - double(d_r));
        const float m = (tap_l + tap_r) / 2.0f;
        out.l[i] = m + (tap_l - m) * width;
        out.r[i] = m + (tap_r - m) * width;
        write = write + 1 == n ? 0 : write + 1;
    }
    s.chorus_hp = hp, s.chorus_phase = phase, s.chorus_write = write;
    count_quiet(s.chorus_quiet, sound);
}

QUILL_WIDE_LOOPS [[gnu::flatten]] void delay_block(FxState& s, const FxValues& v, float tempo, const StereoBus& send,
               const StereoBus& chorus, float chorus_gain, StereoBus& out) noexcept {
    const std::size_t n = s.delay_line_l.size();
    const auto target = float(delay_target_frames(fx(v, fxid::TIME), tempo, s.rate, n));
    if (s.delay_quiet >= n && is_zero(s.delay_hp_l) && is_zero(s.delay_hp_r) && is_zero(s.delay_lp_l) &&
        is_zero(s.delay_lp_r) && silent(send) && (silent(chorus) || is_zero(chorus_gain))) {
        // Zeros in, zeros in the lines: the delay time glides on and the
        // write position moves.
        glide_delay_time(s.delay_time, target);
        s.delay_write = advance(s.delay_write, FX_BLOCK_FRAMES, n);
        count_quiet(s.delay_quiet, false);
        out = StereoBus{};
        return;
    }
    const float rate = s.rate;
    s.delay_hp_coef_l = s.delay_hp_coef_r = s.delay_hp_memo.get(
        fx(v, fxid::DEL_HPF), [rate](float hpf) { return one_pole_coef(high_pass_hz(hpf, rate), rate); });
    s.delay_lp_coef_l = s.delay_lp_coef_r = s.delay_lp_memo.get(
        fx(v, fxid::DEL_LPF), [rate](float lpf) { return one_pole_coef(low_pass_hz(lpf, rate), rate); });
    const float fb = fx(v, fxid::FDBK) / 127.0f * 1.1f;
    const bool ping_pong = v[fxid::X] >= 1;
    const float wid = fx(v, fxid::WID) / 64.0f;
    const auto theta = [](float w) { return (w + 1.0f) * PI / 4.0f; };
    const float pan_l = s.delay_pan_l_memo.get(wid, [&](float w) { return std::cos(theta(w)) * PAN_CENTRE_GAIN; });
    const float pan_r = s.delay_pan_r_memo.get(wid, [&](float w) { return std::sin(theta(w)) * PAN_CENTRE_GAIN; });
    const float spread = std::fabs(wid);
    bool sound = false;
    // The state in locals over the block (stores to the lines cannot then
    // alias it), written back after.
    float time = s.delay_time, hp_l = s.delay_hp_l, hp_r = s.delay_hp_r, lp_l = s.delay_lp_l, lp_r = s.delay_lp_r;
    const float hp_coef_l = s.delay_hp_coef_l, hp_coef_r = s.delay_hp_coef_r;
    const float lp_coef_l = s.delay_lp_coef_l, lp_coef_r = s.delay_lp_coef_r;
    std::uint64_t write = s.delay_write % n;
    float* const line_l = s.delay_line_l.data();
    float* const line_r = s.delay_line_r.data();
    // The delay times of the block's frames. When every one lies more than a
    // block back, no frame reads what the block writes: the reads and the
    // filters run first, the tanh of the whole block at once, the writes
    // last; every value is the frame-by-frame loop's.
    std::array<float, FX_BLOCK_FRAMES> times;
    bool far = true;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        if (time < 1.0f) time = target;
        else time += (target - time) * SMOOTHING;
        times[i] = time;
        far &= time >= float(FX_BLOCK_FRAMES + 1);
    }
    // Frame i's taps at `at` through the filters, and its output; returns
    // the arguments of the tanh written to the left and the right line.
    const auto tap = [&](std::size_t i, double at) {
        float t_l, t_r;
        read_lines(s.delay_line_l, s.delay_line_r, at, t_l, t_r);
        const float f_l = low(lp_l, lp_coef_l, high(hp_l, hp_coef_l, t_l));
        const float f_r = low(lp_r, lp_coef_r, high(hp_r, hp_coef_r, t_r));
        const float in = ((send.l[i] + send.r[i]) + chorus_gain * (chorus.l[i] + chorus.r[i])) / 2.0f;
        if (ping_pong) {
            const float m = (t_l + t_r) / 2.0f;
            out.l[i] = m + (t_l - m) * spread;
            out.r[i] = m + (t_r - m) * spread;
            return std::pair{in + f_r * fb, f_l * fb};
        }
        out.l[i] = t_l * pan_l;
        out.r[i] = t_l * pan_r;
        return std::pair{in + f_l * fb, in + f_l * fb};
    };
    FxBuffer w_l, w_r;  // the values written
    if (far) {
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            // write < n and a line is longer than a block: one subtraction
            // wraps the position.
            const std::uint64_t at = write + i < n ? write + i : write + i - n;
            std::tie(w_l[i], w_r[i]) = tap(i, double(at) + double(n) - double(times[i]));
        }
        tanh_block(w_l);
        if (ping_pong) tanh_block(w_r);
        else w_r = w_l;
    }
    if (far && write + FX_BLOCK_FRAMES <= n) {
        // The block's writes lie side by side.
        std::copy(w_l.begin(), w_l.end(), line_l + write);
        std::copy(w_r.begin(), w_r.end(), line_r + write);
        Ints4 nonzero{};
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; i += 4)
            nonzero |= (load4(w_l.data() + i) != splat(0.0f)) | (load4(w_r.data() + i) != splat(0.0f));
        sound = (nonzero[0] | nonzero[1] | nonzero[2] | nonzero[3]) != 0;
        write += FX_BLOCK_FRAMES;
        if (write == n) write = 0;
    } else {
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            if (!far) {
                const auto [a_l, a_r] = tap(i, double(write) + double(n) - double(times[i]));
                w_l[i] = tanh1(a_l);
                w_r[i] = ping_pong ? tanh1(a_r) : w_l[i];
            }
            line_l[write] = w_l[i];
            line_r[write] = w_r[i];
            sound |= !is_zero(w_l[i]) || !is_zero(w_r[i]);
            write = write + 1 == n ? 0 : write + 1;
        }
    }
    s.delay_time = time, s.delay_hp_l = hp_l, s.delay_hp_r = hp_r, s.delay_lp_l = lp_l, s.delay_lp_r = lp_r;
    s.delay_write = write;
    count_quiet(s.delay_quiet, sound);
}

QUILL_WIDE_LOOPS void reverb_block(FxState& s, const FxValues& v, const StereoBus& send, const StereoBus& delay,
                float delay_gain, const StereoBus& chorus, float chorus_gain,
                StereoBus& out) noexcept {
    const std::size_t n = s.predelay_line.size();
    const auto combs_silent = [](const std::vector<Comb>& combs) {
        bool all = true;
        for (const Comb& c : combs) all &= is_zero(c.filter_store);
        return all;
    };
    if (s.predelay_quiet >= n && s.tank_quiet >= s.tank_frames && is_zero(s.reverb_hp) && is_zero(s.reverb_lp) &&
        combs_silent(s.combs_l) && combs_silent(s.combs_r) && silent(send) &&
        (silent(delay) || is_zero(delay_gain)) && (silent(chorus) || is_zero(chorus_gain))) {
        // Zeros in, zeros in every line: only the positions move.
        s.predelay_write = advance(s.predelay_write, FX_BLOCK_FRAMES, n);
        for (auto* combs : {&s.combs_l, &s.combs_r})
            for (Comb& c : *combs) c.index = advance(c.index, FX_BLOCK_FRAMES, c.buffer.size());
        for (auto* allpasses : {&s.allpasses_l, &s.allpasses_r})
            for (Allpass& a : *allpasses) a.index = advance(a.index, FX_BLOCK_FRAMES, a.buffer.size());
        count_quiet(s.predelay_quiet, false);
        count_quiet(s.tank_quiet, false);
        out = StereoBus{};
        return;
    }
    const float rate = s.rate;
    s.reverb_hp_coef = s.reverb_hp_memo.get(
        fx(v, fxid::REV_HPF), [rate](float hpf) { return one_pole_coef(high_pass_hz(hpf, rate), rate); });
    s.reverb_lp_coef = s.reverb_lp_memo.get(
        fx(v, fxid::REV_LPF), [rate](float lpf) { return one_pole_coef(low_pass_hz(lpf, rate), rate); });
    // Whole frames: a fractional pre-delay is truncated.
    const auto pre = sat_cast<std::uint64_t>(
        std::min(fx(v, fxid::PRE) / 127.0f * 0.3f * s.rate, float(n - 1)));
    const float feedback = 0.7f + 0.28f * fx(v, fxid::DEC) / 127.0f;
    const float damp = clamp_nan(0.3f + 0.6f * (1.0f - fx(v, fxid::FREQ) / 127.0f), 0.0f, 0.95f) *
                       (1.0f - fx(v, fxid::GAIN) / 127.0f);
    FxBuffer y;
    bool entered = false;
    // The state in locals over the block, written back after; positions
    // wrap by a comparison (they stay below n, the read is below 2n).
    float* const line = s.predelay_line.data();
    std::uint64_t write = s.predelay_write % n;
    float hp = s.reverb_hp, lp = s.reverb_lp;
    const float hp_coef = s.reverb_hp_coef, lp_coef = s.reverb_lp_coef;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float x = (send.l[i] + send.r[i]) / 2.0f +
                        (delay.l[i] + delay.r[i]) / 2.0f * delay_gain +
                        (chorus.l[i] + chorus.r[i]) / 2.0f * chorus_gain;
        line[write] = x;
        entered |= !is_zero(x);
        const std::uint64_t at = write + n - pre;
        const float old = line[at >= n ? at - n : at];
        write = write + 1 == n ? 0 : write + 1;
        y[i] = low(lp, lp_coef, high(hp, hp_coef, old));
    }
    s.predelay_write = write, s.reverb_hp = hp, s.reverb_lp = lp;
    count_quiet(s.predelay_quiet, entered);
    bool sound = run_combs(s.combs_l, y, feedback, damp, out.l);
    sound |= run_combs(s.combs_r, y, feedback, damp, out.r);
    sound |= run_allpasses(s.allpasses_l, out.l);
    sound |= run_allpasses(s.allpasses_r, out.r);
    count_quiet(s.tank_quiet, sound);
}

}  // namespace

double delay_target_frames(float time, float tempo, float rate, std::size_t line_frames) noexcept {
    const double t = double(std::max(time, 1.0f)) * 60.0 / double(std::max(tempo, 1.0f)) *
                     (1.0 / 32.0) * double(rate);
    return std::min(t, double(line_frames) - 2.0);
}

void run_chorus(FxState& s, const FxValues& v, const StereoBus& send, StereoBus& out) noexcept {
    chorus_block(s, v, send, out);
}

void run_delay(FxState& s, const FxValues& v, float tempo, const StereoBus& send,
               const StereoBus& chorus, float chorus_gain, StereoBus& out) noexcept {
    delay_block(s, v, tempo, send, chorus, chorus_gain, out);
}

void run_reverb(FxState& s, const FxValues& v, const StereoBus& send, const StereoBus& delay,
                float delay_gain, const StereoBus& chorus, float chorus_gain,
                StereoBus& out) noexcept {
    reverb_block(s, v, send, delay, delay_gain, chorus, chorus_gain, out);
}

void run_send_effects(FxState& s, const FxValues& v, float tempo, MixRouting routing,
                      const SendBuses& sends, EffectOutputs& o, StereoBus& returns) noexcept {
    const float chorus_vol = fx_level(v[fxid::CHO_VOL]);
    const float delay_vol = fx_level(v[fxid::DEL_VOL]);
    const float reverb_vol = fx_level(v[fxid::REV_VOL]);
    const bool chorus_on = routing.fx_oth(FX_CHORUS_TO_OTHERS);
    const float chorus_to_delay = chorus_on ? chorus_vol * fx(v, fxid::CHO_DEL) / 127.0f : 0.0f;
    const float chorus_to_reverb = chorus_on ? chorus_vol * fx(v, fxid::CHO_REV) / 127.0f : 0.0f;
    const float delay_to_reverb =
        routing.fx_oth(FX_DELAY_TO_REVERB) ? delay_vol * fx(v, fxid::DEL_REV) / 127.0f : 0.0f;

    run_chorus(s, v, sends.chorus, o.chorus);
    run_delay(s, v, tempo, sends.delay, o.chorus, chorus_to_delay, o.delay);
    run_reverb(s, v, sends.reverb, o.delay, delay_to_reverb, o.chorus, chorus_to_reverb, o.reverb);

    const float c = routing.main_oth(MAIN_CHORUS_RETURN) ? chorus_vol : 0.0f;
    const float d = routing.main_oth(MAIN_DELAY_RETURN) ? delay_vol : 0.0f;
    const float r = routing.main_oth(MAIN_REVERB_RETURN) ? reverb_vol : 0.0f;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        returns.l[i] += o.chorus.l[i] * c + o.delay.l[i] * d + o.reverb.l[i] * r;
        returns.r[i] += o.chorus.r[i] * c + o.delay.r[i] * d + o.reverb.r[i] * r;
    }
}

}  // namespace quill
