// The four-segment envelope of the six-operator voice (segment 3 is the
// release). Segments 0-2 run while the gate is held and stop at the end of
// segment 2 (sustain); releasing the gate jumps to segment 3 from wherever
// the envelope is. Levels are in the owner's units: octaves for the pitch
// envelope, eighth-octave log units for an operator.
#pragma once

#include <array>
#include <cstdint>

namespace quill::treska {

class FmEnvelope {
public:
    // `start` of a segment that begins at the previous segment's level.
    static constexpr float FROM_PREVIOUS = -100.0f;

    enum class Shape { Linear, Operator };

    void init(float sample_rate) noexcept {
        increment_ = {0.001f, 0.001f, 0.001f, 0.001f};
        level_ = {1.0f, 0.5f, 0.25f, 0.0f};
        stage_ = 3;
        progress_ = 1.0f;
        start_ = FROM_PREVIOUS;
        scale_ = 44100.0f / sample_rate;
    }

    void set(const std::array<float, 4>& increment, const std::array<float, 4>& level) noexcept {
        for (std::size_t k = 0; k < 4; ++k) increment_[k] = increment[k] * scale_;
        level_ = level;
    }

    // Advances by one block whose length and time stretch are in `amount`
    // (block length x attack or release multiplier) and returns the new value.
    float step(bool gate, float amount, Shape shape) noexcept {
        if (gate) {
            if (stage_ == 3) begin_segment(0, shape);
            progress_ += increment_[stage_] * amount;
            if (progress_ >= 1.0f) {
                if (stage_ < 2) {
                    ++stage_;
                    progress_ = 0.0f;
                } else {
                    progress_ = 1.0f;
                }
                start_ = FROM_PREVIOUS;
            }
        } else {
            if (stage_ != 3) begin_segment(3, shape);
            progress_ += increment_[3] * amount;
            if (progress_ >= 1.0f) {
                progress_ = 1.0f;
                start_ = FROM_PREVIOUS;
            }
        }
        return value(shape);
    }

    float value(Shape shape) const noexcept {
        const float from = start_ == FROM_PREVIOUS ? level_[(stage_ + 3) % 4] : start_;
        const float to = level_[stage_];
        const float p = progress_;
        if (shape == Shape::Operator && to > from) {
            const float a = from > 6.7f ? from : 6.7f;
            const float b = to > 6.7f ? to : 6.7f;
            return a + (b - a) * p * (2.5f - p) * 0.666667f;
        }
        return from + (to - from) * p;
    }

    int stage() const noexcept { return stage_; }
    float progress() const noexcept { return progress_; }

private:
    void begin_segment(int stage, Shape shape) noexcept {
        start_ = value(shape);
        stage_ = stage;
        progress_ = 0.0f;
    }

    std::array<float, 4> increment_{};
    std::array<float, 4> level_{};
    int stage_ = 3;
    float progress_ = 1.0f;
    float start_ = FROM_PREVIOUS;
    float scale_ = 1.0f;
};

}  // namespace quill::treska
