// A square wave whose phase is hard-synced to a master phase at the note
// frequency; the slave runs faster or slower than the master by a ratio
// that follows the duty control. Band-limited at every edge and reset.
#pragma once

#include <cstddef>

namespace quill::treska {

// Slave-to-master frequency ratio for a duty control in [0, 1]: 0.51 at 0,
// just below 1 near 0.5, exactly 1 at 0.5 and rising to 5 at 1.
float sync_square_ratio(float duty) noexcept;

class SyncSquareOscillator {
public:
    void init() noexcept { *this = SyncSquareOscillator{}; }

    // Writes `size` samples in [-1, 1] (plus step corrections).
    // Thread: audio
    void render(float frequency, float duty, float* out, std::size_t size) noexcept;

private:
    float master_phase_ = 0.0f;
    float slave_phase_ = 0.0f;
    float next_sample_ = 0.0f;
    float master_frequency_ = 0.0f;
    float slave_frequency_ = 0.01f;
    bool high_ = false;
};

}  // namespace quill::treska
