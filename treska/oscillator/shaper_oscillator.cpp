/*
 * Produces a phase to be read elsewhere: the shared core calls a lambda once per sample, which
 * adds the scaled triangle to the master phase.
 */
#include "treska/oscillator/shaper_oscillator.hpp"

#include <cmath>

#include "treska/utils/units.hpp"

namespace quill::treska {

void ShaperOscillator::render(float master_frequency, float frequency, float pw, float amount,
                              float* out, std::size_t size, bool sync) noexcept {
    ParameterInterpolator amount_m(amount_, amount, size);
    if (sync) {
        core_.run<true>(master_frequency, frequency, pw, 0.0f, size,
                        [&](std::size_t i, float v, float m, float width) {
                            const float a = amount_m.next();
                            // The window is 0 at m = 0 and 1, which hides the shaper's restart,
                            // and 1 at m = 0.5. The factor (2 - window) broadens its top: 0.75
                            // becomes 0.9375.
                            const float window = 4.0f * m * (1.0f - m);
                            const float m4 = m * m * m * m;
                            out[i] = m + 2.0f * std::fabs(width - 0.5f) * (m4 - m) +
                                     a * v * (2.0f - window) * window;
                        });
    } else {
        core_.run<false>(master_frequency, frequency, pw, 0.0f, size,
                         [&](std::size_t i, float v, float m, float) {
                             out[i] = m + amount_m.next() * v;
                         });
    }
}

}  // namespace quill::treska
