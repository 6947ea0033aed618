// The filters of a track voice: the filter machine (one FilterState per
// channel, any of six machines) and the fixed base-width filter built from
// state-variable stages.
//
// Coefficients are computed once per block; process() runs once per frame
// and uses only multiplications and additions.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/float_memo.hpp"
#include "util/num.hpp"

namespace quill {

inline constexpr std::size_t COMB_LINE_FRAMES = 8192;
inline constexpr float COMB_MAX_DELAY = 8190.0f;

// One step of a trapezoidal state-variable filter: advances the two
// integrators and returns the mix of its low-, band- and high-pass outputs
// by the weights, or x when bypassed.
inline float svf_step(float& ic1, float& ic2, float a1, float a2, float a3, float k, float lp,
                      float bp, float hp, bool bypass, float x) noexcept {
    const float d = x - ic2;
    const float b = a1 * ic1 + a2 * d;
    const float l = ic2 + a2 * ic1 + a3 * d;
    ic1 = 2.0f * b - ic1;
    ic2 = 2.0f * l - ic2;
    if (bypass) return x;
    const float kb = k * b;
    return (x - kb - l) * hp + kb * bp + l * lp;
}

enum FilterMachine : std::uint64_t {
    FILTER_MULTI_MODE = 0,
    FILTER_LOWPASS_4 = 1,
    FILTER_EQ = 2,
    FILTER_COMB_MINUS = 3,
    FILTER_COMB_PLUS = 4,
    FILTER_LEGACY = 5,
};

struct FilterState {
    std::vector<float> comb_line = std::vector<float>(COMB_LINE_FRAMES, 0.0f);
    std::uint64_t comb_write = 0;
    float comb_delay = 1.0f;
    float comb_feedback = 0.0f;
    float comb_damp = 0.0f;
    float comb_damp_coef = 1.0f;
    bool comb_damp_on = false;
    float svf_ic1 = 0.0f, svf_ic2 = 0.0f;
    float svf_a1 = 0.0f, svf_a2 = 0.0f, svf_a3 = 0.0f;
    float svf_k = 0.0f;
    float svf_lp = 0.0f, svf_bp = 0.0f, svf_hp = 0.0f;
    bool svf_bypass = false;
    std::uint64_t machine = FILTER_MULTI_MODE;
    std::array<float, 4> ladder_s{};
    float ladder_g = 0.0f;
    float ladder_k = 0.0f;
    bool ladder_bypass = false;
    float eq_b0 = 0.0f, eq_b1 = 0.0f, eq_b2 = 0.0f, eq_a1 = 0.0f, eq_a2 = 0.0f;
    float eq_z1 = 0.0f, eq_z2 = 0.0f;

    // `cutoff` is the effective FREQ position 0..127, `f` and `g` the values
    // of the machine's knobs F and G. A new machine silences the state first.
    // Unchanged arguments keep the coefficients as they are; returns whether
    // anything changed.
    // Thread: audio
    bool set_coefficients(std::uint64_t machine_number, float cutoff, float f, float g,
                          float rate) noexcept;

    // Takes the coefficients `other` computed for `machine_number` (the other
    // channel of the same track), after silencing the state when the machine
    // changes, exactly as set_coefficients with the same arguments would.
    // Thread: audio
    void copy_coefficients(const FilterState& other) noexcept;

    // Runs the left and right filters of a track over a block in place; both
    // have the same machine (copy_coefficients). Frame for frame the same as
    // process().
    // Thread: audio
    static void process_pair(FilterState& left, FilterState& right, float* l, float* r,
                             std::size_t frames) noexcept;

    // A track's filters over a block in place: the filter machine (`left`,
    // `right`, one machine) and the base-width filter, the machine first or
    // last. Frame by frame the values of process() and
    // BaseWidthFilter::process(); both channels run side by side
    // (filter_chain.cpp).
    // Thread: audio
    // A bypassed state-variable machine may leave its state update to
    // `defer` (when given), which runs it after the block's tracks.
    // Thread: audio
    static void process_chain(FilterState& left, FilterState& right, struct BaseWidthFilter& bw,
                              bool machine_first, float* l, float* r, std::size_t frames,
                              class DeferredSvf* defer = nullptr) noexcept;

    // A track's filters and its block, for process_chains.
    struct Chain {
        FilterState* left;
        FilterState* right;
        struct BaseWidthFilter* bw;
        bool machine_first;
        float* l;
        float* r;
    };

    // process_chain for each of several tracks over a block of
    // DeferredSvf::FRAMES frames. Tracks whose chains have the same machine,
    // stages and order run two at a time side by side, the second track in
    // lanes of its own: frame for frame each gets process_chain's values.
    // Thread: audio
    static void process_chains(std::span<const Chain> chains, class DeferredSvf* defer) noexcept;

    // Forgets the signal the filter holds (its coefficients stay), as after
    // a silent stretch long enough to empty it.
    // Thread: audio
    void clear_signal() noexcept;

    // Thread: audio
    float process(float x) noexcept {
        switch (machine) {
            case FILTER_LOWPASS_4: return process_ladder(x);
            case FILTER_EQ: return process_eq(x);
            case FILTER_COMB_MINUS:
            case FILTER_COMB_PLUS: return process_comb(x);
            default: return process_svf(x);
        }
    }

private:
    // The arguments of the last set_coefficients, bit for bit.
    struct Inputs {
        std::uint64_t machine;
        std::uint32_t cutoff, f, g, rate;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs_{};
    bool inputs_valid_ = false;
    // Parts that depend on one knob only: resonance damping, EQ gain and Q,
    // comb damping.
    FloatMemo damping_, eq_gain_, eq_q_, comb_damp_;

