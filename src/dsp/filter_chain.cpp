// A track's filter machine and base-width filter in one pass over the block,
// the left channel in lane 0 and the right in lane 1. Each stage keeps its
// own state and does, lane by lane, exactly the arithmetic of
// FilterState::process() and SvfStage::process(); running the stages frame
// by frame in one loop lets their recurrences overlap.
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dsp/deferred_svf.hpp"
#include "dsp/filter_state.hpp"
#include "dsp/lanes.hpp"

namespace quill {

namespace {

using Mask = int __attribute__((vector_size(16)));

// Lane by lane: `when` set picks a, else b (bit for bit).
Lanes select(Mask when, Lanes a, Lanes b) noexcept {
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(a) & when) | (reinterpret_cast<Mask>(b) & ~when));
}

Lanes pair(float l, float r) noexcept { return Lanes{l, r, 0.0f, 0.0f}; }

// Up to four channels of one kind, lane by lane: a track's left and right in
// lanes 0 and 1, a second track's in lanes 2 and 3 (null when there is
// none: those lanes run on zeros and are not kept).
template <class T>
struct Chans {
    std::array<T*, 4> c;

    Lanes get(float T::*m) const noexcept {
        return Lanes{c[0]->*m, c[1]->*m, c[2] ? c[2]->*m : 0.0f, c[3] ? c[3]->*m : 0.0f};
    }
    Mask get(bool T::*m) const noexcept {
        const auto on = [&](std::size_t i) { return c[i] && c[i]->*m ? -1 : 0; };
        return Mask{on(0), on(1), on(2), on(3)};
    }
    void put(float T::*m, Lanes v) const noexcept {
        for (std::size_t i = 0; i < 4; ++i)
            if (c[i]) c[i]->*m = v[i];
    }
};

// A state-variable filter (svf_step) in four lanes.
struct SvfLanes {
    Lanes s1, s2, a1, a2, a3, k, lp, bp, hp;
    Mask bypass;

    Lanes step(Lanes x) noexcept {
        const Lanes d = x - s2;
        const Lanes band = a1 * s1 + a2 * d;
        const Lanes low = s2 + a2 * s1 + a3 * d;
        s1 = splat(2.0f) * band - s1;
        s2 = splat(2.0f) * low - s2;
        const Lanes kb = k * band;
        return select(bypass, x, (x - kb - low) * hp + kb * bp + low * lp);
    }
};

SvfLanes stage_lanes(const Chans<SvfStage>& s) noexcept {
    return {s.get(&SvfStage::ic1), s.get(&SvfStage::ic2), s.get(&SvfStage::a1), s.get(&SvfStage::a2),
            s.get(&SvfStage::a3),  s.get(&SvfStage::k),   s.get(&SvfStage::lp), s.get(&SvfStage::bp),
            s.get(&SvfStage::hp),  s.get(&SvfStage::bypass)};
}

void store_stage(const SvfLanes& l, const Chans<SvfStage>& s) noexcept {
    s.put(&SvfStage::ic1, l.s1);
    s.put(&SvfStage::ic2, l.s2);
}

// A stage that is off: the signal passes and nothing changes.
struct NoStage {
    Lanes step(Lanes x) noexcept { return x; }
    void store(const Chans<FilterState>&) const noexcept {}
};

// No machine: a bypassed one whose state DeferredSvf advances.
struct NoMachine : NoStage {
    explicit NoMachine(const Chans<FilterState>&) noexcept {}
};

// The blocks a lane group reads and writes, by lane.
struct Buffers {
    std::array<float*, 4> b;  // lanes 2 and 3 null for one track
};

using Ints = std::int32_t __attribute__((vector_size(16)));

}  // namespace

