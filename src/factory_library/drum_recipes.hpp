// The drum sounds of the factory library, synthesised from sines, noise and
// filters. Each returns the raw sound; finish_sound sets its level and fades.
#pragma once

#include "factory_library/library_sound.hpp"

namespace quill {

LibrarySound round_kick();
LibrarySound tight_snare();
LibrarySound ghost_snare();
LibrarySound low_tom();
LibrarySound wide_clap();
LibrarySound wood_block();
LibrarySound shaker();

}  // namespace quill
