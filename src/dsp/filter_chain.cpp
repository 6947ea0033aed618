// A track's filter machine and base-width filter in one pass over the block,
// the left channel in lane 0 and the right in lane 1. Each stage keeps its
// own state and does, lane by lane, exactly the arithmetic of
// FilterState::process() and SvfStage::process(); running the stages frame
// by frame in one loop lets their recurrences overlap.
#include <cmath>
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
Mask pair(bool l, bool r) noexcept { return Mask{l ? -1 : 0, r ? -1 : 0, 0, 0}; }

// A state-variable filter (svf_step) in two lanes.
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

SvfLanes stage_lanes(const SvfStage& l, const SvfStage& r) noexcept {
    return {pair(l.ic1, r.ic1), pair(l.ic2, r.ic2), pair(l.a1, r.a1), pair(l.a2, r.a2), pair(l.a3, r.a3),
            pair(l.k, r.k),     pair(l.lp, r.lp),   pair(l.bp, r.bp), pair(l.hp, r.hp), pair(l.bypass, r.bypass)};
}

void store_stage(const SvfLanes& s, SvfStage& l, SvfStage& r) noexcept {
    l.ic1 = s.s1[0], l.ic2 = s.s2[0];
    r.ic1 = s.s1[1], r.ic2 = s.s2[1];
}

// A stage that is off: the signal passes and nothing changes.
struct NoStage {
    Lanes step(Lanes x) noexcept { return x; }
    void store(FilterState&, FilterState&) const noexcept {}
};

}  // namespace

