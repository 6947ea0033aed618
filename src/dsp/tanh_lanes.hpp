// std::tanh of four floats at once, bit for bit the values of the C library
// the engine is built against (x86-64 glibc's single-precision tanh and the
// expm1 it calls), so that a block loop can take four frames at a time
// without changing a single output sample.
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

#include "dsp/lanes.hpp"

namespace quill {

#if defined(__x86_64__)

namespace tanh_detail {

using Ints = std::int32_t __attribute__((vector_size(16)));

inline Ints bits(Lanes x) noexcept { return reinterpret_cast<Ints>(x); }
inline Lanes floats(Ints i) noexcept { return reinterpret_cast<Lanes>(i); }
inline Ints splat_int(std::int32_t v) noexcept { return Ints{v, v, v, v}; }

// `when` (all ones or zero per lane) picks a, else b.
inline Lanes pick(Ints when, Lanes a, Lanes b) noexcept { return floats((bits(a) & when) | (bits(b) & ~when)); }
inline Ints pick(Ints when, Ints a, Ints b) noexcept { return (a & when) | (b & ~when); }

// expm1 of arguments in [2, 44) (positive) or (-2, -2^-54] (negative): the
// ranges tanh asks for. Larger or non-finite arguments never come here.
inline Lanes expm1_for_tanh(Lanes x) noexcept {
    const Lanes one = splat(1.0f);
    const Ints hx_signed = bits(x);
    const Ints hx = hx_signed & splat_int(0x7fffffff);
    const Ints negative = hx_signed < splat_int(0);

    // Argument reduction: x = k ln2 + r, |r| <= ln2 / 2, r = hi - lo.
    const Lanes ln2_hi = splat(6.9313812256e-01f), ln2_lo = splat(9.0580006145e-06f);
    const Lanes invln2 = splat(1.4426950216e+00f);
    const Ints reduce = hx > splat_int(0x3eb17218);             // |x| > ln2 / 2
    const Ints near_one = reduce & (hx < splat_int(0x3F851592)); // and |x| < 1.5 ln2
    // k = +-1 near one ln2, else the rounded quotient.
    const Lanes half = pick(negative, splat(-0.5f), splat(0.5f));
    const Ints k_far = __builtin_convertvector(invln2 * x + half, Ints);
    const Ints k_near = pick(negative, splat_int(-1), splat_int(1));
    const Ints k = pick(near_one, k_near, pick(reduce, k_far, splat_int(0)));
    const Lanes t_far = __builtin_convertvector(k_far, Lanes);
    const Lanes hi_near = pick(negative, x + ln2_hi, x - ln2_hi);
    const Lanes lo_near = pick(negative, -ln2_lo, ln2_lo);
    const Lanes hi_far = x - t_far * ln2_hi;
    const Lanes lo_far = t_far * ln2_lo;
    const Lanes hi = pick(near_one, hi_near, hi_far);
    const Lanes lo = pick(near_one, lo_near, lo_far);
    const Lanes reduced = hi - lo;
    const Lanes c = (hi - reduced) - lo;
    const Lanes r = pick(reduce, reduced, x);
    const Ints tiny = hx < splat_int(0x33000000);  // |x| < 2^-25: x itself

    // The approximation on the reduced argument.
    const Lanes q1 = splat(-3.3333335072e-02f), q2 = splat(1.5873016091e-03f), q3 = splat(-7.9365076090e-05f),
                q4 = splat(4.0082177293e-06f), q5 = splat(-2.0109921195e-07f);
    const Lanes hfx = splat(0.5f) * r;
    const Lanes hxs = r * hfx;
    const Lanes r1 = one + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const Lanes t = splat(3.0f) - r1 * hfx;
    Lanes e = hxs * ((r1 - t) / (splat(6.0f) - r * t));
    const Lanes k_zero = r - (r * e - hxs);

    e = r * (e - c) - c;
    e -= hxs;
    const Lanes k_minus_one = splat(0.5f) * (r - e) - splat(0.5f);
    const Lanes k_one = pick(r < splat(-0.25f), splat(-2.0f) * (e - (r + splat(0.5f))), one + splat(2.0f) * (r - e));
    const Ints exponent = k << 23;
    // k <= -2 or k > 56: 1 - (e - r) scaled by 2^k, less one.
    const Lanes wide = floats(bits(one - (e - r)) + exponent) - one;
    // 2 <= k < 23: (1 - 2^-k) - (e - r), scaled by 2^k.
    const Lanes two_to_minus_k = floats((splat_int(0x7f) - k) << 23);
    const Lanes mid = floats(bits((one - two_to_minus_k) - (e - r)) + exponent);
    // 23 <= k <= 56: (r - (e + 2^-k)) + 1, scaled by 2^k.
    const Lanes high = floats(bits((r - (e + two_to_minus_k)) + one) + exponent);

    Lanes y = pick((k <= splat_int(-2)) | (k > splat_int(56)), wide, pick(k < splat_int(23), mid, high));
    y = pick(k == splat_int(1), k_one, y);
    y = pick(k == splat_int(-1), k_minus_one, y);
    y = pick(k == splat_int(0), k_zero, y);
    return pick(tiny, x, y);
}

}  // namespace tanh_detail

inline Lanes tanh4(Lanes x) noexcept {
    using namespace tanh_detail;
    const Lanes one = splat(1.0f), two = splat(2.0f);
    const Ints jx = bits(x);
    const Ints ix = jx & splat_int(0x7fffffff);
    const Ints negative = jx < splat_int(0);
    const Lanes ax = floats(ix);

    // |x| >= 1: 1 - 2 / (expm1(2|x|) + 2); below: -t / (t + 2), t = expm1(-2|x|).
    const Ints large = ix >= splat_int(0x3f800000);
    const Lanes t = expm1_for_tanh(pick(large, two * ax, -two * ax));
    const Lanes z = pick(large, one - two / (t + two), -t / (t + two));
    // |x| >= 22: one (1 - 1e-30 rounds to it).
    const Lanes z_sat = pick(ix < splat_int(0x41b00000), z, splat(1.0f - 1.0e-30f));
    Lanes y = pick(negative, -z_sat, z_sat);
    // The smallest values: x (1 + x); zero keeps its sign.
    y = pick(ix < splat_int(0x24000000), x * (one + x), y);
    y = pick(ix == splat_int(0), x, y);
    // Infinities give +-1, NaN stays NaN.
    const Lanes edge = pick(negative, one / x - one, one / x + one);
    return pick(ix >= splat_int(0x7f800000), edge, y);
}

#else

inline Lanes tanh4(Lanes x) noexcept {
    return Lanes{std::tanh(x[0]), std::tanh(x[1]), std::tanh(x[2]), std::tanh(x[3])};
}

#endif

}  // namespace quill
