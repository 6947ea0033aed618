// Opening a local file (the help page) with the desktop's default program.
#pragma once

#include <filesystem>

#include "ui/desktop/spawn.hpp"
#include "util/result.hpp"

namespace quill::desktop {

// Starts "xdg-open" with the path as its one argument and returns without
// waiting for it. Fails with "Cannot open {path} (error {errno})" when
// xdg-open cannot be started. xdg-open itself ends with a code other than 0
// when no program opens the file (3: none is set up for it); while the program
// it started runs, xdg-open may run too.
Result<StartedProgram> open_with_shell(const std::filesystem::path& path);

}  // namespace quill::desktop
