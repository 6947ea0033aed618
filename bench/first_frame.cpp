// The time from the program's start to its first frame as the X server shows
// it, with a JACK server answering and with none (the main output opens beside
// the window, so the two should not differ by the server's answers).
//
// Needs a display (DISPLAY, e.g. scripts/xvfb.sh) and, for the first case, a
// JACK server (JACK_DEFAULT_SERVER, e.g. scripts/jack_server.sh); the case
// whose display or server is missing reports an error. Each iteration starts
// the program with --empty in a fresh data folder, waits (at most 30 s) for
// the toolbar's buttons to show, and ends it with SIGTERM. QUILL_PROGRAM names
// another build of the program to measure (an older one, to compare).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ui/toolkit_sdl/testing/inject.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// Starts the program with this process's environment and `extra`, output dropped.
pid_t start_program(const fs::path& run, const std::vector<std::string>& extra) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extra) replaced |= entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced) env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    const char* other = std::getenv("QUILL_PROGRAM");
    std::string program = other ? other : QUILLBEAT_PROGRAM, empty = "--empty";
    char* argv[] = {program.data(), empty.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, run.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// SIGTERM, and SIGKILL after 30 s.
void end_program(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto until = Steady::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Steady::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void first_frame(benchmark::State& state, bool with_server) {
    auto x = quill::toolkit::testing::ProgramWindows::connect();
    if (!x) return state.SkipWithError("no display (DISPLAY)");
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    if (with_server && !server) return state.SkipWithError("no JACK server named (JACK_DEFAULT_SERVER)");
    const std::string server_name = with_server ? server : "quill-no-server-" + std::to_string(::getpid());
    const fs::path base = fs::temp_directory_path() / ("quill-first-frame-" + std::to_string(::getpid()));
    int n = 0;
    for (auto _ : state) {
        const fs::path run = base / std::to_string(n++);
        fs::create_directories(run / "tmp");
        const auto start = Steady::now();
        const pid_t pid = start_program(run, {"JACK_DEFAULT_SERVER=" + server_name,
                                              "APPDATA=" + (run / "appdata").string(),
                                              "TMPDIR=" + (run / "tmp").string()});
        if (pid < 0) return state.SkipWithError("the program did not start");
        bool drawn = false;
        while (!drawn && Steady::now() - start < std::chrono::seconds(30)) {
            if (const auto w = x->find(pid))
                if (const auto top = x->picture(*w, 0, 0, 1060, 70))
                    drawn = quill::toolkit::testing::count_colour(*top, 56, 56, 62) > 1000;
            if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
        end_program(pid);
        if (!drawn) return state.SkipWithError("no frame within 30 s");
    }
    std::error_code ec;
    fs::remove_all(base, ec);
}

}  // namespace

BENCHMARK_CAPTURE(first_frame, with_jack, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(first_frame, without_a_server, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
