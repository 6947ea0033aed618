// Eight vectors of eight floats, rows to columns: the block loops that run
// eight channels side by side read and write eight frames of each at a time.
// Only data moves; no value changes.
#pragma once

#include "dsp/tanh_lanes.hpp"

namespace quill {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Lane j of vector i becomes lane i of vector j.
[[gnu::always_inline]] inline void transpose8(Lanes8& r0, Lanes8& r1, Lanes8& r2, Lanes8& r3, Lanes8& r4,
                                              Lanes8& r5, Lanes8& r6, Lanes8& r7) noexcept {
    using I = int __attribute__((vector_size(32)));
    constexpr I LO{0, 8, 1, 9, 4, 12, 5, 13}, HI{2, 10, 3, 11, 6, 14, 7, 15};
    const Lanes8 t0 = __builtin_shuffle(r0, r1, LO), t1 = __builtin_shuffle(r0, r1, HI);
    const Lanes8 t2 = __builtin_shuffle(r2, r3, LO), t3 = __builtin_shuffle(r2, r3, HI);
    const Lanes8 t4 = __builtin_shuffle(r4, r5, LO), t5 = __builtin_shuffle(r4, r5, HI);
    const Lanes8 t6 = __builtin_shuffle(r6, r7, LO), t7 = __builtin_shuffle(r6, r7, HI);
    constexpr I PAIR_LO{0, 1, 8, 9, 4, 5, 12, 13}, PAIR_HI{2, 3, 10, 11, 6, 7, 14, 15};
    const Lanes8 u0 = __builtin_shuffle(t0, t2, PAIR_LO), u1 = __builtin_shuffle(t0, t2, PAIR_HI);
    const Lanes8 u2 = __builtin_shuffle(t1, t3, PAIR_LO), u3 = __builtin_shuffle(t1, t3, PAIR_HI);
    const Lanes8 u4 = __builtin_shuffle(t4, t6, PAIR_LO), u5 = __builtin_shuffle(t4, t6, PAIR_HI);
    const Lanes8 u6 = __builtin_shuffle(t5, t7, PAIR_LO), u7 = __builtin_shuffle(t5, t7, PAIR_HI);
    constexpr I HALF_LO{0, 1, 2, 3, 8, 9, 10, 11}, HALF_HI{4, 5, 6, 7, 12, 13, 14, 15};
    r0 = __builtin_shuffle(u0, u4, HALF_LO), r4 = __builtin_shuffle(u0, u4, HALF_HI);
    r1 = __builtin_shuffle(u1, u5, HALF_LO), r5 = __builtin_shuffle(u1, u5, HALF_HI);
    r2 = __builtin_shuffle(u2, u6, HALF_LO), r6 = __builtin_shuffle(u2, u6, HALF_HI);
    r3 = __builtin_shuffle(u3, u7, HALF_LO), r7 = __builtin_shuffle(u3, u7, HALF_HI);
}

#pragma GCC diagnostic pop

}  // namespace quill
