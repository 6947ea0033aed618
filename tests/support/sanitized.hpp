// Sizes of long-running tests: a sanitizer build (QUILL_SANITIZED, set by the
// build's sanitize option) runs the same cases and checks with fewer
// repetitions, where more of them would add time but no coverage.
#pragma once

namespace quill::test_support {

#ifdef QUILL_SANITIZED
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif

// `full` in a plain build, `sanitized` under a sanitizer.
template <class T>
constexpr T sized(T full, T sanitized) noexcept {
    return SANITIZED ? sanitized : full;
}

}  // namespace quill::test_support
