// Four float lanes, computed lane by lane with exactly the arithmetic of
// plain floats (no fused or reordered operations): the engine's block loops
// use them to run independent channels or frames side by side.
#pragma once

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

using Lanes = float __attribute__((vector_size(16)));

inline Lanes splat(float x) noexcept { return Lanes{x, x, x, x}; }

// Unaligned loads and stores of four consecutive floats.
inline Lanes load4(const float* p) noexcept {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Lanes v) noexcept { std::memcpy(p, &v, sizeof v); }

using LaneIndex = int __attribute__((vector_size(16)));

// Rows to columns: lane j of vector i becomes lane i of vector j.
inline void transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept {
    const Lanes t0 = __builtin_shuffle(a, b, LaneIndex{0, 4, 1, 5});
    const Lanes t1 = __builtin_shuffle(a, b, LaneIndex{2, 6, 3, 7});
    const Lanes t2 = __builtin_shuffle(c, d, LaneIndex{0, 4, 1, 5});
    const Lanes t3 = __builtin_shuffle(c, d, LaneIndex{2, 6, 3, 7});
    a = __builtin_shuffle(t0, t2, LaneIndex{0, 1, 4, 5});
    b = __builtin_shuffle(t0, t2, LaneIndex{2, 3, 6, 7});
    c = __builtin_shuffle(t1, t3, LaneIndex{0, 1, 4, 5});
    d = __builtin_shuffle(t1, t3, LaneIndex{2, 3, 6, 7});
}

}  // namespace quill
