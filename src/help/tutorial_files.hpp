// The beginner tutorials carried inside the program: their pages, scripts,
// style sheet and pictures, compiled in from the tutorial folder of the
// sources by the build (tools/embed_tutorial.cpp).
#pragma once

#include <span>
#include <string_view>

namespace quill {

struct TutorialFile {
    std::string_view path;   // relative, "/" between folders
    std::string_view bytes;  // the file's content
};

// Every file, in the order they are written: index.html, the shared files,
// then per tutorial its pictures, episode.js and index.html.
std::span<const TutorialFile> tutorial_files();

// 16 lower-case hexadecimal characters that tell this set of files from any
// other (a hash of their paths and bytes).
extern const std::string_view TUTORIAL_STAMP;

}  // namespace quill
