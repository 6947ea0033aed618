#include "treska/engine2/arpeggiator.hpp"

#include "treska/utils/random.hpp"

namespace quill::treska {
namespace {

bool outside(std::int32_t x, std::int32_t count) noexcept {
    return x < 0 || x >= count;
}

}  // namespace

void Arpeggiator::clock(std::int32_t num_notes) noexcept {
    const std::int32_t n = num_notes;
    if (n <= 0) return;
    if (n == 1 && range_ == 1) {
        note_ = 0;
        octave_ = 0;
        return;
    }
    if (mode_ == ArpeggiatorMode::Up) direction_ = 1;
    if (mode_ == ArpeggiatorMode::Down) direction_ = -1;

    if (mode_ == ArpeggiatorMode::Random) {
        const auto range = static_cast<std::uint32_t>(range_ < 1 ? 1 : range_);
        const auto count = static_cast<std::uint32_t>(n);
        // A different pair always exists here (two notes or two octaves).
        for (;;) {
            const std::uint32_t h = Random::get_word();
            const auto octave = static_cast<std::int32_t>((h / 16u) % range);
            const auto note = static_cast<std::int32_t>((h >> 20) % count);
            if (octave != octave_ || note != note_) {
                octave_ = octave;
                note_ = note;
                return;
            }
        }
    }

    if (mode_ == ArpeggiatorMode::UpDown) {
        step_up_down(n);
        return;
    }

    std::int32_t f = note_ + direction_;
    if (outside(f, n)) {
        octave_ += direction_;
        f = direction_ < 1 ? n - 1 : 0;
        if (outside(octave_, range_)) octave_ = direction_ < 1 ? range_ - 1 : 0;
    }
    note_ = f < 0 ? 0 : f;
}

// Walks on past the last note into the next octave; past the last octave it
// turns round onto the neighbour of the turning note.
void Arpeggiator::step_up_down(std::int32_t n) noexcept {
    std::int32_t f = note_ + direction_;
    // Every state settles within two passes; the bound only guards the loop.
    for (int pass = 0; pass < 4; ++pass) {
        if (outside(f, n)) {
            octave_ += direction_;
            f = direction_ < 1 ? n - 1 : 0;
        }
        if (!outside(octave_, range_)) break;
        if (direction_ > 0) {
            f = n - 2;
            octave_ = range_ - 1;
        } else {
            f = 1;
            octave_ = 0;
        }
        direction_ = -direction_;
    }
    note_ = f < 0 ? 0 : f;
}

}  // namespace quill::treska
