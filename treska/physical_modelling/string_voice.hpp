// One plucked string: a noise burst of one period (or a stream of random
// dust when free-running) through a low-pass excitation filter into a
// damped string.
#pragma once

#include <cstdint>

#include "treska/physical_modelling/string.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

struct StringVoiceControls {
    float frequency;
    float amount;  // non-linearity amount, 0..1
    StringNonLinearity mode;
    float brightness;
    float damping;
    float accent;
    float excitation_semitones;  // excitation cutoff above 4 x the frequency
    float dust_density;
    bool excite;    // a rising edge plucks this string
    bool free;      // unpatched: excite with dust
};

class StringVoice {
public:
    void init(float sample_rate) noexcept;
    void reset() noexcept { string_.reset(); }

    // Writes the filtered excitation into `excitation` and adds the string to `out`.
    // Thread: audio
    void render(const StringVoiceControls& c, float* excitation, float* out,
                std::size_t size) noexcept;

private:
    DampedString string_;
    Svf excitation_filter_;
    std::uint64_t burst_remaining_ = 0;
};

}  // namespace quill::treska
