// Four float lanes, computed lane by lane with exactly the arithmetic of
// plain floats (no fused or reordered operations): the engine's block loops
// use them to run independent channels or frames side by side.
#pragma once

#include <cstring>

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

}  // namespace quill
