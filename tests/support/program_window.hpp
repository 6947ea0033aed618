// The program's window as the X server shows it, looked at from outside: for
// tests that start the built program and must know when it is up.
#pragma once

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "support/poll.hpp"
#include "support/run_program.hpp"
#include "ui/toolkit/ui.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill::test_support {

// How long a test waits for a program to end after SIGTERM (or SIGHUP): its
// closing save is work that a machine starved of processor time (a sanitizer
// build, every core busy) makes slow, far past the second it takes here.
inline constexpr std::chrono::seconds PROGRAM_END_LIMIT{90};

// Whether the window of the program `pid` shows its first frame: the
// toolbar's idle buttons are drawn.
inline bool program_window_drawn(toolkit::testing::ProgramWindows& x, pid_t pid) {
    const auto w = x.find(pid);
    if (!w) return false;
    const auto top = x.picture(*w, 0, 0, 1060, 70);
    const toolkit::Color fill = toolkit::ButtonStyle{}.idle.fill;
    return top && toolkit::testing::count_colour(*top, fill.r, fill.g, fill.b) > 1000;
}

struct Ended {
    bool in_time = false;  // it ended within the limit (else it was killed)
    int exit_code = -1;    // -1 when it did not exit normally
};

// Sends the program `signal` and waits at most `limit` for its end; past it
// the program is killed.
inline Ended signal_program(pid_t pid, int signal, std::chrono::seconds limit) {
    Ended out;
    ::kill(pid, signal);
    int status = 0;
    out.in_time = poll_until(std::chrono::steady_clock::now() + limit, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!out.in_time) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
    return out;
}

// The same with SIGTERM.
inline Ended terminate_program(pid_t pid, std::chrono::seconds limit) { return signal_program(pid, SIGTERM, limit); }

}  // namespace quill::test_support