void FilterState::CombRun::run(float* x, std::size_t frames) noexcept {
    std::size_t n = 0;
    // With a delay of five frames or more, each of four frames reads slots
    // written before the first of them (the read lies at least five frames
    // back, or two ahead of the write counting round the line): the four
    // frames' reads, interpolations and writes are then the frame-by-frame
    // ones, side by side. Only the damping's recurrence stays in order.
    if (delay >= 5.0f) {
        const Lanes lo = splat(-8.0f), hi = splat(8.0f), fb = splat(feedback);
        for (; n + 4 <= frames; n += 4) {
            const std::uint64_t w[4] = {write, (write + 1) % COMB_LINE_FRAMES, (write + 2) % COMB_LINE_FRAMES,
                                        (write + 3) % COMB_LINE_FRAMES};
            const Lanes p = Lanes{float(w[0]), float(w[1]), float(w[2]), float(w[3])} +
                            splat(float(COMB_LINE_FRAMES)) - splat(delay);
            // p lies in 2 .. 16383: truncation is sat_cast's.
            const Ints i = __builtin_convertvector(p, Ints);
            const Lanes frac = p - __builtin_convertvector(i, Lanes);
            Lanes a, b;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto at = std::uint64_t(i[k]);
                a[k] = line[at % COMB_LINE_FRAMES];
                b[k] = line[(at + 1) % COMB_LINE_FRAMES];
            }
            Lanes d = a + (b - a) * frac;
            if (damp_on) {
                for (std::size_t k = 0; k < 4; ++k) {
                    damp += (d[k] - damp) * damp_coef;
                    d[k] = damp;
                }
            }
            const Lanes v = load4(x + n) + d * fb;
            // std::clamp, lane by lane (a NaN passes).
            const Lanes y = select(v < lo, lo, select(hi < v, hi, v));
            for (std::size_t k = 0; k < 4; ++k) line[w[k]] = y[k];
            store4(x + n, y);
            write = (write + 4) % COMB_LINE_FRAMES;
        }
    }
    for (; n < frames; ++n) x[n] = step(x[n]);
}

// The filter machines in four lanes; the friend of FilterState that reads and
// writes back their state.
struct FilterLanes {
    using C = Chans<FilterState>;

    struct Svf : SvfLanes {
        explicit Svf(const C& f) noexcept
            : SvfLanes{f.get(&FilterState::svf_ic1), f.get(&FilterState::svf_ic2), f.get(&FilterState::svf_a1),
                       f.get(&FilterState::svf_a2),  f.get(&FilterState::svf_a3),  f.get(&FilterState::svf_k),
                       f.get(&FilterState::svf_lp),  f.get(&FilterState::svf_bp),  f.get(&FilterState::svf_hp),
                       f.get(&FilterState::svf_bypass)} {}
        void store(const C& f) const noexcept {
            f.put(&FilterState::svf_ic1, s1);
            f.put(&FilterState::svf_ic2, s2);
        }
    };

    // A bypassed state-variable machine: the signal passes, the state moves.
    struct SvfBypassed : Svf {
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
    struct Ladder {
        Lanes s0, s1, s2, s3, g, k, g3h, g2h, gh, h, g4, root, denom;
        Mask bypass;

        explicit Ladder(const C& f) noexcept
            : s0(stage(f, 0)),
              s1(stage(f, 1)),
              s2(stage(f, 2)),
              s3(stage(f, 3)),
              g(f.get(&FilterState::ladder_g)),
              k(f.get(&FilterState::ladder_k)),
              bypass(f.get(&FilterState::ladder_bypass)) {
            h = splat(1.0f) - g;
            const Lanes g2 = g * g;
            const Lanes g3 = g2 * g;
            g4 = g2 * g2;
            g3h = g3 * h, g2h = g2 * h, gh = g * h;
            root = Lanes{std::sqrt(1.0f + k[0]), std::sqrt(1.0f + k[1]), std::sqrt(1.0f + k[2]),
                         std::sqrt(1.0f + k[3])};
            denom = splat(1.0f) + k * g4;
        }
        static Lanes stage(const C& f, std::size_t n) noexcept {
            const auto at = [&](std::size_t i) { return f.c[i] ? f.c[i]->ladder_s[n] : 0.0f; };
            return Lanes{at(0), at(1), at(2), at(3)};
        }
        Lanes step(Lanes x) noexcept {
            const Lanes s = g3h * s0 + g2h * s1 + gh * s2 + h * s3;
            const Lanes in = x * root;
            const Lanes y = (g4 * in + s) / denom;
            Lanes u = in - k * y;
            for (Lanes* state : {&s0, &s1, &s2, &s3}) {
                const Lanes v = (u - *state) * g;
                const Lanes out = *state + v;
                *state = out + v;
                u = out;
            }
            return select(bypass, x, u);
        }
        void store(const C& f) const noexcept {
            for (std::size_t i = 0; i < 4; ++i)
                if (f.c[i]) f.c[i]->ladder_s = {s0[i], s1[i], s2[i], s3[i]};
        }
    };

