// Running a program as a user or a script runs it: its own APPDATA, a working
// folder, standard error collected and standard output dropped; a program that
// does not end in time is ended.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.hpp"
#include "util/time_limits.hpp"

extern char** environ;

namespace quill::test_support {

// How long a test waits for a program it started to show its window: however
// long a loaded machine takes to start it. The programs the tests start, and
// the windows they open themselves, get as long to open their window
// (spawn_program, WindowTest), so that none gives up on a display that its
// test still waits for.
inline constexpr std::chrono::seconds PROGRAM_UP_LIMIT{90};

// PROGRAM_UP_LIMIT as WINDOW_OPEN_LIMIT_VARIABLE takes it: in milliseconds.
inline std::string window_open_limit_ms() {
    return std::to_string(std::chrono::milliseconds(PROGRAM_UP_LIMIT).count());
}

struct RunResult {
    int exit_code = -1;  // -1 when it did not start or did not exit normally
    std::string err;
};

// This process's environment with `extra_env` ("NAME=value" each) in place of
// the variables of the same names.
inline std::vector<std::string> environment_with(const std::vector<std::string>& extra_env) {
    std::vector<std::string> env_text;
    const auto replaced = [&extra_env](const char* entry) {
        for (const std::string& e : extra_env) {
            const std::size_t name = e.find('=') + 1;
            if (std::strncmp(entry, e.c_str(), name) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env_text.emplace_back(*e);
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    return env_text;
}

// Starts `argv_text` (its first word looked up on PATH) with `env_text`, in
// `workdir`, standard error into the file `err_file` and standard output
// into `out_file` (dropped when empty): its process id, or -1 (a test
// failure) when it did not start. The program gets PROGRAM_UP_LIMIT to open
// its window, unless `env_text` sets a limit of its own.
inline pid_t spawn_program(std::vector<std::string> argv_text, std::vector<std::string> env_text,
                           const std::filesystem::path& workdir, const std::filesystem::path& err_file,
                           const std::filesystem::path& out_file = {}) {
    const std::string limit = std::string(WINDOW_OPEN_LIMIT_VARIABLE) + '=';
    if (std::none_of(env_text.begin(), env_text.end(), [&](const std::string& e) { return e.starts_with(limit); }))
        env_text.push_back(limit + window_open_limit_ms());
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_file.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv_text[0] << ": " << std::strerror(rc);
        return -1;
    }
    return pid;
}

// How long run_program waits before it ends the program (a test failure).
inline constexpr std::chrono::seconds PROGRAM_RUN_LIMIT{600};

struct BoundedRun {
    int exit_code = -1;      // -1 when it did not exit normally
    bool timed_out = false;  // killed at the limit
    double seconds = 0.0;    // from the start to its end (or the kill)
    std::string err;         // its standard error
};

// Runs `argv` in `workdir` with the environment plus `extra_env` ("NAME=value",
// replacing a variable of the same name), standard error into `err_file` and
// standard output into `out_file` (dropped when empty); sends it SIGTERM at
// `term_after` when given, and kills it at `limit`.
inline BoundedRun run_with_limit(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
                                 const std::filesystem::path& workdir, const std::filesystem::path& err_file,
                                 std::chrono::seconds limit, std::chrono::seconds term_after = {},
                                 const std::filesystem::path& out_file = {}) {
    BoundedRun out;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn_program(args, environment_with(extra_env), workdir, err_file, out_file);
    if (pid < 0) return out;
    int status = 0;
    bool termed = term_after.count() == 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (!termed && std::chrono::steady_clock::now() - start > term_after) {
            termed = true;
            ::kill(pid, SIGTERM);
        }
        if (std::chrono::steady_clock::now() - start > limit) {
            out.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);  // a killed child ends at once
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!out.timed_out && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
    out.err = read_whole_file(err_file);
    return out;
}

// Runs `program` with `args`, APPDATA set to `appdata` (created) and `workdir` as
// the working folder; standard error goes through the file `err_file`.
// `extra_env` sets more variables (TMPDIR=...), each "NAME=value".
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& appdata, const std::filesystem::path& workdir,
                             const std::filesystem::path& err_file,
                             const std::vector<std::string>& extra_env = {}) {
    std::filesystem::create_directories(appdata);
    std::vector<std::string> env = {"APPDATA=" + appdata.string()};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const BoundedRun r = run_with_limit(argv_text, env, workdir, err_file, PROGRAM_RUN_LIMIT);
    EXPECT_FALSE(r.timed_out) << program << " was still running after " << r.seconds << " s";
    return RunResult{r.exit_code, r.err};
}

}  // namespace quill::test_support
