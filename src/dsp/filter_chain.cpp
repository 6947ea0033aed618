// A track's filter machine and base-width filter in one pass over the block,
// the left channel in lane 0 and the right in lane 1. Each stage keeps its
// own state and does, lane by lane, exactly the arithmetic of
// FilterState::process() and SvfStage::process(); running the stages frame
// by frame in one loop lets their recurrences overlap.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dsp/deferred_svf.hpp"
#include "dsp/filter_state.hpp"
#include "dsp/lanes.hpp"

namespace quill {

namespace {

// Eight lanes are two four-lane halves to the compiler: two groups of
// recurrences that overlap. They never leave this file's inlined loops.
#pragma GCC diagnostic ignored "-Wpsabi"

// Up to W channels of one kind, lane by lane: a track's left and right in
// lanes 0 and 1, a second track's in lanes 2 and 3, and so on. Lanes without
// a track (null when made) repeat lanes 0 and 1 so that every lane reads
// without a test; they run on zeros or on copies, and are not kept.
template <class T, std::size_t W = 4>
struct Chans {
    std::array<T*, W> c;
    std::size_t used = 0;  // the lanes with a channel
    std::uint32_t keep = 0;  // by bit, the lanes written back

    explicit Chans(const std::array<T*, W>& from) noexcept : c(from) {
        while (used < W && c[used]) ++used;
        for (std::size_t i = used; i < W; ++i) c[i] = c[i % 2];
        keep = (1u << used) - 1;
    }

    // The same channels, writing back only the lanes of `lanes`.
    Chans only(std::uint32_t lanes) const noexcept {
        Chans o = *this;
        o.keep &= lanes;
        return o;
    }
    bool kept(std::size_t i) const noexcept { return (keep >> i) & 1; }

    LanesOf<W> get(float T::*m) const noexcept {
        LanesOf<W> v;
        for (std::size_t i = 0; i < W; ++i) v[i] = c[i]->*m;
        return v;
    }
    IntsOf<LanesOf<W>> get(bool T::*m) const noexcept {
        IntsOf<LanesOf<W>> v;
        for (std::size_t i = 0; i < W; ++i) v[i] = c[i]->*m ? -1 : 0;
        return v;
    }
    void put(float T::*m, LanesOf<W> v) const noexcept {
        for (std::size_t i = 0; i < W; ++i)
            if (kept(i)) c[i]->*m = v[i];
    }
};

// A state-variable filter (svf_step) in W lanes; `Bypass`: lanes whose
// bypass is set pass their input (a base-width stage never is).
template <std::size_t W = 4, bool Bypass = true>
struct SvfLanes {
    using V = LanesOf<W>;
    V s1, s2, a1, a2, a3, k, lp, bp, hp;
    IntsOf<V> bypass{};

    V step(V x) noexcept {
        const V d = x - s2;
        const V band = a1 * s1 + a2 * d;
        const V low = s2 + a2 * s1 + a3 * d;
        s1 = splat<V>(2.0f) * band - s1;
        s2 = splat<V>(2.0f) * low - s2;
        const V kb = k * band;
        const V y = (x - kb - low) * hp + kb * bp + low * lp;
        if constexpr (Bypass) return select(bypass, x, y);
        else return y;
    }
};

template <std::size_t W>
using StageLanes = SvfLanes<W, false>;


template <std::size_t W>
StageLanes<W> stage_lanes(const Chans<SvfStage, W>& s) noexcept {
    if constexpr (W == 8) {
        // The first eight of a stage's nine floats lie side by side: eight
        // stages' are eight rows, turned into one vector a field.
        static_assert(std::is_standard_layout_v<SvfStage> && offsetof(SvfStage, ic2) == 4 &&
                      offsetof(SvfStage, a1) == 8 && offsetof(SvfStage, a2) == 12 && offsetof(SvfStage, a3) == 16 &&
                      offsetof(SvfStage, k) == 20 && offsetof(SvfStage, lp) == 24 && offsetof(SvfStage, bp) == 28 &&
                      offsetof(SvfStage, ic1) == 0);
        const auto row = [&s](std::size_t i) {
            Lanes8 v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(s.c[i]), sizeof v);
            return v;
        };
        Lanes8 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3), r4 = row(4), r5 = row(5), r6 = row(6),
               r7 = row(7);
        transpose8(r0, r1, r2, r3, r4, r5, r6, r7);
        return {r0, r1, r2, r3, r4, r5, r6, r7, s.get(&SvfStage::hp)};
    }
    return {s.get(&SvfStage::ic1), s.get(&SvfStage::ic2), s.get(&SvfStage::a1), s.get(&SvfStage::a2),
            s.get(&SvfStage::a3),  s.get(&SvfStage::k),   s.get(&SvfStage::lp), s.get(&SvfStage::bp),
            s.get(&SvfStage::hp)};
}

