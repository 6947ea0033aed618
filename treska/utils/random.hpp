// The one random source of the whole synthesis package: a 32-bit linear
// congruential generator whose single state every voice and model shares.
// Models draw from it in a fixed order per sample, on the audio thread only,
// so the sequence of draws is part of each model's sound.
#pragma once

#include <cstdint>

namespace quill::treska {

class Random {
public:
    // Thread: audio
    static std::uint32_t get_word() noexcept {
        state_ = state_ * 1664525u + 1013904223u;
        return state_;
    }

    // In [0, 1).
    // Thread: audio
    static float get_float() noexcept {
        return static_cast<float>(get_word()) * (1.0f / 4294967296.0f);
    }

private:
    friend void reseed_random_for_tests(std::uint32_t) noexcept;
    static inline std::uint32_t state_ = 33;
};

// Puts the shared state back to a known value. For tests only: the program
// never reseeds.
inline void reseed_random_for_tests(std::uint32_t seed = 33) noexcept { Random::state_ = seed; }

}  // namespace quill::treska
