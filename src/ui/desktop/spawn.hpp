// Starting other programs by name (looked up on PATH) with an argument vector:
// never through a shell, so no argument is ever read as shell syntax.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace quill::desktop {

struct ProgramOutput {
    int exit_code = -1;  // -1 when the program did not end normally (a signal)
    std::string out;     // its standard output
    std::string err;     // its standard error
};

// A program started beside the caller (standard input empty), whose end the
// caller polls: its output is read as it comes, so a full pipe never stops it.
// Dropped while it runs, it is stopped as by stop().
// Thread: its owner's
class ChildProgram {
public:
    // Fails, with the system's text, when the program cannot be started.
    static Result<ChildProgram> start(const std::vector<std::string>& argv);
    ChildProgram(ChildProgram&& other) noexcept;
    ChildProgram& operator=(ChildProgram&& other) noexcept;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram();

    // Reads the output there is, without waiting; the program's output and
    // exit code once it has ended and closed its output.
    std::optional<ProgramOutput> poll();
    // SIGTERM, then SIGKILL when it has not ended after `grace`; reaped
    // within `grace` and a short bound after the kill.
    void stop(std::chrono::milliseconds grace);
    bool running() const noexcept { return pid_ > 0; }

private:
    ChildProgram() = default;
    void close_pipes() noexcept;
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    ProgramOutput output_;
};

// Starts argv[0] and returns at once; a thread of its own waits for the child,
// so it never lingers as a zombie. Returns 0, or the error number when the
// program could not be started.
int start_program(const std::vector<std::string>& argv);

}  // namespace quill::desktop
