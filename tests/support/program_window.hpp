// The program's window as the X server shows it, looked at from outside: for
// tests that start the built program and must know when it is up.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

// The state letter of a process or thread by its /proc stat file ('R', 'S',
// 'Z' …), '?' when it cannot be read. The state follows the name, which may
// itself hold ") ".
inline char proc_state(const std::filesystem::path& stat_file) {
    const std::string stat = read_whole_file(stat_file);
    const auto after_name = stat.rfind(") ");
    return after_name == std::string::npos || after_name + 2 >= stat.size() ? '?' : stat[after_name + 2];
}

// What each thread of the process `pid` is doing, one line each: its name,
// its state, the system call it waits in (its number, as /proc gives it) and
// where in the kernel. For a failure that must say where a program hung.
inline std::string thread_states(pid_t pid) {
    namespace fs = std::filesystem;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    const auto first_line = [](const fs::path& file) {
        std::string line = read_whole_file(file);
        return line.substr(0, line.find('\n'));
    };
    std::string out;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        const std::string syscall = first_line(task.path() / "syscall");
        out += "  " + task.path().filename().string() + " \"" + first_line(task.path() / "comm") + "\" state " +
               proc_state(task.path() / "stat") + ", system call " + syscall.substr(0, syscall.find(' ')) + ", in " +
               first_line(task.path() / "wchan") + "\n";
        // Where in the kernel, when this process may read it: what a
        // thread that runs there and does not end is doing.
        std::string kernel = read_whole_file(task.path() / "stack");
        for (std::size_t at = 0, lines = 0; at < kernel.size() && lines < 12; ++lines) {
            const std::size_t end = std::min(kernel.find('\n', at), kernel.size());
            out += "      " + kernel.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    return out;
}

// Who holds the process `pid`: its state, parent and tracer, as /proc says.
// For a process that should have ended and been reaped.
inline std::string process_holders(pid_t pid) {
    const std::string status = read_whole_file(std::filesystem::path("/proc") / std::to_string(pid) / "status");
    std::string out;
    for (std::size_t at = 0; at < status.size();) {
        const std::size_t end = std::min(status.find('\n', at), status.size());
        const std::string_view line(status.data() + at, end - at);
        if (line.starts_with("State:") || line.starts_with("PPid:") || line.starts_with("TracerPid:") ||
            line.starts_with("Threads:") || line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
            out.append("  ").append(line).append("\n");
        at = end + 1;
    }
    return out;
}

// The user-space stacks of every thread of `pid`, as the debugger reads them
// (at most 60 s), when one is installed; else nothing. For the same failures:
// a thread's state says that it waits, its stack says on what.
inline std::string thread_stacks(pid_t pid) {
    namespace fs = std::filesystem;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    bool found = false;
    for (std::size_t at = 0; at <= dirs.size() && !found;) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        found = end > at && ::access((dirs.substr(at, end - at) + "/gdb").c_str(), X_OK) == 0;
        at = end + 1;
    }
    if (!found) return {};
    const fs::path dir = fs::temp_directory_path() / ("quill-stacks-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const BoundedRun r = run_with_limit({"gdb", "-nx", "-batch", "-p", std::to_string(pid), "-ex", "thread apply all bt"},
                                        {}, dir, dir / "err.txt", std::chrono::seconds(60), {}, dir / "out.txt");
    const std::string text = read_whole_file(dir / "out.txt");
    fs::remove_all(dir, ec);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, end - at);
        if (line.starts_with("Thread ") || line.starts_with("#")) out.append(line).append("\n");
        at = end + 1;
    }
    if (out.empty()) return "  (the debugger read no stacks: " + r.err.substr(0, 300) + ")\n";
    return out.substr(0, 30000);
}

struct Ended {
    bool in_time = false;  // it ended within the limit (else it was killed)
    int exit_code = -1;    // -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, when one did
    std::chrono::seconds limit{0};
    std::string threads;   // when it was killed: what its threads were doing

    // How it ended, for a failure's message.
    std::string how() const {
        if (!in_time)
            return "still running " + std::to_string(limit.count()) + " s after the signal, when it was killed; its threads:\n" + threads;
        if (exit_code >= 0) return "exit code " + std::to_string(exit_code);
        return "ended by signal " + std::to_string(signal);
    }
};

// Sends the program `signal` and waits at most `limit` for its end; past it
// the program is killed.
inline Ended signal_program(pid_t pid, int signal, std::chrono::seconds limit) {
    Ended out;
    out.limit = limit;
    ::kill(pid, signal);
    int status = 0;
    out.in_time = poll_until(std::chrono::steady_clock::now() + limit, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!out.in_time) {
        out.threads = thread_states(pid) + thread_stacks(pid);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    return out;
}

// The same with SIGTERM.
inline Ended terminate_program(pid_t pid, std::chrono::seconds limit) { return signal_program(pid, SIGTERM, limit); }

}  // namespace quill::test_support
