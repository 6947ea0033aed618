// The effect sounds of the factory library.
#pragma once

#include "factory_library/library_sound.hpp"

namespace quill {

LibrarySound rising_sweep();
LibrarySound laser_zap();
LibrarySound noise_burst();

}  // namespace quill