    struct Eq {
        Lanes z1, z2, b0, b1, b2, a1, a2;

        explicit Eq(const C& f) noexcept
            : z1(f.get(&FilterState::eq_z1)),
              z2(f.get(&FilterState::eq_z2)),
              b0(f.get(&FilterState::eq_b0)),
              b1(f.get(&FilterState::eq_b1)),
              b2(f.get(&FilterState::eq_b2)),
              a1(f.get(&FilterState::eq_a1)),
              a2(f.get(&FilterState::eq_a2)) {}
        Lanes step(Lanes x) noexcept {
            const Lanes y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
        void store(const C& f) const noexcept {
            f.put(&FilterState::eq_z1, z1);
            f.put(&FilterState::eq_z2, z2);
        }
    };

    // The combs read and write their own lines: each channel runs over the
    // block on its own, before or after the base-width stages of all lanes
    // (each stage's frames depend only on its own input, so the order of the
    // passes gives the frame-by-frame values).
    template <std::size_t Tracks = 1>
    static void combs(const C& f, const std::array<BaseWidthFilter*, 2>& bw, bool machine_first,
                      const Buffers& io, std::size_t frames) noexcept {
        if (!machine_first) with_machine<NoMachine, Tracks>(f, bw, false, io, frames);
        for (std::size_t c = 0; c < 2 * Tracks; ++c) {
            FilterState::CombRun run(*f.c[c]);
            run.run(io.b[c], frames);
            run.finish();
        }
        if (machine_first) with_machine<NoMachine, Tracks>(f, bw, true, io, frames);
    }

    template <bool MachineFirst, std::size_t Tracks, class M, class Hp, class Lp>
    static void run(M& m, Hp& hp, Lp& lp, const Buffers& io, std::size_t frames) noexcept {
        float* const l = io.b[0];
        float* const r = io.b[1];
        float* const l2 = io.b[2];
        float* const r2 = io.b[3];
        for (std::size_t i = 0; i < frames; ++i) {
            Lanes x = Tracks == 2 ? Lanes{l[i], r[i], l2[i], r2[i]} : pair(l[i], r[i]);
            if constexpr (MachineFirst) {
                x = lp.step(hp.step(m.step(x)));
            } else {
                x = m.step(lp.step(hp.step(x)));
            }
            l[i] = x[0];
            r[i] = x[1];
            if constexpr (Tracks == 2) {
                l2[i] = x[2];
                r2[i] = x[3];
            }
        }
    }

    // The machine `M` of the channels `f` with the base-width filters `bw`
    // (its left and right stages by lane); every track of the group has the
    // same stages switched on and the same order.
    template <class M, std::size_t Tracks = 1>
    static void with_machine(const C& f, const std::array<BaseWidthFilter*, 2>& bw, bool machine_first,
                             const Buffers& io, std::size_t frames) noexcept {
        M m(f);
        BaseWidthFilter* b2 = bw[1];
        const Chans<SvfStage> hp_c{{&bw[0]->base_hp_l, &bw[0]->base_hp_r, b2 ? &b2->base_hp_l : nullptr,
                                    b2 ? &b2->base_hp_r : nullptr}};
        const Chans<SvfStage> lp_c{{&bw[0]->width_lp_l, &bw[0]->width_lp_r, b2 ? &b2->width_lp_l : nullptr,
                                    b2 ? &b2->width_lp_r : nullptr}};
        const bool hp_on = bw[0]->base_on[0], lp_on = bw[0]->width_on[0];
        SvfLanes hp = hp_on ? stage_lanes(hp_c) : SvfLanes{};
        SvfLanes lp = lp_on ? stage_lanes(lp_c) : SvfLanes{};
        NoStage none;
        const auto go = [&](auto& h, auto& w) {
            if (machine_first) run<true, Tracks>(m, h, w, io, frames);
            else run<false, Tracks>(m, h, w, io, frames);
        };
        if (hp_on && lp_on) go(hp, lp);
        else if (hp_on) go(hp, none);
        else if (lp_on) go(none, lp);
        else if constexpr (!std::is_same_v<M, NoMachine>) go(none, none);  // else nothing to run
        m.store(f);
        if (hp_on) store_stage(hp, hp_c);
        if (lp_on) store_stage(lp, lp_c);
    }

