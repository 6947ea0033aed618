// Copying a folder tree file by file, for installing the library beside the program.
#pragma once

#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace quill {

// Copies every entry of `source` into `target` (created with its missing parents),
// folders recursively, in the order the system lists them. Each file replaces the
// one at its destination atomically (a temporary copy renamed over it). With
// `skip_same`, a file whose destination has the same size is left alone (equal
// sizes count as the same file, whatever the content), and so is a file when
// neither it nor its destination can be examined.
//
// `copy_last` names an entry of `source` itself that is copied only after every
// other entry has been copied and the file system flushed to disk: a version
// stamp written last marks a complete copy, even after a crash.
//
// The first failure ends the copy and gives the system's error text; what was
// copied so far stays.
// Thread: UI (start-up; blocking I/O)
Status copy_folder(const std::filesystem::path& source, const std::filesystem::path& target, bool skip_same,
                   std::string_view copy_last = {});

}  // namespace quill
