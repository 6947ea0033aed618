// A rising sawtooth from 0 to 1 whose reset is corrected with a band-limited
// step at its exact sub-sample position.
#pragma once

namespace quill::treska {

struct BlepSaw {
    float phase = 0.5f;
    float next_sample = 0.0f;

    // One sample at `frequency` cycles per sample (0 < frequency < 1).
    float step(float frequency) noexcept {
        phase += frequency;
        float this_sample = next_sample;
        float next = 0.0f;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            const float t = phase / frequency;
            this_sample -= 0.5f * t * t;
            next = 0.5f * (1.0f - t) * (1.0f - t);
        }
        next_sample = next + phase;
        return this_sample;
    }
};

}  // namespace quill::treska
