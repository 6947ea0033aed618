// Number helpers shared by the whole program.
//
// Every float-to-integer conversion goes through sat_cast (saturating, NaN -> 0);
// min/max/clamp follow std::fmax semantics (a NaN operand yields the other one);
// "modulo" is Euclidean (never negative); "rounded" is half away from zero.
// All of these are usable on the audio thread: no allocation, no exceptions.
#pragma once

#include <cassert>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>

namespace quill {

inline constexpr float PI = std::numbers::pi_v<float>;

// Float -> integer conversion that truncates toward zero, saturates at the
// target's range and maps NaN to 0.
template <std::integral T, std::floating_point F>
constexpr T sat_cast(F x) noexcept {
    if (x != x) return T{0};
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (x <= static_cast<F>(lo)) return lo;
    // hi may not be representable in F; anything at or past its rounded value saturates.
    if (x >= static_cast<F>(hi)) return hi;
    return static_cast<T>(x);
}

// Integer -> narrower integer, clamped to the target's range.
template <std::integral T, std::integral S>
constexpr T narrow_clamp(S x) noexcept {
    using W = std::conditional_t<std::is_signed_v<S>, long long, unsigned long long>;
    if constexpr (std::is_signed_v<S> && !std::is_signed_v<T>) {
        if (x < 0) return T{0};
    }
    if constexpr (std::is_signed_v<T> && !std::is_signed_v<S>) {
        if (static_cast<unsigned long long>(x) >
            static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(x);
    } else {
        if (static_cast<W>(x) < static_cast<W>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (static_cast<W>(x) > static_cast<W>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(x);
    }
}

// NaN-safe maximum and minimum: when one operand is NaN the other is returned.
template <std::floating_point F>
constexpr F fmax_nan(F a, F b) noexcept {
    if (a != a) return b;
    if (b != b) return a;
    return a < b ? b : a;
}

template <std::floating_point F>
constexpr F fmin_nan(F a, F b) noexcept {
    if (a != a) return b;
    if (b != b) return a;
    return b < a ? b : a;
}

// NaN-safe clamp: a NaN value yields lo. lo must not exceed hi.
template <std::floating_point F>
constexpr F clamp_nan(F x, F lo, F hi) noexcept {
    assert(!(hi < lo) && "clamp_nan: lo > hi");
    return fmin_nan(fmax_nan(x, lo), hi);
}

// Integer clamp with the same argument order as std::clamp, asserting lo <= hi.
template <typename T>
    requires std::integral<T>
constexpr T clamp_int(T x, T lo, T hi) noexcept {
    assert(!(hi < lo) && "clamp_int: lo > hi");
    return x < lo ? lo : (hi < x ? hi : x);
}

// Euclidean modulo: the result lies in [0, |b|). b must not be 0.
template <std::integral T>
constexpr T euclid_mod(T a, T b) noexcept {
    assert(b != 0 && "euclid_mod by zero");
    if constexpr (std::is_signed_v<T>) {
        T r = a % b;
        if (r < 0) r += (b < 0 ? -b : b);
        return r;
    } else {
        return a % b;
    }
}

// Floor division that pairs with euclid_mod for positive divisors.
template <std::integral T>
constexpr T floor_div(T a, T b) noexcept {
    assert(b != 0 && "floor_div by zero");
    T q = a / b;
    if constexpr (std::is_signed_v<T>) {
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    }
    return q;
}

// Wraps x into [0, 1).
template <std::floating_point F>
inline F wrap01(F x) noexcept {
    // Inside (0, 1) the floor is 0 and x - 0 is x itself: no floor to take.
    // (A zero goes the long way: -0 - floor(-0) is +0.)
    if (x > F(0) && x < F(1)) return x;
    F r = x - std::floor(x);
    // x - floor(x) can round up to exactly 1 for tiny negative x.
    return r >= F(1) ? F(0) : r;
}

// std::round for floats, without the library call: half away from zero, the
// sign of a zero kept, NaN and infinities as they are.
inline float round_float(float x) noexcept {
    if (!(std::fabs(x) < 8388608.0f)) return x;  // whole already, infinite or NaN
    const auto i = static_cast<std::int32_t>(x);
    const float t = static_cast<float>(i);
    const float frac = x - t;  // exact below 2^23
    const float r = frac >= 0.5f ? t + 1.0f : frac <= -0.5f ? t - 1.0f : t;
    return std::copysign(r, x);
}

// Rounds half away from zero and saturates into T (NaN -> 0).
template <std::integral T, std::floating_point F>
inline T round_sat(F x) noexcept {
    // Below 2^23 the truncation and the fraction are exact, so the rounding
    // needs no library call; the result is std::round's.
    if (std::fabs(x) < F(8388608)) {  // false for NaN
        const auto i = static_cast<long long>(x);
        const F frac = x - static_cast<F>(i);
        const long long r = frac >= F(0.5) ? i + 1 : frac <= F(-0.5) ? i - 1 : i;
        return sat_cast<T>(static_cast<F>(r));  // exact: std::round(x) is this value
    }
    return sat_cast<T>(std::round(x));
}

}  // namespace quill
