// Starting other programs by name (looked up on PATH) with an argument vector:
// never through a shell, so no argument is ever read as shell syntax.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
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
    // Starts the program; start_error() holds the system's text when it
    // cannot be started.
    explicit ChildProgram(const std::vector<std::string>& argv);
    const std::string& start_error() const noexcept { return start_error_; }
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
    void close_pipes() noexcept;
    std::string start_error_;
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    ProgramOutput output_;
};

// A program started by start_program, which runs on by itself: never stopped
// by us, reaped by a thread of its own so that it never lingers as a zombie.
class StartedProgram {
public:
    // Its exit code once it has ended (-1 after a signal); nothing while it runs.
    // Thread: any
    std::optional<int> exit_code() const noexcept;
    // The last line that is not blank of what it wrote to its standard error
    // (of the last ERROR_TAIL_BYTES), trimmed; empty while it runs or when it
    // wrote none.
    // Thread: any
    std::string last_error_line() const;

    static constexpr std::size_t ERROR_TAIL_BYTES = 512;

private:
    friend Result<StartedProgram> start_program(const std::vector<std::string>& argv);
    static constexpr int RUNNING = INT_MIN;
    struct Ending {
        std::atomic<int> code{RUNNING};
        std::string error_line;  // written once, before `code` leaves RUNNING
    };
    std::shared_ptr<Ending> ending_ = std::make_shared<Ending>();
};

// Starts argv[0] (standard input empty, its standard output where ours goes)
// and returns at once. Its standard error goes to a file of its own, which
// the programs it starts in turn (a web browser) inherit: nothing of theirs
// reaches our terminal, and however much they write, nothing waits for us to
// read it. Fails with the error number, in decimal, when the program could
// not be started.
Result<StartedProgram> start_program(const std::vector<std::string>& argv);

}  // namespace quill::desktop
