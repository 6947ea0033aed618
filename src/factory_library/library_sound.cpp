#include "factory_library/library_sound.hpp"

#include "util/num.hpp"

namespace quill {

std::size_t library_frames(double seconds) noexcept {
    return round_sat<std::size_t>(seconds * double(LIBRARY_RATE));
}

}  // namespace quill
