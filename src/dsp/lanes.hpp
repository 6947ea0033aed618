// The vectors of the engine's block loops and the few operations on them that
// every such loop uses: four or eight float lanes, computed lane by lane with
// exactly the arithmetic of plain floats (no fused or reordered operations),
// so that a loop runs independent channels or frames side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A function whose block loops take eight floats to an instruction where the
// processor has 256-bit registers: on x86-64 it is built twice, with and
// without them, and the loader picks the one the processor runs. Both do the
// same IEEE operations on the same values.
// The thread sanitizer instruments the function that makes that choice, which
// the loader runs before the sanitizer's runtime is up: those builds keep one
// version. QUILL_PLAIN_LOOPS keeps only the version without them, so that a
// build on a processor that has them can check that both sound the same.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(QUILL_PLAIN_LOOPS)
#define QUILL_WIDE_LOOPS [[gnu::target_clones("avx2", "default")]]
#else
#define QUILL_WIDE_LOOPS
#endif

namespace quill {

// Eight lanes are two four-lane halves to the compiler, or one 256-bit
// register where the function that uses them is built for one; passing them
// by value changes nothing between the two, which -Wpsabi would warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

using Lanes = float __attribute__((vector_size(16)));
using Lanes8 = float __attribute__((vector_size(32)));
// Whole-number lanes of the same widths. A comparison of float lanes gives
// them: all ones in a lane where it holds, zero where not.
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
// Unsigned lanes, for bit arithmetic that wraps.
using Words4 = std::uint32_t __attribute__((vector_size(16)));
using Words8 = std::uint32_t __attribute__((vector_size(32)));
// Four doubles, and the 64-bit lanes their comparisons give.
using Doubles4 = double __attribute__((vector_size(32)));
using Longs4 = std::int64_t __attribute__((vector_size(32)));

// The vector types of W float lanes (W = 4 or 8).
template <std::size_t W>
struct LaneWidth;
template <>
struct LaneWidth<4> {
    using Floats = Lanes;
    using Ints = Ints4;
    using Words = Words4;
};
template <>
struct LaneWidth<8> {
    using Floats = Lanes8;
    using Ints = Ints8;
    using Words = Words8;
};
template <std::size_t W>
using LanesOf = typename LaneWidth<W>::Floats;
// The whole-number lanes of the float vector V's width.
template <class V>
using IntsOf = typename LaneWidth<sizeof(V) / sizeof(float)>::Ints;
template <class V>
using WordsOf = typename LaneWidth<sizeof(V) / sizeof(float)>::Words;

// Every lane x (a negative zero stays negative).
template <class V = Lanes>
[[gnu::always_inline]] inline V splat(float x) noexcept {
    if constexpr (sizeof(V) == sizeof(Lanes)) return V{x, x, x, x};
    else return V{x, x, x, x, x, x, x, x};
}

// Lane by lane: `when` set (all ones) picks a, else b, bit for bit.
template <class V, class M>
[[gnu::always_inline]] inline V select(M when, V a, V b) noexcept {
    return reinterpret_cast<V>((reinterpret_cast<M>(a) & when) | (reinterpret_cast<M>(b) & ~when));
}

// Unaligned loads and stores of four or eight consecutive floats.
[[gnu::always_inline]] inline Lanes load4(const float* p) noexcept {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store4(float* p, Lanes v) noexcept { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline Lanes8 load8(const float* p) noexcept {
    Lanes8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store8(float* p, Lanes8 v) noexcept { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline Doubles4 load_doubles4(const double* p) noexcept {
    Doubles4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Rows to columns: lane j of vector i becomes lane i of vector j. Only data
// moves; no value changes.
[[gnu::always_inline]] inline void transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept {
    const Lanes t0 = __builtin_shuffle(a, b, Ints4{0, 4, 1, 5});
    const Lanes t1 = __builtin_shuffle(a, b, Ints4{2, 6, 3, 7});
    const Lanes t2 = __builtin_shuffle(c, d, Ints4{0, 4, 1, 5});
    const Lanes t3 = __builtin_shuffle(c, d, Ints4{2, 6, 3, 7});
    a = __builtin_shuffle(t0, t2, Ints4{0, 1, 4, 5});
    b = __builtin_shuffle(t0, t2, Ints4{2, 3, 6, 7});
    c = __builtin_shuffle(t1, t3, Ints4{0, 1, 4, 5});
    d = __builtin_shuffle(t1, t3, Ints4{2, 3, 6, 7});
}

[[gnu::always_inline]] inline void transpose8(Lanes8& r0, Lanes8& r1, Lanes8& r2, Lanes8& r3, Lanes8& r4,
                                              Lanes8& r5, Lanes8& r6, Lanes8& r7) noexcept {
    constexpr Ints8 LO{0, 8, 1, 9, 4, 12, 5, 13}, HI{2, 10, 3, 11, 6, 14, 7, 15};
    const Lanes8 t0 = __builtin_shuffle(r0, r1, LO), t1 = __builtin_shuffle(r0, r1, HI);
    const Lanes8 t2 = __builtin_shuffle(r2, r3, LO), t3 = __builtin_shuffle(r2, r3, HI);
    const Lanes8 t4 = __builtin_shuffle(r4, r5, LO), t5 = __builtin_shuffle(r4, r5, HI);
    const Lanes8 t6 = __builtin_shuffle(r6, r7, LO), t7 = __builtin_shuffle(r6, r7, HI);
    constexpr Ints8 PAIR_LO{0, 1, 8, 9, 4, 5, 12, 13}, PAIR_HI{2, 3, 10, 11, 6, 7, 14, 15};
    const Lanes8 u0 = __builtin_shuffle(t0, t2, PAIR_LO), u1 = __builtin_shuffle(t0, t2, PAIR_HI);
    const Lanes8 u2 = __builtin_shuffle(t1, t3, PAIR_LO), u3 = __builtin_shuffle(t1, t3, PAIR_HI);
    const Lanes8 u4 = __builtin_shuffle(t4, t6, PAIR_LO), u5 = __builtin_shuffle(t4, t6, PAIR_HI);
    const Lanes8 u6 = __builtin_shuffle(t5, t7, PAIR_LO), u7 = __builtin_shuffle(t5, t7, PAIR_HI);
    constexpr Ints8 HALF_LO{0, 1, 2, 3, 8, 9, 10, 11}, HALF_HI{4, 5, 6, 7, 12, 13, 14, 15};
    r0 = __builtin_shuffle(u0, u4, HALF_LO), r4 = __builtin_shuffle(u0, u4, HALF_HI);
    r1 = __builtin_shuffle(u1, u5, HALF_LO), r5 = __builtin_shuffle(u1, u5, HALF_HI);
    r2 = __builtin_shuffle(u2, u6, HALF_LO), r6 = __builtin_shuffle(u2, u6, HALF_HI);
    r3 = __builtin_shuffle(u3, u7, HALF_LO), r7 = __builtin_shuffle(u3, u7, HALF_HI);
}

#pragma GCC diagnostic pop

}  // namespace quill
