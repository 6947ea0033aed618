// Cost of one synthesis voice per model: a held note with mid controls,
// the low-pass gate included. "per_sample" is the time per output frame.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "treska/voice.hpp"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using namespace quill;

void BM_Model(benchmark::State& state) {
#if defined(__SSE__) || defined(__x86_64__)
    // The engine renders with flush-to-zero and denormals-are-zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    Voice voice(24, 48000.0f);
    voice.init();
    Patch patch;
    patch.model = static_cast<unsigned>(state.range(0));
    patch.note = 48.0f;
    patch.harmonics = 0.3f;
    patch.timbre = 0.6f;
    patch.morph = 0.4f;
    std::array<float, 24> out{}, aux{};
    for (auto _ : state) {
        voice.render(patch, 1.0f, 1.0f, out, aux);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(aux.data());
    }
    state.SetLabel(std::string(SYNTH_MODEL_NAMES[patch.model]));
    // Seconds per output frame, shown with an SI prefix ("40n" is 40 ns).
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 24.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Every model slot, 0..23.
BENCHMARK(BM_Model)->DenseRange(0, static_cast<int>(SYNTH_MODEL_COUNT) - 1);

}  // namespace