    template <class M>
    static void one(FilterState& left, FilterState& right, BaseWidthFilter& bw, bool machine_first, float* l,
                    float* r, std::size_t frames) noexcept {
        with_machine<M>(C{{&left, &right, nullptr, nullptr}}, {&bw, nullptr}, machine_first,
                        Buffers{{l, r, nullptr, nullptr}}, frames);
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
            FilterLanes::one<FilterLanes::Ladder>(left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_EQ:
            FilterLanes::one<FilterLanes::Eq>(left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS:
            FilterLanes::combs(FilterLanes::C{{&left, &right, nullptr, nullptr}}, {&bw, nullptr}, machine_first,
                               Buffers{{l, r, nullptr, nullptr}}, frames);
            return;
        default:
            if (left.svf_bypass && right.svf_bypass && defer && frames == DeferredSvf::FRAMES) {
                // The machine passes the signal: its state advances later,
                // with the other tracks', on the input it gets here.
                const bool stages = bw.base_on[0] || bw.width_on[0];
                if (machine_first) {
                    if (defer->add(left, right, l, r)) {
                        if (stages) FilterLanes::one<NoMachine>(left, right, bw, true, l, r, frames);
                        return;
                    }
                } else if (!stages) {
                    if (defer->add(left, right, l, r)) return;
                } else {
                    FilterLanes::one<NoMachine>(left, right, bw, false, l, r, frames);
                    if (!defer->add(left, right, l, r)) process_pair(left, right, l, r, frames);
                    return;
                }
            }
            if (left.svf_bypass && right.svf_bypass)
                FilterLanes::one<FilterLanes::SvfBypassed>(left, right, bw, machine_first, l, r, frames);
            else
                FilterLanes::one<FilterLanes::Svf>(left, right, bw, machine_first, l, r, frames);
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

void run_pair(const FilterState::Chain& a, const FilterState::Chain& b) noexcept {
    const Chans<FilterState> f{{a.left, a.right, b.left, b.right}};
    const std::array<BaseWidthFilter*, 2> bw{a.bw, b.bw};
    const Buffers io{{a.l, a.r, b.l, b.r}};
    constexpr std::size_t N = DeferredSvf::FRAMES;
    switch (a.left->machine) {
        case FILTER_LOWPASS_4: FilterLanes::with_machine<FilterLanes::Ladder, 2>(f, bw, a.machine_first, io, N); return;
        case FILTER_EQ: FilterLanes::with_machine<FilterLanes::Eq, 2>(f, bw, a.machine_first, io, N); return;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS:
            FilterLanes::combs<2>(f, bw, a.machine_first, io, N);
            return;
        default: FilterLanes::with_machine<FilterLanes::Svf, 2>(f, bw, a.machine_first, io, N); return;
    }
}

}  // namespace

void FilterState::process_chains(std::span<const Chain> chains, DeferredSvf* defer) noexcept {
    std::array<const Chain*, PAIR_KEYS> waiting{};
    for (const Chain& c : chains) {
        const int key = pair_key(c);
        if (key < 0) {
            process_chain(*c.left, *c.right, *c.bw, c.machine_first, c.l, c.r, DeferredSvf::FRAMES, defer);
        } else if (const Chain* other = waiting[std::size_t(key)]) {
            run_pair(*other, c);
            waiting[std::size_t(key)] = nullptr;
        } else {
            waiting[std::size_t(key)] = &c;
        }
    }
    for (const Chain* c : waiting)
        if (c) process_chain(*c->left, *c->right, *c->bw, c->machine_first, c->l, c->r, DeferredSvf::FRAMES, defer);
}

}  // namespace quill