// The filter machines in two lanes; the friend of FilterState that reads and
// writes back their state.
struct FilterLanes {
    struct Svf : SvfLanes {
        Svf(const FilterState& l, const FilterState& r) noexcept
            : SvfLanes{pair(l.svf_ic1, r.svf_ic1), pair(l.svf_ic2, r.svf_ic2), pair(l.svf_a1, r.svf_a1),
                       pair(l.svf_a2, r.svf_a2),   pair(l.svf_a3, r.svf_a3),   pair(l.svf_k, r.svf_k),
                       pair(l.svf_lp, r.svf_lp),   pair(l.svf_bp, r.svf_bp),   pair(l.svf_hp, r.svf_hp),
                       pair(l.svf_bypass, r.svf_bypass)} {}
        void store(FilterState& l, FilterState& r) const noexcept {
            l.svf_ic1 = s1[0], l.svf_ic2 = s2[0];
            r.svf_ic1 = s1[1], r.svf_ic2 = s2[1];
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

        Ladder(const FilterState& l, const FilterState& r) noexcept
            : s0(pair(l.ladder_s[0], r.ladder_s[0])),
              s1(pair(l.ladder_s[1], r.ladder_s[1])),
              s2(pair(l.ladder_s[2], r.ladder_s[2])),
              s3(pair(l.ladder_s[3], r.ladder_s[3])),
              g(pair(l.ladder_g, r.ladder_g)),
              k(pair(l.ladder_k, r.ladder_k)),
              bypass(pair(l.ladder_bypass, r.ladder_bypass)) {
            h = splat(1.0f) - g;
            const Lanes g2 = g * g;
            const Lanes g3 = g2 * g;
            g4 = g2 * g2;
            g3h = g3 * h, g2h = g2 * h, gh = g * h;
            root = pair(std::sqrt(1.0f + k[0]), std::sqrt(1.0f + k[1]));
            denom = splat(1.0f) + k * g4;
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
        void store(FilterState& l, FilterState& r) const noexcept {
            l.ladder_s = {s0[0], s1[0], s2[0], s3[0]};
            r.ladder_s = {s0[1], s1[1], s2[1], s3[1]};
        }
    };

    struct Eq {
        Lanes z1, z2, b0, b1, b2, a1, a2;

        Eq(const FilterState& l, const FilterState& r) noexcept
            : z1(pair(l.eq_z1, r.eq_z1)),
              z2(pair(l.eq_z2, r.eq_z2)),
              b0(pair(l.eq_b0, r.eq_b0)),
              b1(pair(l.eq_b1, r.eq_b1)),
              b2(pair(l.eq_b2, r.eq_b2)),
              a1(pair(l.eq_a1, r.eq_a1)),
              a2(pair(l.eq_a2, r.eq_a2)) {}
        Lanes step(Lanes x) noexcept {
            const Lanes y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
        void store(FilterState& l, FilterState& r) const noexcept {
            l.eq_z1 = z1[0], l.eq_z2 = z2[0];
            r.eq_z1 = z1[1], r.eq_z2 = z2[1];
        }
    };

    // The combs read and write their own lines: one channel at a time.
    struct Comb {
        FilterState& l;
        FilterState& r;

        Comb(FilterState& left, FilterState& right) noexcept : l(left), r(right) {}
        Lanes step(Lanes x) noexcept { return pair(l.process_comb(x[0]), r.process_comb(x[1])); }
        void store(FilterState&, FilterState&) const noexcept {}
    };

    template <bool MachineFirst, class M, class Hp, class Lp>
    static void run(M& m, Hp& hp, Lp& lp, float* l, float* r, std::size_t frames) noexcept {
        for (std::size_t i = 0; i < frames; ++i) {
            Lanes x = pair(l[i], r[i]);
            if constexpr (MachineFirst) {
                x = lp.step(hp.step(m.step(x)));
            } else {
                x = m.step(lp.step(hp.step(x)));
            }
            l[i] = x[0];
            r[i] = x[1];
        }
    }

    template <class M>
    static void with_machine(M m, FilterState& left, FilterState& right, BaseWidthFilter& bw, bool machine_first,
                             float* l, float* r, std::size_t frames) noexcept {
        SvfLanes hp = stage_lanes(bw.base_hp_l, bw.base_hp_r);
        SvfLanes lp = stage_lanes(bw.width_lp_l, bw.width_lp_r);
        NoStage none;
        const bool hp_on = bw.base_on[0], lp_on = bw.width_on[0];
        const auto go = [&](auto& h, auto& w) {
            if (machine_first) run<true>(m, h, w, l, r, frames);
            else run<false>(m, h, w, l, r, frames);
        };
        if (hp_on && lp_on) go(hp, lp);
        else if (hp_on) go(hp, none);
        else if (lp_on) go(none, lp);
        else if constexpr (!std::is_same_v<M, NoStage>) go(none, none);  // else nothing to run
        m.store(left, right);
        if (hp_on) store_stage(hp, bw.base_hp_l, bw.base_hp_r);
        if (lp_on) store_stage(lp, bw.width_lp_l, bw.width_lp_r);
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
            FilterLanes::with_machine(FilterLanes::Ladder(left, right), left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_EQ:
            FilterLanes::with_machine(FilterLanes::Eq(left, right), left, right, bw, machine_first, l, r, frames);
            return;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS:
            FilterLanes::with_machine(FilterLanes::Comb(left, right), left, right, bw, machine_first, l, r, frames);
            return;
        default:
            if (left.svf_bypass && right.svf_bypass && defer && frames == DeferredSvf::FRAMES) {
                // The machine passes the signal: its state advances later,
                // with the other tracks', on the input it gets here.
                const bool stages = bw.base_on[0] || bw.width_on[0];
                if (machine_first) {
                    if (defer->add(left, right, l, r)) {
                        if (stages) FilterLanes::with_machine(NoStage{}, left, right, bw, true, l, r, frames);
                        return;
                    }
                } else if (!stages) {
                    if (defer->add(left, right, l, r)) return;
                } else {
                    FilterLanes::with_machine(NoStage{}, left, right, bw, false, l, r, frames);
                    if (!defer->add(left, right, l, r)) process_pair(left, right, l, r, frames);
                    return;
                }
            }
            if (left.svf_bypass && right.svf_bypass)
                FilterLanes::with_machine(FilterLanes::SvfBypassed(left, right), left, right, bw, machine_first, l, r,
                                          frames);
            else
                FilterLanes::with_machine(FilterLanes::Svf(left, right), left, right, bw, machine_first, l, r, frames);
            return;
    }
}

}  // namespace quill
