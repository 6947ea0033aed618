// A PulseAudio server of a test's own: its socket, its state and its home in
// folders of its own (the socket's in a short one under /tmp, since a socket's
// path is limited), only the native protocol loaded, the sinks the test loads
// (null sinks, pactl). What reaches it is env(): PULSE_SERVER, or only a
// client.conf of its own that names it (Naming); a test that talks to it from
// its own process sets that environment (use()). Every wait on it is bounded:
// its start (START_LIMIT), each pactl (PACTL_LIMIT), its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/poll.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace quill::test_support {

class TestPulseServer {
public:
    // How long it may take to answer after its start, however loaded the machine.
    static constexpr std::chrono::seconds START_LIMIT{20};
    static constexpr std::chrono::seconds PACTL_LIMIT{20};
    static constexpr std::chrono::seconds END_LIMIT{10};

    // `dir`: where its log, its home and the pactl outputs go.
    explicit TestPulseServer(std::filesystem::path dir) : dir_(std::move(dir)) {
        char runtime[] = "/tmp/quill-pulse-XXXXXX";
        if (::mkdtemp(runtime)) runtime_ = runtime;
    }
    ~TestPulseServer() {
        end();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }
    TestPulseServer(const TestPulseServer&) = delete;
    TestPulseServer& operator=(const TestPulseServer&) = delete;

    // The server's socket.
    std::string socket_path() const { return (runtime_ / "native").string(); }

    // How a client is told of the server: by PULSE_SERVER (and its runtime
    // folder), or only by the "default-server" of a client.conf of the
    // server's own (PULSE_CLIENTCONFIG), neither variable set.
    enum class Naming { Variable, ClientConf };
    static constexpr Naming ALL_NAMINGS[] = {Naming::Variable, Naming::ClientConf};
    static const char* naming_name(Naming naming) {
        return naming == Naming::Variable ? "named by PULSE_SERVER" : "named only in client.conf";
    }

    // "NAME=value" for each variable that makes a client reach this server.
    std::vector<std::string> env(Naming naming = Naming::Variable) const {
        if (naming == Naming::ClientConf) return {"PULSE_CLIENTCONFIG=" + (runtime_ / "client.conf").string()};
        return {"PULSE_RUNTIME_PATH=" + runtime_.string(), "PULSE_SERVER=unix:" + socket_path()};
    }

    // This process's environment with `extra` ("NAME=value" each) and env(naming),
    // less PULSE_SERVER and PULSE_RUNTIME_PATH where the naming has none.
    std::vector<std::string> environment(Naming naming, std::vector<std::string> extra) const {
        const std::vector<std::string> own = env(naming);
        extra.insert(extra.end(), own.begin(), own.end());
        std::vector<std::string> out = environment_with(extra);
        if (naming == Naming::ClientConf)
            std::erase_if(out, [](const std::string& e) {
                return e.starts_with("PULSE_SERVER=") || e.starts_with("PULSE_RUNTIME_PATH=");
            });
        return out;
    }

    // Sets env(naming) in this process, for the PulseAudio clients it makes
    // from now on.
    void use(Naming naming = Naming::Variable) const {
        for (const std::string& e : env(naming)) {
            const std::size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        if (naming == Naming::ClientConf) {
            ::unsetenv("PULSE_SERVER");
            ::unsetenv("PULSE_RUNTIME_PATH");
        }
    }

    // Starts the server, with `modules` loaded beside the native protocol
    // (each "name arguments..."), and waits until it answers.
    ::testing::AssertionResult start(const std::vector<std::string>& modules = {}) {
        if (runtime_.empty()) return ::testing::AssertionFailure() << "no folder for the PulseAudio server";
        std::filesystem::create_directories(dir_ / "pulse-home");
        if (!(std::ofstream(runtime_ / "client.conf") << "default-server = unix:" << socket_path()
                                                      << "\nautospawn = no\n"))
            return ::testing::AssertionFailure() << "no client.conf for the PulseAudio server";
        std::vector<std::string> env_text = env();
        env_text.push_back("HOME=" + (dir_ / "pulse-home").string());
        std::vector<std::string> args{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                      "-L", "module-native-protocol-unix"};
        for (const std::string& m : modules) {
            args.push_back("-L");
            args.push_back(m);
        }
        pid_ = spawn_program(args, environment_with(env_text), dir_, dir_ / "pulse.txt");
        if (pid_ > 0 && poll_until(std::chrono::steady_clock::now() + START_LIMIT, [&] { return answers(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the PulseAudio server did not answer within " << START_LIMIT.count()
                                             << " s: " << read_whole_file(dir_ / "pulse.txt");
    }
    bool started() const { return pid_ > 0; }

    // Stops the server (SIGSTOP): it takes connections and answers none,
    // until resume().
    void pause() const {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void resume() const {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }

    // Ends the server (SIGTERM, SIGKILL after END_LIMIT) and waits for it.
    void end() {
        if (pid_ <= 0) return;
        resume();
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (!poll_until(std::chrono::steady_clock::now() + END_LIMIT,
                        [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    // pactl with `args`: what it printed, or none when it failed or did not
    // end within PACTL_LIMIT.
    std::optional<std::string> pactl(const std::vector<std::string>& args) const {
        std::vector<std::string> command{"pactl"};
        command.insert(command.end(), args.begin(), args.end());
        const BoundedRun r = run_with_limit(command, env(), dir_, dir_ / "pactl.txt", PACTL_LIMIT, {}, dir_ / "pactl.out");
        if (r.exit_code != 0) return std::nullopt;
        return read_whole_file(dir_ / "pactl.out");
    }
    bool answers() const { return pactl({"info"}).has_value(); }

    // Loads a null sink named `name` with the description `description`: the
    // module's index, for unload().
    std::optional<std::string> load_sink(const std::string& name, const std::string& description) const {
        auto index = pactl({"load-module", "module-null-sink", "sink_name=" + name,
                            "sink_properties=device.description=" + description});
        if (index) index->erase(index->find_last_not_of(" \n") + 1);
        return index;
    }
    bool unload(const std::string& module) const { return pactl({"unload-module", module}).has_value(); }

    // The lines of `pactl list short <what>` ("sinks", "sink-inputs", ...),
    // each split at its tabs; none when pactl failed.
    std::optional<std::vector<std::vector<std::string>>> list(const std::string& what) const {
        const auto out = pactl({"list", "short", what});
        if (!out) return std::nullopt;
        std::vector<std::vector<std::string>> rows;
        std::size_t at = 0;
        while (at < out->size()) {
            const std::size_t end = std::min(out->find('\n', at), out->size());
            std::vector<std::string> row;
            for (std::size_t field = at; field <= end;) {
                const std::size_t tab = std::min(out->find('\t', field), end);
                row.push_back(out->substr(field, tab - field));
                field = tab + 1;
            }
            if (end > at) rows.push_back(std::move(row));
            at = end + 1;
        }
        return rows;
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path runtime_;
    pid_t pid_ = -1;
};

}  // namespace quill::test_support
