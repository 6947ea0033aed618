// The synthesis voice of one track, as the engine sees it.
//
// This is the voice's outer shape only: construction for a block size and a
// rate, initialisation in its final storage, and one block of rendering from a
// patch and the two gate inputs. It renders silence until the synthesis
// models are built behind the same interface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace quill {

// The sound settings of one track voice for one block.
struct Patch {
    unsigned model = 0;      // 0..23
    float note = 48.0f;      // semitones, -119..120
    float harmonics = 0.5f;  // 0..1
    float timbre = 0.5f;     // 0..1
    float morph = 0.5f;      // 0..1
    float decay = 0.5f;      // 0..1
    float lpg_colour = 0.5f; // 0..1
};

class Voice {
public:
    // Builds the voice for blocks of `block_size` frames at `sample_rate`.
    // Thread: UI (allocates)
    Voice(std::size_t block_size, float sample_rate) noexcept
        : block_size_(block_size), sample_rate_(sample_rate) {}

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Sets every model to its starting state; called once, in final storage.
    // Thread: UI
    void init() noexcept { current_model_ = 0; }

    // Renders one block into `out` and `aux` (block_size frames each).
    // Thread: audio
    void render(const Patch& patch, float trigger, float level, std::span<float> out,
                std::span<float> aux) noexcept {
        std::fill(out.begin(), out.end(), 0.0f);
        std::fill(aux.begin(), aux.end(), 0.0f);
    }

    std::size_t block_size() const noexcept { return block_size_; }
    float sample_rate() const noexcept { return sample_rate_; }
    unsigned current_model() const noexcept { return current_model_; }

private:
    std::size_t block_size_;
    float sample_rate_;
    unsigned current_model_ = 0;
};

}  // namespace quill
