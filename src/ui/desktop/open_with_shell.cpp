#include "ui/desktop/open_with_shell.hpp"

#include "ui/desktop/spawn.hpp"

namespace quill::desktop {

Status open_with_shell(const std::filesystem::path& path) {
    // A relative path starting with "-" would read as an option: name the same file as "./-...".
    std::string arg = path.string();
    if (!arg.empty() && arg.front() == '-') arg = "./" + arg;
    if (const int e = start_program({"xdg-open", arg}); e != 0)
        return Error{"Cannot open " + path.string() + " (error " + std::to_string(e) + ")"};
    return {};
}

}  // namespace quill::desktop
