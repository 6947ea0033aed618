#include "ui/desktop/open_with_shell.hpp"


namespace quill::desktop {

Result<StartedProgram> open_with_shell(const std::filesystem::path& path) {
    // A relative path starting with "-" would read as an option: name the same file as "./-...".
    std::string arg = path.string();
    if (!arg.empty() && arg.front() == '-') arg = "./" + arg;
    Result<StartedProgram> started = start_program({"xdg-open", arg});
    if (!started) return Error{"Cannot open " + path.string() + " (error " + started.error() + ")"};
    return started;
}

}  // namespace quill::desktop
