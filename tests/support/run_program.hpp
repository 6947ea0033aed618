// Running a program as a user or a script runs it: its own APPDATA, a working
// folder, standard error collected and standard output dropped.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

extern char** environ;

namespace quill::test_support {

struct RunResult {
    int exit_code = -1;  // -1 when it did not start or did not exit normally
    std::string err;
};

// Runs `program` with `args`, APPDATA set to `appdata` (created) and `workdir` as
// the working folder; standard error goes through the file `err_file`.
// `extra_env` sets more variables (TMPDIR=...), each "NAME=value".
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& appdata, const std::filesystem::path& workdir,
                             const std::filesystem::path& err_file,
                             const std::vector<std::string>& extra_env = {}) {
    std::filesystem::create_directories(appdata);

    std::vector<std::string> env_text;
    const auto replaced = [&extra_env](const char* entry) {
        if (std::strncmp(entry, "APPDATA=", 8) == 0) return true;
        for (const std::string& e : extra_env) {
            const std::size_t name = e.find('=') + 1;
            if (std::strncmp(entry, e.c_str(), name) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env_text.emplace_back(*e);
    env_text.push_back("APPDATA=" + appdata.string());
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    pid_t pid = 0;
    RunResult out;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
        return out;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
    out.err = read_whole_file(err_file);
    return out;
}

}  // namespace quill::test_support
