// Opening a local file (the help page) with the desktop's default program.
#pragma once

#include <filesystem>

#include "util/result.hpp"

namespace quill::desktop {

// Starts "xdg-open" with the path as its one argument and returns without
// waiting for it. Fails with "Cannot open {path} (error {errno})" when
// xdg-open cannot be started; what the opened program does is not reported.
Status open_with_shell(const std::filesystem::path& path);

}  // namespace quill::desktop
