// The metal sounds of the factory library: hats and a ride, made of detuned
// square waves (a clangorous, inharmonic spectrum) and noise above 5 kHz.
#pragma once

#include "factory_library/library_sound.hpp"

namespace quill {

LibrarySound closed_hat();
LibrarySound open_hat();
LibrarySound ride_cymbal();

}  // namespace quill
