#include "ui/desktop/spawn.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/counted_threads.hpp"
#include "util/own_environment.hpp"
#include "util/time_limits.hpp"

namespace quill::desktop {

namespace {

std::vector<char*> argv_of(const std::vector<std::string>& args) {
    std::vector<char*> v;
    v.reserve(args.size() + 1);
    for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Starts argv[0] with `actions`. The program gets the default handling of
// SIGPIPE, which this process ignores (see prepare_window_process), and the
// environment without what this process set for itself alone.
int spawn(pid_t& pid, const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    auto args = argv_of(argv);
    std::vector<char*> environment = environment_for_children();
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    return rc;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The exit code of a status from waitpid: -1 when it did not end normally.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return exit_code_of(status);
}

// Reaps the child when it has ended, without waiting.
std::optional<int> reap_now(pid_t pid) {
    int status = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid) return exit_code_of(status);
    if (r < 0) return -1;  // nothing of ours to wait for any more
    return std::nullopt;
}

// Reaps the child within `bound`, polling; nothing when it runs on.
std::optional<int> reap_within(pid_t pid, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (const auto code = reap_now(pid)) return code;
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Reads what `fd` holds now into `sink`; false once it has ended (or failed).
bool read_available(int fd, std::string& sink) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            sink.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// A file for a child's standard error, already unlinked (it goes when the
// last program writing to it has ended); -1 when none can be made.
int error_file() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    const std::string dir = ec ? std::string("/tmp") : folder.string();
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/quillbeat-errors-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// The last `bytes` bytes of the file `fd` (or all of it when shorter).
std::string tail_of(int fd, std::size_t bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) return {};
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::size_t from = size > bytes ? size - bytes : 0;
    std::string out(size - from, '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

// The last line of `text` that is not blank, without the blanks around it
// and without a character cut at its start.
std::string last_line(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const std::size_t end = text.find_last_not_of(blanks);
    if (end == std::string_view::npos) return {};
    text = text.substr(0, end + 1);
    const std::size_t newline = text.rfind('\n');
    if (newline != std::string_view::npos) text.remove_prefix(newline + 1);
    while (!text.empty() && (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80) text.remove_prefix(1);
    const std::size_t start = text.find_first_not_of(blanks);
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace

ChildProgram::ChildProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        start_error_ = "no program given";
        return;
    }
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (::pipe2(out_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        start_error_ = std::strerror(errno);
        return;
    }
    if (::pipe2(err_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        start_error_ = std::strerror(errno);
        close_fd(out_pipe[0]);
        close_fd(out_pipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int rc = spawn(pid, argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    if (rc != 0) {
        close_fd(out_pipe[0]);
        close_fd(err_pipe[0]);
        start_error_ = std::strerror(rc);
        return;
    }
    pid_ = pid;
    out_ = out_pipe[0];
    err_ = err_pipe[0];
}

ChildProgram::ChildProgram(ChildProgram&& other) noexcept
    : start_error_(std::move(other.start_error_)),
      pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, -1)),
      err_(std::exchange(other.err_, -1)),
      output_(std::move(other.output_)) {}

ChildProgram& ChildProgram::operator=(ChildProgram&& other) noexcept {
    if (this != &other) {
        stop(std::chrono::milliseconds(0));
        start_error_ = std::move(other.start_error_);
        pid_ = std::exchange(other.pid_, -1);
        out_ = std::exchange(other.out_, -1);
        err_ = std::exchange(other.err_, -1);
        output_ = std::move(other.output_);
    }
    return *this;
}

ChildProgram::~ChildProgram() { stop(std::chrono::milliseconds(0)); }

void ChildProgram::close_pipes() noexcept {
    close_fd(out_);
    close_fd(err_);
}

std::optional<ProgramOutput> ChildProgram::poll() {
    if (pid_ <= 0) return std::nullopt;
    if (out_ >= 0 && !read_available(out_, output_.out)) close_fd(out_);
    if (err_ >= 0 && !read_available(err_, output_.err)) close_fd(err_);
    const std::optional<int> code = reap_now(pid_);
    if (!code) return std::nullopt;
    // Ended: what it wrote before is in the pipes still.
    if (out_ >= 0) read_available(out_, output_.out);
    if (err_ >= 0) read_available(err_, output_.err);
    close_pipes();
    pid_ = -1;
    ProgramOutput done = std::move(output_);
    done.exit_code = *code;
    output_ = {};
    return done;
}

void ChildProgram::stop(std::chrono::milliseconds grace) {
    close_pipes();
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!reap_within(pid_, grace)) {
        ::kill(pid_, SIGKILL);
        (void)reap_within(pid_, KILL_REAP_LIMIT);
    }
    pid_ = -1;
}

std::optional<int> StartedProgram::exit_code() const noexcept {
    const int code = ending_->code.load(std::memory_order_acquire);
    if (code == RUNNING) return std::nullopt;
    return code;
}

std::string StartedProgram::last_error_line() const {
    if (!exit_code()) return {};
    return ending_->error_line;
}

Result<StartedProgram> start_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return Error{std::to_string(EINVAL)};
    // Without a file the program's standard error goes nowhere: still not to the terminal.
    int errors = error_file();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = spawn(pid, argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        close_fd(errors);
        return Error{std::to_string(rc)};
    }
    StartedProgram started;
    std::thread([pid, errors, ending = started.ending_, counted = CountedThread()]() mutable {
        const int code = wait_child(pid);
        if (errors >= 0) ending->error_line = last_line(tail_of(errors, StartedProgram::ERROR_TAIL_BYTES));
        close_fd(errors);
        ending->code.store(code, std::memory_order_release);
    }).detach();
    return started;
}

}  // namespace quill::desktop
