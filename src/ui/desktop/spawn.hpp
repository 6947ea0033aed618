// Starting other programs by name (looked up on PATH) with an argument vector:
// never through a shell, so no argument is ever read as shell syntax.
#pragma once

#include <string>
#include <vector>

#include "util/result.hpp"

namespace quill::desktop {

struct ProgramOutput {
    int exit_code = -1;  // -1 when the program did not end normally (a signal)
    std::string out;     // its standard output
    std::string err;     // its standard error
};

// Runs argv[0] with the arguments argv[1..], standard input empty, and waits
// for it. Fails, with the system's text, when the program cannot be started.
Result<ProgramOutput> run_program(const std::vector<std::string>& argv);

// Starts argv[0] and returns at once; a thread of its own waits for the child,
// so it never lingers as a zombie. Returns 0, or the error number when the
// program could not be started.
int start_program(const std::vector<std::string>& argv);

}  // namespace quill::desktop