template <std::size_t W>
void store_stage(const StageLanes<W>& l, const Chans<SvfStage, W>& s) noexcept {
    s.put(&SvfStage::ic1, l.s1);
    s.put(&SvfStage::ic2, l.s2);
}

// A stage that is off: the signal passes and nothing changes.
template <std::size_t W = 4>
struct NoStage {
    LanesOf<W> step(LanesOf<W> x) noexcept { return x; }
    void store(const Chans<FilterState, W>&) const noexcept {}
};

// No machine: a bypassed one whose state DeferredSvf advances.
template <std::size_t W = 4>
struct NoMachine : NoStage<W> {
    static constexpr std::size_t LANES = W;
    explicit NoMachine(const Chans<FilterState, W>&) noexcept {}
};

// The blocks a lane group reads and writes, by lane.
template <std::size_t W = 4>
struct Buffers {
    std::array<float*, W> b;  // null for lanes without a track (four lanes)
};



}  // namespace

namespace {

constexpr std::uint64_t COMB_N = COMB_LINE_FRAMES;

// The four write positions from `write` on, round the line.
std::array<std::uint64_t, 4> comb_writes(std::uint64_t write) noexcept {
    return {write, (write + 1) % COMB_N, (write + 2) % COMB_N, (write + 3) % COMB_N};
}

// A comb's interpolated reads for the four frames from `write` on, before
// the damping: CombRun::step's, frame by frame.
Lanes comb_taps(const float* line, std::uint64_t write, float delay) noexcept {
    // The four writes and reads lie side by side unless they meet the end of
    // the line.
    // The positions lie below 8192: their conversions are exact, as from
    // 64 bits.
    static_assert(COMB_N <= (1u << 24));
    const Ints4 w = (Ints4{0, 1, 2, 3} + std::int32_t(write)) & std::int32_t(COMB_N - 1);
    const Lanes p = __builtin_convertvector(w, Lanes) + splat(float(COMB_N)) - splat(delay);
    // p lies in 2 .. 16383: truncation is sat_cast's.
    const Ints4 i = __builtin_convertvector(p, Ints4);
    const Lanes frac = p - __builtin_convertvector(i, Lanes);
    const auto i0 = std::uint64_t(i[0]) % COMB_N;
    Lanes a, b;
    if (i[1] == i[0] + 1 && i[2] == i[0] + 2 && i[3] == i[0] + 3 && i0 + 4 < COMB_N) {
        a = load4(line + i0);
        b = load4(line + i0 + 1);
    } else {
        for (std::size_t k = 0; k < 4; ++k) {
            const auto at = std::uint64_t(i[k]);
            a[k] = line[at % COMB_N];
            b[k] = line[(at + 1) % COMB_N];
        }
    }
    return a + (b - a) * frac;
}

// Four frames of a comb's output from the damped reads `d`: into its line
// and over `x`. Returns the write position after them.
std::uint64_t comb_out(float* line, std::uint64_t write, float feedback, float* x, Lanes d) noexcept {
    const Lanes v = load4(x) + d * splat(feedback);
    // std::clamp, lane by lane (a NaN passes).
    const Lanes lo = splat(-8.0f), hi = splat(8.0f);
    const Lanes y = select(v < lo, lo, select(hi < v, hi, v));
    if (write + 4 <= COMB_N) {
        store4(line + write, y);
    } else {
        const std::array<std::uint64_t, 4> w = comb_writes(write);
        for (std::size_t k = 0; k < 4; ++k) line[w[k]] = y[k];
    }
    store4(x, y);
    return (write + 4) % COMB_N;
}

}  // namespace

// With a delay of five frames or more, each of four frames reads slots
// written before the first of them (the read lies at least five frames back,
// or two ahead of the write counting round the line): the four frames' reads,
// interpolations and writes are then the frame-by-frame ones, side by side.
// Only the damping's recurrence stays in order.
void FilterState::CombRun::run(float* x, std::size_t frames) noexcept {
    std::size_t n = 0;
    if (delay >= 5.0f) {
        for (; n + 4 <= frames; n += 4) {
            Lanes d = comb_taps(line, write, delay);
            if (damp_on) {
                for (std::size_t k = 0; k < 4; ++k) {
                    damp += (d[k] - damp) * damp_coef;
                    d[k] = damp;
                }
            }
            write = comb_out(line, write, feedback, x + n, d);
        }
    }
    for (; n < frames; ++n) x[n] = step(x[n]);
}

