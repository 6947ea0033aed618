/*
 * Turns lengths in seconds into frame counts and zero-filled channel buffers.
 */
#include "factory_library/library_sound.hpp"

#include "util/num.hpp"

namespace quill {

std::size_t library_frames(double seconds) noexcept {
    // For example, 0.45 s gives 21600 frames.
    return round_sat<std::size_t>(seconds * double(LIBRARY_RATE));
}

LibrarySound blank_sound(double seconds, bool stereo) {
    LibrarySound sound;
    sound.left.assign(library_frames(seconds), 0.0f);
    if (stereo) sound.right.assign(sound.left.size(), 0.0f);
    return sound;
}

}  // namespace quill