    void change_machine(std::uint64_t machine_number) noexcept;

    float process_svf(float x) noexcept {
        return svf_step(svf_ic1, svf_ic2, svf_a1, svf_a2, svf_a3, svf_k, svf_lp, svf_bp, svf_hp,
                        svf_bypass, x);
    }
    float process_ladder(float x) noexcept;
    float process_eq(float x) noexcept {
        const float y = eq_b0 * x + eq_z1;
        eq_z1 = eq_b1 * x - eq_a1 * y + eq_z2;
        eq_z2 = eq_b2 * x - eq_a2 * y;
        return y;
    }
    float process_comb(float x) noexcept {
        CombRun c(*this);
        const float y = c.step(x);
        c.finish();
        return y;
    }

    // The comb's state held in locals over a run of frames (stores to its
    // line cannot then alias it); finish() writes it back.
    struct CombRun {
        FilterState* f = nullptr;
        float* line = nullptr;
        std::uint64_t write = 0;
        float delay = 0.0f, feedback = 0.0f, damp = 0.0f, damp_coef = 0.0f;
        bool damp_on = false;

        CombRun() = default;
        explicit CombRun(FilterState& s) noexcept
            : f(&s), line(s.comb_line.data()), write(s.comb_write), delay(s.comb_delay), feedback(s.comb_feedback),
              damp(s.comb_damp), damp_coef(s.comb_damp_coef), damp_on(s.comb_damp_on) {}
        float step(float x) noexcept {
            const float p = float(write) + float(COMB_LINE_FRAMES) - delay;
            const auto i = sat_cast<std::uint64_t>(p);
            const float frac = p - float(i);
            const float a = line[i % COMB_LINE_FRAMES];
            const float b = line[(i + 1) % COMB_LINE_FRAMES];
            float d = a + (b - a) * frac;
            if (damp_on) {
                damp += (d - damp) * damp_coef;
                d = damp;
            }
            const float y = std::clamp(x + d * feedback, -8.0f, 8.0f);
            line[write] = y;
            write = (write + 1) % COMB_LINE_FRAMES;
            return y;
        }
        void finish() const noexcept { f->comb_write = write, f->comb_damp = damp; }
        // step() over a block in place (filter_chain.cpp): four frames at a
        // time when none of them reads what another of the four writes.
        void run(float* x, std::size_t frames) noexcept;
        // run() for up to eight channels at once, each over its own block
        // `x[c]`, their recurrences side by side (filter_chain.cpp).
        static void run_all(CombRun* runs, float* const* x, std::size_t count, std::size_t frames) noexcept;
        static void run_short(CombRun* const* runs, float* const* x, std::size_t count, std::size_t frames) noexcept;
        static void run_long(CombRun* const* runs, float* const* x, std::size_t count, std::size_t frames) noexcept;
    };

    friend struct FilterLanes;
    friend class DeferredSvf;
};

// One state-variable stage of the base-width filter: a pure high-pass or
// low-pass at a fixed damping.
struct SvfStage {
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 0.0f;
    float lp = 0.0f, bp = 0.0f, hp = 0.0f;  // never bypassed: an unused stage is skipped

    // Takes the coefficients of `other`; the state stays.
    // Thread: audio
    void copy_coefficients(const SvfStage& other) noexcept {
        a1 = other.a1, a2 = other.a2, a3 = other.a3, k = other.k;
        lp = other.lp, bp = other.bp, hp = other.hp;
    }

    // Thread: audio
    void set(float hz, float damping, bool high_pass, float rate) noexcept;

    // Thread: audio
    float process(float x) noexcept { return svf_step(ic1, ic2, a1, a2, a3, k, lp, bp, hp, false, x); }

    // Thread: audio
    void clear_signal() noexcept { ic1 = ic2 = 0.0f; }
};

// The base-width filter: a high-pass (BASE) and a low-pass (BASE + WIDTH)
// stage per channel, each channel with its two switches (index 0 left, 1
// right).
struct BaseWidthFilter {
    SvfStage base_hp_l, width_lp_l;
    SvfStage base_hp_r, width_lp_r;
    std::array<bool, 2> base_on{};   // high-pass active
    std::array<bool, 2> width_on{};  // low-pass active

    // From BASE and WIDTH (0..127 each, modulation included). Unchanged
    // values keep the coefficients as they are.
    // Thread: audio
    void set(float base, float width, float rate) noexcept;

    // Thread: audio
    float process(std::size_t channel, float x) noexcept {
        if (base_on[channel]) x = (channel == 0 ? base_hp_l : base_hp_r).process(x);
        if (width_on[channel]) x = (channel == 0 ? width_lp_l : width_lp_r).process(x);
        return x;
    }

    // Both channels over a block in place; frame for frame the same as
    // process().
    // Thread: audio
    void process_block(float* l, float* r, std::size_t frames) noexcept;

    // Forgets the signal of all four stages; the coefficients stay.
    // Thread: audio
    void clear_signal() noexcept {
        base_hp_l.clear_signal(), width_lp_l.clear_signal();
        base_hp_r.clear_signal(), width_lp_r.clear_signal();
    }

private:
    std::array<std::uint32_t, 3> inputs_{};  // BASE, WIDTH and rate, bit for bit
    bool inputs_valid_ = false;
};

}  // namespace quill
