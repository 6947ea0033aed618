// Installing the factory sample library, its web page and the tutorial folder
// from the folder "library" beside the program into the data folders, at every
// start. Silent unless a copy fails; a failure never stops the start-up.
#pragma once

#include <filesystem>

#include "util/result.hpp"

namespace quill {

// Where the three parts of the library go.
struct LibraryTargets {
    std::filesystem::path factory;       // the installed FACTORY folder
    std::filesystem::path samples_page;  // factory-samples.html; empty: not installed
    std::filesystem::path tutorial;      // the tutorial folder of the data folder

    // factory_dir, samples_page_path and <data folder>/tutorial.
    static LibraryTargets current();
};

// Installs from `program_dir`/library, when that is a folder:
//  1. FACTORY, when its .stamp can be read and differs from the installed one's
//     (or there is none): the installed folder is deleted and copied whole, the
//     .stamp last, so an interrupted copy is redone at the next start;
//  2. factory-samples.html, when the installed page is missing or of another size;
//  3. tutorial, each file copied when missing or of another size, never deleted.
// Missing parts are skipped. The first failure ends the installation and gives
// the system's error text; what was copied so far stays.
// Thread: UI (start-up, before any other thread exists)
Status install_library_from(const std::filesystem::path& program_dir, const LibraryTargets& targets);

// Installs from beside the running program (found through /proc/self/exe) into
// LibraryTargets::current(). A failure prints one line,
// "could not install the sample library: {}", to standard error.
// Thread: UI (start-up, before any other thread exists)
void install_sample_library();

}  // namespace quill
