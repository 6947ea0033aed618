// Steps through the notes of a chord over one, two or four octaves: up,
// down, up and down (without repeating the turning note) or at random.
#pragma once

#include <cstdint>

namespace quill::treska {

enum class ArpeggiatorMode : std::uint8_t { Up = 0, Down = 1, UpDown = 2, Random = 3 };

class Arpeggiator {
public:
    void init() noexcept { *this = Arpeggiator{}; }

    // Moves to the next note of a chord of `num_notes` notes. Random mode
    // draws from the shared random source until the (octave, note) pair changes.
    // Thread: audio
    void clock(std::int32_t num_notes) noexcept;

    void set_mode(ArpeggiatorMode mode) noexcept { mode_ = mode; }
    void set_range(std::int32_t octaves) noexcept { range_ = octaves; }

    ArpeggiatorMode mode() const noexcept { return mode_; }
    std::int32_t range() const noexcept { return range_; }
    std::int32_t note() const noexcept { return note_; }
    std::int32_t octave() const noexcept { return octave_; }

private:
    void step_up_down(std::int32_t num_notes) noexcept;

    std::int32_t range_ = 1;
    std::int32_t note_ = 0;
    std::int32_t octave_ = 0;
    std::int32_t direction_ = 1;
    ArpeggiatorMode mode_ = ArpeggiatorMode::Up;
};

}  // namespace quill::treska
