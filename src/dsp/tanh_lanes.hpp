// The engine's tanh: std::tanh of four or eight floats at once (or of one),
// bit for bit the values of the C library the engine is built against
// (x86-64 glibc's single-precision tanh and the expm1 it calls), so that a
// block loop can take four or eight frames at a time without changing a
// single output sample.
//
// Every lane goes through the same steps as the library's scalar code, the
// branches of which become lane selections: the argument reduction by
// multiples of ln 2, the rational approximation of expm1 on the reduced
// argument, the exponent adjustment, then tanh's own formula for its range.
// The operations are plain IEEE single-precision ones in the library's order
// (the build contracts nothing into fused operations), so flush-to-zero
// treats them as it treats the library's.
//
// Elsewhere than x86-64 the lanes call std::tanh one by one.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/lanes.hpp"

namespace quill {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#if defined(__x86_64__)

namespace tanh_detail {

template <class V>
[[gnu::always_inline]] inline IntsOf<V> bits(V x) noexcept {
    return reinterpret_cast<IntsOf<V>>(x);
}
template <class V>
[[gnu::always_inline]] inline V floats(IntsOf<V> i) noexcept {
    return reinterpret_cast<V>(i);
}
template <class V>
[[gnu::always_inline]] inline WordsOf<V> words(V x) noexcept {
    return reinterpret_cast<WordsOf<V>>(x);
}
template <class V>
[[gnu::always_inline]] inline V from_words(WordsOf<V> w) noexcept {
    return reinterpret_cast<V>(w);
}
template <class V>
[[gnu::always_inline]] inline IntsOf<V> all_int(std::int32_t v) noexcept {
    return IntsOf<V>{} + v;
}

// expm1 of arguments in [2, 44) (positive) or (-2, -2^-54] (negative): the
// ranges tanh asks for. Larger or non-finite arguments never come here.
template <class V>
[[gnu::always_inline]] inline V expm1_for_tanh(V x) noexcept {
    using I = IntsOf<V>;
    const V one = splat<V>(1.0f);
    const I hx_signed = bits(x);
    const I hx = hx_signed & all_int<V>(0x7fffffff);
    const I negative = hx_signed < all_int<V>(0);

    // Argument reduction: x = k ln2 + r, |r| <= ln2 / 2, r = hi - lo.
    const V ln2_hi = splat<V>(6.9313812256e-01f), ln2_lo = splat<V>(9.0580006145e-06f);
    const V invln2 = splat<V>(1.4426950216e+00f);
    const I reduce = hx > all_int<V>(0x3eb17218);              // |x| > ln2 / 2
    const I near_one = reduce & (hx < all_int<V>(0x3F851592));  // and |x| < 1.5 ln2
    // k = +-1 near one ln2, else the rounded quotient.
    const V half = select(negative, splat<V>(-0.5f), splat<V>(0.5f));
    const I k_far = __builtin_convertvector(invln2 * x + half, I);
    const I k_near = select(negative, all_int<V>(-1), all_int<V>(1));
    const I k = select(near_one, k_near, select(reduce, k_far, all_int<V>(0)));
    const V t_far = __builtin_convertvector(k_far, V);
    const V hi_near = select(negative, x + ln2_hi, x - ln2_hi);
    const V lo_near = select(negative, -ln2_lo, ln2_lo);
    const V hi_far = x - t_far * ln2_hi;
    const V lo_far = t_far * ln2_lo;
    const V hi = select(near_one, hi_near, hi_far);
    const V lo = select(near_one, lo_near, lo_far);
    const V reduced = hi - lo;
    const V c = (hi - reduced) - lo;
    const V r = select(reduce, reduced, x);
    const I tiny = hx < all_int<V>(0x33000000);  // |x| < 2^-25: x itself

    // The approximation on the reduced argument.
    const V q1 = splat<V>(-3.3333335072e-02f), q2 = splat<V>(1.5873016091e-03f), q3 = splat<V>(-7.9365076090e-05f),
            q4 = splat<V>(4.0082177293e-06f), q5 = splat<V>(-2.0109921195e-07f);
    const V hfx = splat<V>(0.5f) * r;
    const V hxs = r * hfx;
    const V r1 = one + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const V t = splat<V>(3.0f) - r1 * hfx;
    V e = hxs * ((r1 - t) / (splat<V>(6.0f) - r * t));
    const V k_zero = r - (r * e - hxs);

    e = r * (e - c) - c;
    e -= hxs;
    const V k_minus_one = splat<V>(0.5f) * (r - e) - splat<V>(0.5f);
    const V k_one =
        select(r < splat<V>(-0.25f), splat<V>(-2.0f) * (e - (r + splat<V>(0.5f))), one + splat<V>(2.0f) * (r - e));
    using W = WordsOf<V>;
    const W exponent = reinterpret_cast<W>(k) << 23;
    // k <= -2 or k > 56: 1 - (e - r) scaled by 2^k, less one.
    const V wide = from_words<V>(words(one - (e - r)) + exponent) - one;
    // 2 <= k < 23: (1 - 2^-k) - (e - r), scaled by 2^k.
    const V two_to_minus_k = from_words<V>((W{} + 0x7fu - reinterpret_cast<W>(k)) << 23);
    const V mid = from_words<V>(words((one - two_to_minus_k) - (e - r)) + exponent);
    // 23 <= k <= 56: (r - (e + 2^-k)) + 1, scaled by 2^k.
    const V high = from_words<V>(words((r - (e + two_to_minus_k)) + one) + exponent);

    V y = select((k <= all_int<V>(-2)) | (k > all_int<V>(56)), wide, select(k < all_int<V>(23), mid, high));
    y = select(k == all_int<V>(1), k_one, y);
    y = select(k == all_int<V>(-1), k_minus_one, y);
    y = select(k == all_int<V>(0), k_zero, y);
    return select(tiny, x, y);
}

template <class V>
[[gnu::always_inline]] inline V tanh_lanes(V x) noexcept {
    using I = IntsOf<V>;
    const V one = splat<V>(1.0f), two = splat<V>(2.0f);
    const I jx = bits(x);
    const I ix = jx & all_int<V>(0x7fffffff);
    const I negative = jx < all_int<V>(0);
    const V ax = floats<V>(ix);

    // |x| >= 1: 1 - 2 / (expm1(2|x|) + 2); below: -t / (t + 2), t = expm1(-2|x|).
    // Lanes of 22 or more, infinite or NaN take other values below: their
    // expm1 runs on 0, so that every conversion stays in range.
    const I large = ix >= all_int<V>(0x3f800000);
    const I finite = ix < all_int<V>(0x41b00000);
    const V t = expm1_for_tanh(select(finite, select(large, two * ax, -two * ax), V{}));
    const V z = select(large, one - two / (t + two), -t / (t + two));
    // |x| >= 22: one (1 - 1e-30 rounds to it).
    const V z_sat = select(finite, z, splat<V>(1.0f - 1.0e-30f));
    V y = select(negative, -z_sat, z_sat);
    // The smallest values: x (1 + x); zero keeps its sign.
    y = select(ix < all_int<V>(0x24000000), x * (one + x), y);
    y = select(ix == all_int<V>(0), x, y);
    // Infinities give +-1, NaN stays NaN.
    const V edge = select(negative, one / x - one, one / x + one);
    return select(ix >= all_int<V>(0x7f800000), edge, y);
}

}  // namespace tanh_detail

[[gnu::always_inline]] inline Lanes tanh4(Lanes x) noexcept { return tanh_detail::tanh_lanes(x); }
[[gnu::always_inline]] inline Lanes8 tanh8(Lanes8 x) noexcept { return tanh_detail::tanh_lanes(x); }

#else

inline Lanes tanh4(Lanes x) noexcept {
    return Lanes{std::tanh(x[0]), std::tanh(x[1]), std::tanh(x[2]), std::tanh(x[3])};
}

inline Lanes8 tanh8(Lanes8 x) noexcept {
    Lanes8 y;
    for (int k = 0; k < 8; ++k) y[k] = std::tanh(x[k]);
    return y;
}

#endif

// The same tanh of one value, for a loop that must take its frames one by one.
[[gnu::always_inline]] inline float tanh1(float x) noexcept { return tanh4(splat(x))[0]; }

#pragma GCC diagnostic pop

}  // namespace quill
