// One frame of stereo audio, and the rings that carry such frames between the
// engine and the audio devices (USB output feed, audio and USB inputs).
#pragma once

#include "engine/spsc_ring.hpp"

#include <cstdint>

namespace quill {

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

// A ring of stereo frames; its capacity is normally one second of frames at
// the rate of the device on the other end.
// Thread: any (not the audio thread; allocates)
inline RingEnds<StereoFrame> new_stereo(std::uint64_t capacity) {
    return SpscRing<StereoFrame>::create(capacity);
}

}  // namespace quill
