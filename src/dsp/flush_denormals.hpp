// Flush-to-zero and denormals-are-zero for the scope of one object.
//
// Every thread that runs the engine or a synthesis voice holds one of these
// while it renders (the device callbacks and the offline drivers alike), so
// that decaying feedback paths never fall into slow subnormal arithmetic. The
// previous mode is put back when the guard goes out of scope.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace quill {

class ScopedFlushDenormals {
public:
    // Thread: any (lock-free); affects the calling thread only
    ScopedFlushDenormals() noexcept {
#if defined(__SSE__) || defined(__x86_64__)
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | FTZ_BIT | DAZ_BIT);
#elif defined(__aarch64__)
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
        const unsigned long long on = saved_ | (1ULL << 24);
        __asm__ __volatile__("msr fpcr, %0" : : "r"(on));
#endif
    }

    ~ScopedFlushDenormals() {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(saved_);
#elif defined(__aarch64__)
        __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_));
#endif
    }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__)
    static constexpr unsigned FTZ_BIT = 0x8000;  // MXCSR bit 15
    static constexpr unsigned DAZ_BIT = 0x0040;  // MXCSR bit 6
    unsigned saved_ = 0;
#else
    unsigned long long saved_ = 0;
#endif
};

}  // namespace quill