// Combs whose delays all lie in 2 .. 5 frames (up to eight), frame by
// frame, a channel to a lane: each frame reads what one of the last few
// frames wrote, so the frames stay in order while the channels' recurrences
// run side by side. Each lane does CombRun::step's arithmetic (the read
// position lies in 8187 .. 16382, where truncation is sat_cast's).
void FilterState::CombRun::run_short(CombRun* const* runs, float* const* x, std::size_t count,
                                     std::size_t frames) noexcept {
    constexpr std::size_t G = 2;  // vectors of four channels
    constexpr std::int32_t N = std::int32_t(COMB_N);
    static_assert((N & (N - 1)) == 0, "the line wraps by a mask");
    // Lanes without a channel read and write a short line of their own.
    std::array<float, 8> spare{};
    std::array<float*, 4 * G> line;
    std::array<Ints4, G> write{}, wrap{};
    std::array<Lanes, G> delay{}, feedback{}, damp{}, coef{};
    std::array<Ints4, G> on{};
    for (std::size_t c = 0; c < 4 * G; ++c) {
        const std::size_t g = c / 4, k = c % 4;
        if (c < count) {
            const CombRun& r = *runs[c];
            line[c] = r.line;
            write[g][k] = std::int32_t(r.write), wrap[g][k] = N - 1;
            delay[g][k] = r.delay, feedback[g][k] = r.feedback, damp[g][k] = r.damp, coef[g][k] = r.damp_coef;
            on[g][k] = r.damp_on ? -1 : 0;
        } else {
            line[c] = spare.data();
            wrap[g][k] = 7;
            delay[g][k] = 2.5f;
        }
    }
    const std::size_t groups = (count + 3) / 4;
    const Lanes lo = splat(-8.0f), hi = splat(8.0f), line_frames = splat(float(N));
    for (std::size_t n = 0; n < frames; ++n) {
        for (std::size_t g = 0; g < groups; ++g) {
            const Lanes p = __builtin_convertvector(write[g], Lanes) + line_frames - delay[g];
            const Ints4 i = __builtin_convertvector(p, Ints4);
            const Lanes frac = p - __builtin_convertvector(i, Lanes);
            const Ints4 ia = i & wrap[g], ib = (i + 1) & wrap[g];
            float* const* l = line.data() + 4 * g;
            const Lanes a{l[0][ia[0]], l[1][ia[1]], l[2][ia[2]], l[3][ia[3]]};
            const Lanes b{l[0][ib[0]], l[1][ib[1]], l[2][ib[2]], l[3][ib[3]]};
            Lanes d = a + (b - a) * frac;
            const Lanes next = damp[g] + (d - damp[g]) * coef[g];
            damp[g] = select(on[g], next, damp[g]);
            d = select(on[g], next, d);
            Lanes in{};
            for (std::size_t k = 0; k < 4; ++k)
                if (4 * g + k < count) in[k] = x[4 * g + k][n];
            const Lanes v = in + d * feedback[g];
            const Lanes y = select(v < lo, lo, select(hi < v, hi, v));
            for (std::size_t k = 0; k < 4; ++k) {
                l[k][write[g][k]] = y[k];
                if (4 * g + k < count) x[4 * g + k][n] = y[k];
            }
            write[g] = (write[g] + 1) & wrap[g];
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        runs[c]->write = std::uint64_t(write[c / 4][c % 4]);
        runs[c]->damp = damp[c / 4][c % 4];
    }
}

// Combs whose delays are all five frames or more (up to four), four frames
// at a time (run()), their damping recurrences in the lanes of one vector.
void FilterState::CombRun::run_long(CombRun* const* runs, float* const* x, std::size_t count,
                                    std::size_t frames) noexcept {
    Lanes damp{}, coef{};
    Ints4 on{};
    for (std::size_t k = 0; k < count; ++k) damp[k] = runs[k]->damp, coef[k] = runs[k]->damp_coef, on[k] = runs[k]->damp_on ? -1 : 0;
    const bool damped = (on[0] | on[1] | on[2] | on[3]) != 0;
    const std::size_t whole = frames - frames % 4;
    std::size_t n = 0;
    for (; n < whole; n += 4) {
        std::array<Lanes, 4> d{};  // by channel, four frames each
        for (std::size_t k = 0; k < count; ++k) d[k] = comb_taps(runs[k]->line, runs[k]->write, runs[k]->delay);
        if (damped) {
            transpose4(d[0], d[1], d[2], d[3]);  // by frame, a channel to a lane
            for (Lanes& frame : d) {
                const Lanes next = damp + (frame - damp) * coef;
                damp = select(on, next, damp);
                frame = select(on, next, frame);
            }
            transpose4(d[0], d[1], d[2], d[3]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            CombRun& r = *runs[k];
            r.write = comb_out(r.line, r.write, r.feedback, x[k] + n, d[k]);
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        CombRun& r = *runs[k];
        r.damp = damp[k];
        for (std::size_t i = n; i < frames; ++i) x[k][i] = r.step(x[k][i]);
    }
}

// As run() for each of up to eight channels, the channels side by side:
// those with a delay of five frames or more in run_long, four to a call,
// those with a shorter one in run_short. Each channel does its own
// arithmetic in its own order.
void FilterState::CombRun::run_all(CombRun* runs, float* const* x, std::size_t count, std::size_t frames) noexcept {
    std::array<CombRun*, 8> long_runs{}, short_runs{};
    std::array<float*, 8> long_x{}, short_x{};
    std::size_t longs = 0, shorts = 0;
    for (std::size_t c = 0; c < count; ++c) {
        if (runs[c].delay >= 5.0f) {
            long_runs[longs] = &runs[c], long_x[longs++] = x[c];
        } else if (runs[c].delay >= 2.0f) {
            short_runs[shorts] = &runs[c], short_x[shorts++] = x[c];
        } else {
            runs[c].run(x[c], frames);
        }
    }
    if (shorts == 1) short_runs[0]->run(short_x[0], frames);
    else if (shorts > 1) run_short(short_runs.data(), short_x.data(), shorts, frames);
    for (std::size_t c = 0; c < longs; c += 4)
        run_long(long_runs.data() + c, long_x.data() + c, std::min<std::size_t>(longs - c, 4), frames);
}

// The filter machines in W lanes; the friend of FilterState that reads and
// writes back their state.
struct FilterLanes {
    template <std::size_t W>
    using C = Chans<FilterState, W>;

    template <std::size_t W = 4>
    struct Svf : SvfLanes<W> {
        static constexpr std::size_t LANES = W;
        explicit Svf(const C<W>& f) noexcept
            : SvfLanes<W>{f.get(&FilterState::svf_ic1), f.get(&FilterState::svf_ic2), f.get(&FilterState::svf_a1),
                          f.get(&FilterState::svf_a2),  f.get(&FilterState::svf_a3),  f.get(&FilterState::svf_k),
                          f.get(&FilterState::svf_lp),  f.get(&FilterState::svf_bp),  f.get(&FilterState::svf_hp),
                          f.get(&FilterState::svf_bypass)} {}
        void store(const C<W>& f) const noexcept {
            f.put(&FilterState::svf_ic1, this->s1);
            f.put(&FilterState::svf_ic2, this->s2);
        }
    };

    // A bypassed state-variable machine: the signal passes, the state moves.
    struct SvfBypassed : Svf<4> {
        using Svf::Svf;
        Lanes step(Lanes x) noexcept {
            const Lanes d = x - s2;
            const Lanes band = a1 * s1 + a2 * d;
            const Lanes low = s2 + a2 * s1 + a3 * d;
            s1 = splat(2.0f) * band - s1;
            s2 = splat(2.0f) * low - s2;
            return x;
        }
    };

    // "LOWPASS 4" (process_ladder), with its per-block constants taken out
    // of the frame loop: they are the same values the loop would compute.
    template <std::size_t W = 4>
    struct Ladder {
        static constexpr std::size_t LANES = W;
        using V = LanesOf<W>;
        V s0, s1, s2, s3, g, k, g3h, g2h, gh, h, g4, root, denom;
        IntsOf<V> bypass;

        explicit Ladder(const C<W>& f) noexcept
            : s0(stage(f, 0)),
              s1(stage(f, 1)),
              s2(stage(f, 2)),
              s3(stage(f, 3)),
              g(f.get(&FilterState::ladder_g)),
              k(f.get(&FilterState::ladder_k)),
              bypass(f.get(&FilterState::ladder_bypass)) {
            h = splat<V>(1.0f) - g;
            const V g2 = g * g;
            const V g3 = g2 * g;
            g4 = g2 * g2;
            g3h = g3 * h, g2h = g2 * h, gh = g * h;
            for (std::size_t i = 0; i < W; ++i) root[i] = std::sqrt(1.0f + k[i]);
            denom = splat<V>(1.0f) + k * g4;
        }
        static V stage(const C<W>& f, std::size_t n) noexcept {
            V v;
            for (std::size_t i = 0; i < W; ++i) v[i] = f.c[i]->ladder_s[n];
            return v;
        }
        V step(V x) noexcept {
            const V s = g3h * s0 + g2h * s1 + gh * s2 + h * s3;
            const V in = x * root;
            const V y = (g4 * in + s) / denom;
            V u = in - k * y;
            for (V* state : {&s0, &s1, &s2, &s3}) {
                const V v = (u - *state) * g;
                const V out = *state + v;
                *state = out + v;
                u = out;
            }
            return select(bypass, x, u);
        }
        void store(const C<W>& f) const noexcept {
            for (std::size_t i = 0; i < W; ++i)
                if (f.kept(i)) f.c[i]->ladder_s = {s0[i], s1[i], s2[i], s3[i]};
        }
    };

    template <std::size_t W = 4>
    struct Eq {
        static constexpr std::size_t LANES = W;
        using V = LanesOf<W>;
        V z1, z2, b0, b1, b2, a1, a2;

        explicit Eq(const C<W>& f) noexcept
            : z1(f.get(&FilterState::eq_z1)),
              z2(f.get(&FilterState::eq_z2)),
              b0(f.get(&FilterState::eq_b0)),
              b1(f.get(&FilterState::eq_b1)),
              b2(f.get(&FilterState::eq_b2)),
              a1(f.get(&FilterState::eq_a1)),
              a2(f.get(&FilterState::eq_a2)) {}
        V step(V x) noexcept {
            const V y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
        void store(const C<W>& f) const noexcept {
            f.put(&FilterState::eq_z1, z1);
            f.put(&FilterState::eq_z2, z2);
        }
    };

    // Machine A in eight lanes, with tracks of another kind joined to its
    // group: B, a state-variable machine (Svf), or a comb whose lanes pass
    // here (NoMachine: the comb runs over the block on its own, combs()).
    // Those lanes keep B's values, the others A's; each machine writes back
    // only its own lanes.
    template <class A, class B>
    struct Joined {
        static constexpr std::size_t LANES = 8;
        A a;
        B b;
        Ints8 is_b{};
        std::uint32_t b_lanes = 0;

        static bool of_b(std::uint64_t machine) noexcept {
            if constexpr (std::is_same_v<B, Svf<8>>) return machine == FILTER_MULTI_MODE || machine == FILTER_LEGACY;
            else return machine == FILTER_COMB_MINUS || machine == FILTER_COMB_PLUS;
        }
        explicit Joined(const C<8>& f) noexcept : a(f), b(f) {
            for (std::size_t i = 0; i < 8; ++i) {
                const bool in_b = of_b(f.c[i]->machine);
                is_b[i] = in_b ? -1 : 0;
                if (in_b) b_lanes |= 1u << i;
            }
        }
        Lanes8 step(Lanes8 x) noexcept {
            const Lanes8 from_b = b.step(x);
            const Lanes8 from_a = a.step(x);
            return select(is_b, from_b, from_a);
        }
        void store(const C<8>& f) const noexcept {
            a.store(f.only(~b_lanes));
            b.store(f.only(b_lanes));
        }
    };

    // The combs read and write their own lines: each channel runs over the
    // block on its own, before or after the base-width stages of all lanes
    // (each stage's frames depend only on its own input, so the order of the
    // passes gives the frame-by-frame values).
    // The combs are the channels from `from` on; `M` runs the lanes (the
    // combs' pass, NoMachine, or a group the combs joined).
    template <std::size_t W, std::size_t Tracks = 1, class M = NoMachine<W>>
    static void combs(const C<W>& f, const std::array<BaseWidthFilter*, W / 2>& bw, bool machine_first,
                      const Buffers<W>& io, std::size_t frames, std::size_t from = 0) noexcept {
        if (!machine_first) with_machine<M, Tracks>(f, bw, false, io, frames);
        std::array<FilterState::CombRun, W> runs;
        const std::size_t n = f.used - from;
        for (std::size_t c = 0; c < n; ++c) runs[c] = FilterState::CombRun(*f.c[from + c]);
        FilterState::CombRun::run_all(runs.data(), io.b.data() + from, n, frames);
        for (std::size_t c = 0; c < n; ++c) runs[c].finish();
        if (machine_first) with_machine<M, Tracks>(f, bw, true, io, frames);
    }

    // run() for eight lanes over a whole block: the blocks turned into one
    // vector a frame (eight by eight frames), the frames run, and the
    // vectors turned back into the blocks. Only the loads and stores differ.
    template <bool MachineFirst, class M, class Hp, class Lp>
    static void run_by_frame(M& m, Hp& hp, Lp& lp, const Buffers<8>& io) noexcept {
        constexpr std::size_t N = DeferredSvf::FRAMES;
        static_assert(N % 8 == 0);
        std::array<Lanes8, N> x;
        for (std::size_t j = 0; j < N; j += 8) {
            Lanes8 r0 = load8(io.b[0] + j), r1 = load8(io.b[1] + j), r2 = load8(io.b[2] + j),
                   r3 = load8(io.b[3] + j), r4 = load8(io.b[4] + j), r5 = load8(io.b[5] + j),
                   r6 = load8(io.b[6] + j), r7 = load8(io.b[7] + j);
            transpose8(r0, r1, r2, r3, r4, r5, r6, r7);
            x[j] = r0, x[j + 1] = r1, x[j + 2] = r2, x[j + 3] = r3;
            x[j + 4] = r4, x[j + 5] = r5, x[j + 6] = r6, x[j + 7] = r7;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if constexpr (MachineFirst) {
                x[i] = lp.step(hp.step(m.step(x[i])));
            } else {
                x[i] = m.step(lp.step(hp.step(x[i])));
            }
        }
        for (std::size_t j = 0; j < N; j += 8) {
            Lanes8 r0 = x[j], r1 = x[j + 1], r2 = x[j + 2], r3 = x[j + 3];
            Lanes8 r4 = x[j + 4], r5 = x[j + 5], r6 = x[j + 6], r7 = x[j + 7];
            transpose8(r0, r1, r2, r3, r4, r5, r6, r7);
            store8(io.b[0] + j, r0), store8(io.b[1] + j, r1), store8(io.b[2] + j, r2);
            store8(io.b[3] + j, r3), store8(io.b[4] + j, r4), store8(io.b[5] + j, r5);
            store8(io.b[6] + j, r6), store8(io.b[7] + j, r7);
        }
    }

    // Frame by frame over the first `Used` lanes' blocks (the other lanes run
    // on zeros).
    template <bool MachineFirst, std::size_t Used, class M, class Hp, class Lp>
    static void run(M& m, Hp& hp, Lp& lp, const Buffers<M::LANES>& io, std::size_t frames) noexcept {
        if constexpr (M::LANES == 8) {
            if (frames == DeferredSvf::FRAMES) {
                run_by_frame<MachineFirst>(m, hp, lp, io);
                return;
            }
        }
        std::array<float*, Used> b;
        for (std::size_t k = 0; k < Used; ++k) b[k] = io.b[k];
        for (std::size_t i = 0; i < frames; ++i) {
            LanesOf<M::LANES> x{};
            for (std::size_t k = 0; k < Used; ++k) x[k] = b[k][i];
            if constexpr (MachineFirst) {
                x = lp.step(hp.step(m.step(x)));
            } else {
                x = m.step(lp.step(hp.step(x)));
            }
            for (std::size_t k = 0; k < Used; ++k) b[k][i] = x[k];
        }
    }

    // The machine `M` of the channels `f` with the base-width filters `bw`
    // (each track's left and right stages by lane); every track of the group
    // has the same stages switched on and the same order. Four lanes take
    // one or two tracks; eight lanes read all their blocks.
    template <class M, std::size_t Tracks = 1>
    static void with_machine(const C<M::LANES>& f, const std::array<BaseWidthFilter*, M::LANES / 2>& bw,
                             bool machine_first, const Buffers<M::LANES>& io, std::size_t frames) noexcept {
        constexpr std::size_t W = M::LANES;
        constexpr std::size_t Used = W == 4 ? 2 * Tracks : W;
        M m(f);
        std::array<SvfStage*, W> hp{}, lp{};
        for (std::size_t t = 0; t < W / 2; ++t) {
            if (!bw[t]) continue;
            hp[2 * t] = &bw[t]->base_hp_l, hp[2 * t + 1] = &bw[t]->base_hp_r;
            lp[2 * t] = &bw[t]->width_lp_l, lp[2 * t + 1] = &bw[t]->width_lp_r;
        }
        const Chans<SvfStage, W> hp_c(hp), lp_c(lp);
        const bool hp_on = bw[0]->base_on[0], lp_on = bw[0]->width_on[0];
        StageLanes<W> hp_s = hp_on ? stage_lanes(hp_c) : StageLanes<W>{};
        StageLanes<W> lp_s = lp_on ? stage_lanes(lp_c) : StageLanes<W>{};
        NoStage<W> none;
        const auto go = [&](auto& h, auto& w) {
            if (machine_first) run<true, Used>(m, h, w, io, frames);
            else run<false, Used>(m, h, w, io, frames);
        };
        if (hp_on && lp_on) go(hp_s, lp_s);
        else if (hp_on) go(hp_s, none);
        else if (lp_on) go(none, lp_s);
        else if constexpr (!std::is_same_v<M, NoMachine<W>>) go(none, none);  // else nothing to run
        m.store(f);
        if (hp_on) store_stage(hp_s, hp_c);
        if (lp_on) store_stage(lp_s, lp_c);
    }

    template <class M>
    static void one(FilterState& left, FilterState& right, BaseWidthFilter& bw, bool machine_first, float* l,
                    float* r, std::size_t frames) noexcept {
        with_machine<M>(C<4>({&left, &right, nullptr, nullptr}), {&bw, nullptr}, machine_first,
                        Buffers<4>{{l, r, nullptr, nullptr}}, frames);
    }
};

void FilterState::process_chain(FilterState& left, FilterState& right, BaseWidthFilter& bw, bool machine_first,
                                float* l, float* r, std::size_t frames, DeferredSvf* defer) noexcept {
    if (left.machine != right.machine || bw.base_on[0] != bw.base_on[1] || bw.width_on[0] != bw.width_on[1]) {
        // Channels set apart: one stage after the other.
        if (machine_first) {
            process_pair(left, right, l, r, frames);
            bw.process_block(l, r, frames);
        } else {
            bw.process_block(l, r, frames);
            process_pair(left, right, l, r, frames);
        }
        return;
    }
    switch (left.machine) {
        case FILTER_LOWPASS_4:
            FilterLanes::one<FilterLanes::Ladder<>>(left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_EQ:
            FilterLanes::one<FilterLanes::Eq<>>(left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS:
            FilterLanes::combs<4>(FilterLanes::C<4>({&left, &right, nullptr, nullptr}), {&bw, nullptr},
                                  machine_first, Buffers<4>{{l, r, nullptr, nullptr}}, frames);
            return;
        default:
            if (left.svf_bypass && right.svf_bypass && defer && frames == DeferredSvf::FRAMES) {
                // The machine passes the signal: its state advances later,
                // with the other tracks', on the input it gets here.
                const bool stages = bw.base_on[0] || bw.width_on[0];
                if (machine_first) {
                    if (defer->add(left, right, l, r)) {
                        if (stages) FilterLanes::one<NoMachine<>>(left, right, bw, true, l, r, frames);
                        return;
                    }
                } else if (!stages) {
                    if (defer->add(left, right, l, r)) return;
                } else {
                    FilterLanes::one<NoMachine<>>(left, right, bw, false, l, r, frames);
                    if (!defer->add(left, right, l, r)) process_pair(left, right, l, r, frames);
                    return;
                }
            }
            if (left.svf_bypass && right.svf_bypass)
                FilterLanes::one<FilterLanes::SvfBypassed>(left, right, bw, machine_first, l, r, frames);
            else
                FilterLanes::one<FilterLanes::Svf<>>(left, right, bw, machine_first, l, r, frames);
            return;
    }
}

namespace {

// Chains that can run beside another of the same key: both channels with one
// machine and the same stages, the machine not a bypassed state-variable one
// (those go their own way). -1 for the others.
int pair_key(const FilterState::Chain& c) noexcept {
    const FilterState& l = *c.left;
    const FilterState& r = *c.right;
    const BaseWidthFilter& bw = *c.bw;
    if (l.machine != r.machine || bw.base_on[0] != bw.base_on[1] || bw.width_on[0] != bw.width_on[1]) return -1;
    int kind = 0;
    switch (l.machine) {
        case FILTER_LOWPASS_4: kind = 1; break;
        case FILTER_EQ: kind = 2; break;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS: kind = 3; break;
        default:
            if (l.svf_bypass && r.svf_bypass) return -1;
            break;
    }
    return kind * 8 + int(bw.base_on[0]) * 4 + int(bw.width_on[0]) * 2 + int(c.machine_first);
}

constexpr int PAIR_KEYS = 32;

// Chains of one key side by side: two tracks in four lanes, three or four in
// eight (a missing fourth track's lanes run on zeros). `Joined`: eight lanes
// of "LOWPASS 4" or "EQ" tracks (the first track's kind) with
// state-variable or comb tracks joined after them (FilterLanes::Joined).
template <std::size_t W, bool Joined = false>
void run_group(const FilterState::Chain* const* group, std::size_t count) noexcept {
    constexpr std::size_t N = DeferredSvf::FRAMES;
    std::array<float, N> pad{};
    std::array<FilterState*, W> states{};
    std::array<BaseWidthFilter*, W / 2> bw{};
    Buffers<W> io;
    io.b.fill(pad.data());
    for (std::size_t t = 0; t < count; ++t) {
        const FilterState::Chain& c = *group[t];
        states[2 * t] = c.left, states[2 * t + 1] = c.right;
        io.b[2 * t] = c.l, io.b[2 * t + 1] = c.r;
        bw[t] = c.bw;
    }
    const Chans<FilterState, W> f(states);
    const bool first = group[0]->machine_first;
    if constexpr (Joined) {
        static_assert(W == 8);
        using L = FilterLanes;
        const auto comb = [](const FilterState::Chain* c) {
            return c->left->machine == FILTER_COMB_MINUS || c->left->machine == FILTER_COMB_PLUS;
        };
        if (comb(group[count - 1])) {
            // The combs joined last: their channels from the first of them on.
            std::size_t t = 0;
            while (!comb(group[t])) ++t;
            const std::size_t from = 2 * t;
            if (group[0]->left->machine == FILTER_LOWPASS_4)
                L::combs<8, 2, L::Joined<L::Ladder<8>, NoMachine<8>>>(f, bw, first, io, N, from);
            else
                L::combs<8, 2, L::Joined<L::Eq<8>, NoMachine<8>>>(f, bw, first, io, N, from);
        } else if (group[0]->left->machine == FILTER_LOWPASS_4) {
            L::with_machine<L::Joined<L::Ladder<8>, L::Svf<8>>>(f, bw, first, io, N);
        } else {
            L::with_machine<L::Joined<L::Eq<8>, L::Svf<8>>>(f, bw, first, io, N);
        }
    } else {
        switch (group[0]->left->machine) {
            case FILTER_LOWPASS_4: FilterLanes::with_machine<FilterLanes::Ladder<W>, 2>(f, bw, first, io, N); return;
            case FILTER_EQ: FilterLanes::with_machine<FilterLanes::Eq<W>, 2>(f, bw, first, io, N); return;
            case FILTER_COMB_MINUS:
            case FILTER_COMB_PLUS: FilterLanes::combs<W, 2>(f, bw, first, io, N); return;
            default: FilterLanes::with_machine<FilterLanes::Svf<W>, 2>(f, bw, first, io, N); return;
        }
    }
}

// A group of three or four tracks in eight lanes. Where the processor has
// 256-bit registers, each operation takes all eight lanes at once: the same
// IEEE operations on the same values, in half the instructions. Everything
// it calls is built into it, so that no eight-lane vector crosses a call
// between the two builds.
QUILL_WIDE_LOOPS [[gnu::flatten]] void run_group_of_8(const FilterState::Chain* const* group,
                                                      std::size_t count) noexcept {
    run_group<8>(group, count);
}

// A group of three tracks or fewer of "LOWPASS 4" or "EQ" with up to two
// state-variable or comb tracks joined after them, four tracks in all: as
// run_group_of_8.
QUILL_WIDE_LOOPS [[gnu::flatten]] void run_joined_group(const FilterState::Chain* const* group,
                                                        std::size_t count) noexcept {
    run_group<8, true>(group, count);
}

// A group of two tracks in four lanes, and a track on its own: the same
// operations as above, in the shorter instructions of the wide build where
// the processor has it.
QUILL_WIDE_LOOPS [[gnu::flatten]] void run_group_of_4(const FilterState::Chain* const* group) noexcept {
    run_group<4>(group, 2);
}

QUILL_WIDE_LOOPS [[gnu::flatten]] void run_chain(const FilterState::Chain& c, DeferredSvf* defer) noexcept {
    FilterState::process_chain(*c.left, *c.right, *c.bw, c.machine_first, c.l, c.r, DeferredSvf::FRAMES, defer);
}

}  // namespace

void FilterState::process_chains(std::span<const Chain> chains, DeferredSvf* defer) noexcept {
    // Up to four waiting chains of each key; a full group runs at once.
    std::array<std::array<const Chain*, 4>, PAIR_KEYS> waiting;
    std::array<std::uint8_t, PAIR_KEYS> count{};
    for (const Chain& c : chains) {
        const int key = pair_key(c);
        if (key < 0) {
            run_chain(c, defer);
            continue;
        }
        const auto k = std::size_t(key);
        waiting[k][count[k]++] = &c;
        if (count[k] == 4) {
            run_group_of_8(waiting[k].data(), 4);
            count[k] = 0;
        }
    }
    // One or two state-variable or comb tracks left over join a group of
    // "LOWPASS 4" or "EQ" tracks with the same stages and order that has
    // room, after its own tracks.
    for (std::size_t low = 0; low < 8; ++low) {
        for (const std::size_t left_over : {low, 24 + low}) {
            if (count[left_over] == 0 || count[left_over] > 2) continue;
            for (const std::size_t k : {8 + low, 16 + low}) {
                if (count[k] == 0 || count[k] + count[left_over] > 4) continue;
                std::array<const Chain*, 4> joined;
                std::size_t n = 0;
                for (std::size_t i = 0; i < count[k]; ++i) joined[n++] = waiting[k][i];
                for (std::size_t i = 0; i < count[left_over]; ++i) joined[n++] = waiting[left_over][i];
                run_joined_group(joined.data(), n);
                count[k] = count[left_over] = 0;
                break;
            }
        }
    }
    for (std::size_t k = 0; k < PAIR_KEYS; ++k) {
        const Chain* const* g = waiting[k].data();
        switch (count[k]) {
            case 3: run_group_of_8(g, 3); break;
            case 2: run_group_of_4(g); break;
            case 1: run_chain(*g[0], defer); break;
            default: break;
        }
    }
}

}  // namespace quill
