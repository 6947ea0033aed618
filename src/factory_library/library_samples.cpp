/*
 * Runs the recipe of a table row, then finishes its sound with that row's settings.
 */
#include "factory_library/library_samples.hpp"

namespace quill {

LibrarySound make_library_sample(const LibrarySample& sample) {
    LibrarySound sound = sample.recipe();
    finish_sound(sound, sample.finish);
    return sound;
}

}  // namespace quill
