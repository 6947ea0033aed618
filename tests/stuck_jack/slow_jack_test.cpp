// A JACK server that is only slow: the program draws its window without
// waiting for it, and the sound comes once the server answers, without a
// restart. Each test runs its own server (dummy driver), the program on the
// test display, and looks from outside: the window as the X server shows it,
// the program's ports as the server lists them (jack_lsp), its sound as a
// recording of those ports (jack_rec).
//
// Timing-dependent tests in this file, with the bounds they prove:
// - AServerStoppedDuringTheStartSoundsOnceItResumes: the server is stopped
//   (SIGSTOP) for 5 s from before the start. The window must be drawn while
//   the server is still stopped, within 1 s of the start; where the program
//   itself takes longer than that to draw its first frame (a busy machine, a
//   sanitizer build), within half as long again as it takes with no server
//   at all, measured then, plus 1 s: on two cores that other work half takes
//   the same start varies by more than a second (a sanitizer build: 4.4 s
//   with no server, 5.8 s with a stopped one, which it never waits for). A
//   start that waits for the stopped server draws only after the resume, or
//   never; one that waits for a bounded call first misses the bound on a
//   machine that is not slow. The ports must appear within 3 s of the
//   resume, and PLAY (the Space key) pressed then must sound. A start that
//   misses a bound is measured again once, and fails only twice; the second
//   time the server stays stopped until 3 s past the window's bound, at
//   least 5 s, so that a program slower to start than 5 s still draws while
//   it is stopped.
// - EveryStartOpensAudioWhileEveryCoreIsBusy: busy threads, four for each
//   core the test may use; five starts (two under a sanitizer) must each open
//   the output within 60 s, far more than a loaded machine takes, so that only
//   a start that never opens fails. The busy threads starve the test display
//   too, which the program waits for longer than that (as every program the
//   tests start, PROGRAM_UP_LIMIT): a start that does not open is made again
//   once (its messages shown), and fails only twice.
// - AServerThatRestartsGivesThePortsTheSoundAndTheMidiPortBack: the server is
//   killed (SIGKILL or SIGTERM) while the program plays or idles and started
//   again, three times in one run. While it is gone, every picture of the
//   window taken from 0.5 s after its end on (the program notices within a
//   frame) shows "No audio" and no rate. The ports must be back within 8 s of
//   the server answering (the program tries every 2 s). Within 20 s at most
//   the MIDI port must be back, and the sound (the transport as it was left).
//   A restart that misses one of these is made again once, and fails only
//   twice: now and then the restarted server itself answers no client for a
//   while (it marks cycles of the program's new clients not finished), and
//   on a loaded machine the first frame that shows a loss (a sanitizer
//   build drawn by the software renderer) can take over a second, the
//   program's JACK threads already ended and its loss learnt.
// - ...WithAPulseAudioServerBeside: the same with a PulseAudio server (null
//   sink) running beside JACK and the server gone for 3 s, long enough for
//   the program's tries: the same bounds, and no stream of the program on
//   PulseAudio at any time (none is a bound).
// - WithNoJackServerItPlaysOnPulseAudio: the program's output on PulseAudio,
//   however long a loaded machine takes to start it (PROGRAM_UP_LIMIT).
// - APulseAudioServerThatRestartsGetsTheOutputBack: the PulseAudio server is
//   ended for 3 s, or until "No audio" shows, for at most 20 s (the program
//   notices within a frame; on a loaded machine a sanitizer build's frame
//   after a loss can take seconds), and the stream must be back within 20 s
//   of the server answering (the program tries every 2 s; 20 s leaves room
//   for a loaded machine).
// - APulseAudioServerWithoutASinkIsWaitedFor: no bound but that a loaded
//   machine reaches none of: the window up with "No audio" (PROGRAM_UP_LIMIT),
//   the stream on a sink loaded since and "No audio" after its unloading
//   within 20 s each (the program tries every 2 s, notices within a frame).
// - APulseAudioServerStoppedWhileTheInputOpensGivesTheInputOnceItAnswers: the
//   PulseAudio server, named by PULSE_SERVER, then only in client.conf, is
//   stopped for 17 s as the RECORDER first wants the input (long enough for
//   the program's tries to fill its queue of connections); a record stream
//   must come within 20 s of the resume (the program tries every 2 s; 20 s
//   leaves room for a loaded machine).
// - ItClosesOnSigtermAtEveryMomentOfARestart: no bound but the 90 s an end
//   may take (PROGRAM_END_LIMIT), far more than it does. The moment after the
//   output came back is the end of the test above. Each moment starts a
//   program on the server restarted for the moment before; when its ports do
//   not show and that server answers no client (as above), the server and
//   the program are started again once.
// - TheSoundTheStepsAndTheMidiClockGoOnWhenTheBufferSizeChanges: the
//   server's buffer size is changed while the program plays (jack_bufsize),
//   up and down; at each change the program's ports must not be silent for
//   more than 0.5 s (its output as the test's own client hears it, cycle by
//   cycle), and its MIDI clock must go on. A change that misses a bound is
//   made again once (back and forth), and fails only twice. A PLAY that
//   brings neither sound nor MIDI clock never reached the program: it is
//   pressed again once. A jack_bufsize that gets no answer within 20 s (the
//   server answers in milliseconds) is a server that does not answer: the
//   program is killed, and a server that answers then was held by the
//   program (a failure); one that still answers no client stalls by itself
//   on a starved machine, and the test says so and is skipped. Either way the
//   server's log and the threads of the server and the program are shown.
//   So is a jack_bufsize refused because the server could not start its own
//   driver thread again within its own one-second wait ("Cannot start thread"
//   in its log): from then on the server runs no cycle, whatever its clients
//   do; and one whose client the server could not let in because its own
//   driver thread finished no cycle within five seconds ("Driver is not
//   running"): the driver runs its cycles without waiting for any client, so
//   only a machine that starves it stops them. Either is judged as a
//   jack_bufsize without an answer is: the program is killed first, and a
//   server that answers then was held by the program (a failure).
// - AStartWhoseJackLibraryThreadsBeginLateLivesAndPlays and
//   ARestartWhoseJackLibraryThreadsBeginLateGivesTheSoundAndTheInputBack: the
//   library's threads begin 1.3-7 s late (a test hook); the output must open
//   within 30 s of the window and ports and PLAY then sound within 10 s
//   (pressed again once when it does not: a key lost on the way), the ports
//   come back within 30 s of a restarted server answering and the input
//   within 40 s after that (the program tries every 2 s; a thread past the
//   creator's wait costs 5 s a try); the late threads must begin within
//   20 s, and the program live 3 s after the last (the library's fault
//   crashed it as the thread began).
// - TheMidiPortsComeBackToTheirPeersAfterEveryRestart: the MIDI ports must
//   be routed to their peers again within 30 s of the peers' start (the
//   program tries every 2 s; a late thread of the library costs up to 5 s a
//   try), the audio ports within 30 s of the server answering.
// - AWorkingMidiPortKeepsItsRoutesWhileTheOtherIsMissingComesAndGoes: each
//   stretch with a port missing lasts 10 s (five of the program's tries, every
//   2 s), the routes looked at every second; a port whose peer comes must be
//   routed within 30 s (a loaded machine); a working MIDI OUT must send no
//   All Notes Off at all.
// - APeerUpstreamThatHangsOrStopsIsAStallThatKeepsEveryClientAndRoute: each
//   stall lasts 20 s; the clock must come again within 10 s of the resume,
//   and the clock bytes heard from the stall's start to 3 s after the resume
//   must be no more than the program's own rate (measured over the 3 s
//   before) makes in that time, with a tenth more and one beat (24 bytes):
//   a MIDI OUT that sends events twice sends hundreds of times that.
// Before anything is measured, each program is waited for until its window
// and its ports show, however long a loaded machine takes to start it
// (PROGRAM_UP_LIMIT, which the program has to open its window too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include "support/audio_cell.hpp"
#include "support/display.hpp"
#include "support/late_jack_threads.hpp"
#include "support/program_window.hpp"
#include "support/pulse_server.hpp"
#include "support/run_program.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"
#include "util/time_limits.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using test_support::BoundedRun;
using test_support::poll_until;
using test_support::run_with_limit;
using PulseNaming = test_support::TestPulseServer::Naming;

double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

// Whether a sound file (RIFF WAVE, 16-bit or 32-bit integer or 32-bit float
// samples) holds a sample louder than about -60 dB.
bool sounds(const fs::path& file) {
    const auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    const auto u16 = [&](std::size_t at) { return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8; };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    unsigned format = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            format = u16(body);
            bits = u16(body + 14);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const std::size_t end = std::min(bytes.size(), body + size);
            for (std::size_t i = body; i + bits / 8 <= end && bits >= 16; i += bits / 8) {
                double x = 0.0;
                if (format == 3 && bits == 32) {
                    float f = 0;
                    std::memcpy(&f, &bytes[i], 4);
                    x = f;
                } else if (bits == 16) {
                    x = double(std::int16_t(u16(i))) / 32768.0;
                } else if (bits == 32) {
                    x = double(std::int32_t(u32(i))) / 2147483648.0;
                }
                if (std::abs(x) > 1e-3) return true;
            }
            return false;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// The cores this process may run on: those of its affinity, fewer when its
// control group's CPU quota allows fewer (a container given two cores).
unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                                 : std::thread::hardware_concurrency();
    if (std::FILE* f = std::fopen("/sys/fs/cgroup/cpu.max", "r")) {
        char quota[32] = {};
        unsigned long period = 0;
        if (std::fscanf(f, "%31s %lu", quota, &period) == 2 && std::strcmp(quota, "max") != 0 && period > 0)
            cores = std::min(cores, unsigned((std::stoul(quota) + period - 1) / period));
        std::fclose(f);
    }
    return std::max(cores, 1u);
}

// Threads that keep every core busy while they live.
class BusyThreads {
public:
    explicit BusyThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                std::uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

// In a SlowJack test's body: ends the test's server with SIGKILL, and skips
// the test, saying so, when the machine has not ended the killed server in
// time (see end_server).
#define END_SERVER_KILLED_OR_SKIP()                        \
    do {                                                   \
        end_server(SIGKILL);                               \
        if (server_left_) GTEST_SKIP() << *server_left_;   \
    } while (0)

class SlowJack : public test_support::ProgramOnDisplayTest {
protected:
    void SetUp() override {
        ProgramOnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The server outlives the script that starts it, and would be left
        // to the machine's first process: one that reaps its orphans late
        // leaves a killed server a zombie, which still holds its name in the
        // JACK registry ("server already active"). This process reaps it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        x_ = toolkit::testing::ProgramWindows::connect();
        ASSERT_TRUE(x_) << "no connection to the display";
        server_ = "quill-slow-" + std::to_string(::getpid());
        const BoundedRun started = script("start");
        ASSERT_EQ(started.exit_code, 0) << "the test's JACK server did not start: " << started.err;
        server_pid_ = std::stoi(test_support::read_whole_file("/tmp/quill-jack-" + server_ + ".pid"));
    }
    void TearDown() override {
        if (server_pid_ > 0) {
            ::kill(server_pid_, SIGCONT);
            // A server the machine has not yet ended is already described.
            if (!server_left_) end_server(SIGTERM);
            script("stop");
            // The log of a server that failed a test is kept, under the test's name.
            if (HasFailure()) {
                const fs::path kept = "/tmp/quill-jack-" + server_ + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
                fs::rename(server_log(), kept);
                std::printf("the JACK server's log is kept in %s\n", kept.c_str());
            } else {
                fs::remove(server_log());
            }
        }
        pulse_.reset();
        ProgramOnDisplayTest::TearDown();
    }

    BoundedRun script(const char* command) {
        const std::string path = std::string(QUILL_SOURCE_DIR) + "/scripts/jack_server.sh";
        return run_with_limit({"bash", path, command, server_}, {}, dir_, dir_ / "server.txt", 60s);
    }

    // The program's environment: its own data and temporary folders, and this
    // server (or one of a name no server has), and the PulseAudio server as
    // `naming` names it.
    std::vector<std::string> environment(const fs::path& run, bool with_server = true,
                                         PulseNaming naming = PulseNaming::Variable) const {
        fs::create_directories(run / "tmp");
        const std::string server = with_server ? server_ : server_ + "-none";
        std::vector<std::string> env{"JACK_DEFAULT_SERVER=" + server, "APPDATA=" + (run / "appdata").string(),
                                     "TMPDIR=" + (run / "tmp").string()};
        if (pulse_) return pulse_->environment(naming, env);
        return test_support::environment_with(env);
    }

    // Starts the test's own PulseAudio server beside JACK (a null sink, or
    // none without `sink`), again when it was started before; the programs
    // started from now on can reach it.
    ::testing::AssertionResult start_pulse(bool sink = true) {
        if (!pulse_) pulse_.emplace(dir_);
        return pulse_->start(sink ? std::vector<std::string>{"module-null-sink"} : std::vector<std::string>{});
    }

    // The streams that play into the PulseAudio server (pactl, bounded); none
    // when it does not answer.
    std::optional<int> pulse_streams() {
        const auto rows = pulse_ ? pulse_->list("sink-inputs") : std::nullopt;
        if (!rows) return std::nullopt;
        return int(rows->size());
    }

    // Whether the program started in `run` plays into the PulseAudio server
    // within `limit`; a failure says what the program wrote.
    ::testing::AssertionResult plays_on_pulse(const fs::path& run, std::chrono::seconds limit) {
        if (poll_until(Steady::now() + limit, [&] { return pulse_streams().value_or(0) > 0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no stream on PulseAudio within " << limit.count()
                                             << " s; the program wrote: "
                                             << test_support::read_whole_file(run / "err.txt").substr(0, 2000);
    }

    // Whether the server lists the program's output ports (jack_lsp, bounded).
    bool program_ports() {
        const BoundedRun r =
            run_with_limit({"jack_lsp"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_, dir_ / "lsp.txt", 20s, {}, dir_ / "lsp.out");
        const std::string out = test_support::read_whole_file(dir_ / "lsp.out");
        return r.exit_code == 0 && out.find("Quillbeat:outport 0") != std::string::npos;
    }

    // Whether the program's ports sound over one second (jack_rec, bounded).
    bool program_sounds() {
        const fs::path wav = dir_ / "take.wav";
        fs::remove(wav);
        const BoundedRun r = run_with_limit({"jack_rec", "-f", wav.string(), "-d", "1", "Quillbeat:outport 0",
                                             "Quillbeat:outport 1"},
                                            {"JACK_DEFAULT_SERVER=" + server_}, dir_, dir_ / "rec.txt", 20s);
        return r.exit_code == 0 && sounds(wav);
    }

    // Ends the program (SIGTERM, then SIGKILL after END_LIMIT).
    static void end(pid_t pid) {
        if (pid > 0 && !test_support::terminate_program(pid, END_LIMIT).in_time)
            ADD_FAILURE() << "the program did not end within " << END_LIMIT.count() << " s of SIGTERM";
    }

    bool window_drawn(pid_t program) { return test_support::program_window_drawn(*x_, program); }

    fs::path server_log() const { return "/tmp/quill-jack-" + server_ + ".log"; }

    // What a failure that found the server not answering shows: the server's
    // log (its first lines and its end) and what each thread of the server and
    // of the program (when it runs) waits in, with its stack.
    std::string not_answering(pid_t program) const {
        const std::string log = test_support::read_whole_file(server_log());
        std::string out = "the server's log (" + std::to_string(log.size()) + " bytes):\n" + log.substr(0, 1500);
        if (log.size() > 1500) out += "\n[...]\n" + log.substr(log.size() > 7500 ? log.size() - 6000 : 1500);
        out += "\nthe server's threads:\n" + test_support::thread_states(server_pid_) +
               test_support::thread_stacks(server_pid_);
        if (program > 0)
            out += "the program's threads:\n" + test_support::thread_states(program) + test_support::thread_stacks(program);
        return out;
    }

    // Whether the server answers a client within 20 s (jack_lsp, bounded).
    bool server_answers() {
        return run_with_limit({"jack_lsp"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_, dir_ / "lsp.txt", 20s, {},
                              dir_ / "lsp.out")
                   .exit_code == 0;
    }

    // Whether the server lists this port (jack_lsp, bounded).
    bool lists(const std::string& port) {
        const BoundedRun r =
            run_with_limit({"jack_lsp"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_, dir_ / "lsp.txt", 20s, {}, dir_ / "lsp.out");
        return r.exit_code == 0 && test_support::read_whole_file(dir_ / "lsp.out").find(port) != std::string::npos;
    }

    // Ends the server with `signal` and waits until it is gone (reaped: a
    // killed server holds its name until then), at most 30 s; past that it
    // is described and killed. A server killed with SIGKILL whose first
    // thread has ended and whose others are all runnable, none waiting on
    // anything (no other process can hold such a thread), is one the machine
    // has not yet ended: it is kept in `server_left_`, for the test to say and
    // be skipped on (the server cannot start again under its name), and is
    // not a failure.
    void end_server(int signal) {
        ::kill(server_pid_, signal);
        const auto gone = [&] { return ::waitpid(server_pid_, nullptr, WNOHANG) == server_pid_ || ::kill(server_pid_, 0) != 0; };
        if (poll_until(Steady::now() + 30s, gone)) return;
        const std::string described = "(this process is " + std::to_string(::getpid()) + ")\n" +
                                      test_support::process_holders(server_pid_) + "its threads:\n" +
                                      test_support::thread_states(server_pid_);
        if (signal == SIGKILL && ended_but_runnable(server_pid_)) {
            server_left_ = "the JACK server killed with SIGKILL was not gone within 30 s: the machine had not yet "
                           "ended its threads, all runnable and waiting on nothing " + described;
            std::printf("%s\n", server_left_->c_str());
            return;
        }
        ADD_FAILURE() << "the JACK server did not end within 30 s of signal " << signal << ' ' << described
                      << test_support::thread_stacks(server_pid_);
        ::kill(server_pid_, SIGKILL);
        poll_until(Steady::now() + 10s, gone);
    }

    // Whether the process `pid` is one whose first thread has ended (a
    // zombie) and whose other threads are each runnable: what the kernel
    // still has to do of a killed process, and nothing waited on.
    static bool ended_but_runnable(pid_t pid) {
        const fs::path proc = fs::path("/proc") / std::to_string(pid);
        if (test_support::proc_state(proc / "stat") != 'Z') return false;
        if (test_support::read_whole_file(proc / "status").find("TracerPid:\t0\n") == std::string::npos) return false;
        std::error_code ec;
        for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
            if (task.path().filename() == std::to_string(pid)) continue;
            if (test_support::proc_state(task.path() / "stat") != 'R') return false;
        }
        return !ec;
    }

    // Starts the server again under its name; false when it did not start.
    bool start_server() {
        const BoundedRun started = script("start");
        if (started.exit_code != 0) {
            ADD_FAILURE() << "the server did not start again: " << started.err;
            return false;
        }
        server_pid_ = std::stoi(test_support::read_whole_file("/tmp/quill-jack-" + server_ + ".pid"));
        return true;
    }

    // A program the test started: ended (SIGTERM, then SIGKILL) when the test
    // leaves it running, so that no window of it stays on the display for the
    // tests after it.
    class Spawned {
    public:
        Spawned() = default;
        explicit Spawned(pid_t pid) : pid_(pid) {}
        Spawned(Spawned&& other) noexcept : pid_(std::exchange(other.pid_, -1)), how_(std::move(other.how_)) {}
        Spawned& operator=(Spawned&& other) noexcept {
            if (this != &other) {
                end(10s);
                pid_ = std::exchange(other.pid_, -1);
                how_ = std::move(other.how_);
            }
            return *this;
        }
        ~Spawned() { end(10s); }
        bool started() const { return pid_ > 0; }
        // Its process id; -1 once it has ended.
        pid_t pid() const { return pid_; }
        test_support::Ended end(std::chrono::seconds limit) {
            if (pid_ <= 0) return {};
            return test_support::terminate_program(std::exchange(pid_, -1), limit);
        }
        // Nothing while the program runs; once it has ended by itself, how
        // (it is reaped then, and end() has nothing left to end).
        std::optional<std::string> ended_by_itself() {
            if (pid_ > 0) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
                pid_ = -1;
                how_ = WIFEXITED(status)     ? "exit code " + std::to_string(WEXITSTATUS(status))
                       : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                             : "an unknown end";
            }
            return how_;
        }

    private:
        pid_t pid_ = -1;
        std::optional<std::string> how_;
    };

    // The program on this server (or, without `with_server`, on a server
    // name none has), in its own folders under `run`.
    Spawned start_program(const fs::path& run, bool with_server = true) {
        return Spawned(
            test_support::spawn_program({QUILLBEAT_PROGRAM}, environment(run, with_server), run, run / "err.txt"));
    }

    // Whether the program shows its window and its ports (and `midi`: its
    // MIDI port), however long a loaded machine takes to start it. Each look
    // sees first whether the program still runs and its window, then asks the
    // server, whose listing a server that answers late holds up to 20 s. A
    // failure says which did not come, how the program ended if it did, and
    // what it wrote.
    ::testing::AssertionResult program_up(Spawned& program, const fs::path& run, bool midi) {
        bool ports = false, midi_port = !midi, drawn = false;
        std::optional<std::string> ended;
        const auto start = Steady::now();
        poll_until(start + test_support::PROGRAM_UP_LIMIT, [&] {
            ended = program.ended_by_itself();
            if (ended) return true;
            drawn = drawn || window_drawn(program.pid());
            ports = ports || program_ports();
            midi_port = midi_port || lists(PROGRAM_MIDI_OUT);
            return ports && midi_port && drawn;
        });
        if (!ended && ports && midi_port && drawn) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "after " << seconds(Steady::now() - start) << " s: ports " << ports << ", MIDI port " << midi_port
                << ", window " << drawn;
        if (ended) failure << "; the program ended (" << *ended << ")";
        return failure << "; the program wrote: " << test_support::read_whole_file(run / "err.txt");
    }

    // A program that plays into the server, with its MIDI output on the port
    // of a peer (jack_midi_dump, "midi-monitor:input"), started anew with the
    // server.
    Spawned start_peer(const fs::path& run) {
        Spawned peer(test_support::spawn_program({"jack_midi_dump"},
                                                 test_support::environment_with({"JACK_DEFAULT_SERVER=" + server_}), run,
                                                 run / "peer.txt", run / "peer.out"));
        if (!poll_until(Steady::now() + 20s, [&] { return lists(MIDI_PEER); })) ADD_FAILURE() << "no MIDI peer";
        return peer;
    }
    // A program whose MIDI output port is the source the program's input
    // takes from (jack_midiseq, MIDI_SOURCE), started anew with the server.
    Spawned start_source(const fs::path& run) {
        Spawned source(test_support::spawn_program({"jack_midiseq", "midi-source", "24000", "0", "60", "12000"},
                                                   test_support::environment_with({"JACK_DEFAULT_SERVER=" + server_}),
                                                   run, run / "source.txt", run / "source.out"));
        if (!poll_until(Steady::now() + 20s, [&] { return lists(MIDI_SOURCE); })) ADD_FAILURE() << "no MIDI source";
        return source;
    }
    // The program's settings in `run`: these fields, written as JSON values.
    static void write_settings(const fs::path& run, const std::string& fields) {
        fs::create_directories(run / "appdata" / "Quillbeat");
        std::ofstream(run / "appdata" / "Quillbeat" / "settings.json") << "{" << fields << "}\n";
    }
    static void want_midi_peer(const fs::path& run) {
        write_settings(run, std::string("\"midi_out\": \"") + MIDI_PEER + "\"");
    }

    // The audio cell of the program's window as the X server shows it, when
    // it can be read.
    std::optional<test_support::AudioCell> audio_cell(pid_t program) {
        const auto w = x_->find(program);
        if (!w) return std::nullopt;
        const auto picture = x_->picture(*w, 0, 0, 1060, 900);
        if (!picture) return std::nullopt;
        return test_support::audio_cell(*picture);
    }

    // What a failure shows of the program started in `run`: its toolbar's
    // audio cell, its streams on PulseAudio, the server's ports and their
    // connections, the last recording's messages, the end of the server's log
    // and what the program wrote.
    std::string what_it_shows(const fs::path& run, pid_t program) {
        std::string out = "toolbar: ";
        if (const auto cell = audio_cell(program))
            out += std::string(cell->no_audio ? "\"No audio\"" : "no \"No audio\"") + (cell->rate ? ", a rate" : ", no rate");
        else
            out += "not seen";
        if (pulse_) out += "; streams on PulseAudio: " + std::to_string(pulse_streams().value_or(-1));
        const BoundedRun lsp = run_with_limit({"jack_lsp", "-c"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_,
                                              dir_ / "lsp.txt", 20s, {}, dir_ / "lsp.out");
        out += "\nthe server's ports (jack_lsp -c, exit " + std::to_string(lsp.exit_code) + "):\n" +
               test_support::read_whole_file(dir_ / "lsp.out");
        out += "the last recording said: " + test_support::read_whole_file(dir_ / "rec.txt").substr(0, 1000);
        const std::string log = test_support::read_whole_file(server_log());
        out += "\nthe server's log ends: " + log.substr(log.size() > 800 ? log.size() - 800 : 0);
        return out + "\nthe program wrote: " + test_support::read_whole_file(run / "err.txt").substr(0, 2000);
    }

    static constexpr std::chrono::seconds END_LIMIT = test_support::PROGRAM_END_LIMIT;

    static constexpr const char* MIDI_PEER = "midi-monitor:input";
    static constexpr const char* OUTPUT_END_LINE = "audio stream error: the JACK server went away\n";
    // How many times `err` says the output's end.
    static std::size_t output_ends_said(const std::string& err) {
        std::size_t n = 0;
        for (std::size_t at = err.find(OUTPUT_END_LINE); at != std::string::npos; at = err.find(OUTPUT_END_LINE, at + 1))
            ++n;
        return n;
    }
    static constexpr const char* PROGRAM_MIDI_OUT = "Quillbeat MIDI:MIDI OUT";
    static constexpr const char* PROGRAM_MIDI_IN = "Quillbeat MIDI:MIDI IN";
    // A peer's MIDI output port (jack_midiseq) the program's input takes from.
    static constexpr const char* MIDI_SOURCE = "midi-source:out";
    // What the program writes on standard error when its MIDI ports close.
    static constexpr const char* MIDI_LOSS_LINE = "MIDI ports closed: ";

    // One program through three restarts of its server (below).
    struct RestartRun {
        bool pulse_beside = false;                      // a PulseAudio server runs beside JACK
        std::chrono::milliseconds gap = 1300ms;         // how long the server stays gone
    };
    void restart_three_times(const RestartRun& how);

    // The late-thread tests (below).
    Spawned start_with_late_threads(const fs::path& run, const fs::path& late, const std::vector<std::string>& args = {});
    ::testing::AssertionResult lives_past_late_threads(Spawned& program, const fs::path& run, const std::vector<int>& wanted);
    ::testing::AssertionResult plays_once_open(Spawned& program);

    // The pause tests (below).
    void start_routed(class Listener& listener, const fs::path& run, Spawned& program);
    static std::optional<Steady::time_point> heard_since(const class Listener& listener, Steady::time_point from);
    struct Paused pause_server(class Listener& listener, pid_t program, std::chrono::milliseconds length, bool look);

    std::unique_ptr<toolkit::testing::ProgramWindows> x_;
    std::string server_;
    pid_t server_pid_ = 0;
    std::optional<std::string> server_left_;  // a killed server the machine has not ended: what it was
    std::optional<test_support::TestPulseServer> pulse_;  // the PulseAudio server, when the test runs one
};

struct StoppedStart {
    std::optional<double> window;  // seconds from the start to the first frame shown
    std::optional<double> ports;   // seconds from the resume to the program's ports
    std::optional<double> sound;   // seconds from the resume to PLAY, when a recording then sounds
    double window_bound = 1.0;
    std::string err;

    bool within_bounds() const {
        return window && *window <= window_bound && ports && *ports <= 3.0 && sound && *sound <= 3.0;
    }
};

TEST_F(SlowJack, AServerStoppedDuringTheStartSoundsOnceItResumes) {
    const auto shown = [](const std::optional<double>& t) { return t ? std::to_string(*t) + " s" : "never"; };
    // Seconds from a start with no server at all to the first frame shown.
    const auto first_frame_without_server = [&](int attempt) -> std::optional<double> {
        const fs::path run = dir_ / ("none-" + std::to_string(attempt));
        const auto env = environment(run, false);
        const auto start = Steady::now();
        const pid_t pid = test_support::spawn_program({QUILLBEAT_PROGRAM}, env, run, run / "err.txt");
        if (pid < 0) return std::nullopt;
        std::optional<double> t;
        if (poll_until(start + 30s, [&] { return window_drawn(pid); })) t = seconds(Steady::now() - start);
        end(pid);
        return t;
    };
    const auto measure = [&](int attempt, double window_bound) {
        StoppedStart m;
        m.window_bound = window_bound;
        const double stopped_for = std::max(5.0, window_bound + 3.0);
        const fs::path run = dir_ / ("stopped-" + std::to_string(attempt));
        const auto env = environment(run);
        ::kill(server_pid_, SIGSTOP);
        const auto start = Steady::now();
        const pid_t pid = test_support::spawn_program({QUILLBEAT_PROGRAM}, env, run, run / "err.txt");
        if (pid < 0) {
            ::kill(server_pid_, SIGCONT);
            return m;
        }
        const auto resume_at = start + std::chrono::duration_cast<Steady::duration>(
                                           std::chrono::duration<double>(stopped_for));
        if (poll_until(resume_at, [&] { return window_drawn(pid); })) m.window = seconds(Steady::now() - start);
        std::this_thread::sleep_until(resume_at);
        ::kill(server_pid_, SIGCONT);
        const auto resumed = Steady::now();
        if (poll_until(resumed + 20s, [&] { return program_ports(); })) {
            m.ports = seconds(Steady::now() - resumed);
            const auto w = x_->find(pid);
            const double pressed = seconds(Steady::now() - resumed);
            if (w && x_->tap_key(*w, "space") && program_sounds()) m.sound = pressed;
        }
        end(pid);
        m.err = test_support::read_whole_file(run / "err.txt");
        std::printf("server stopped for %.1f s: window %s after the start; after the resume ports %s, PLAY sounding %s\n",
                    stopped_for, shown(m.window).c_str(), shown(m.ports).c_str(), shown(m.sound).c_str());
        if (!m.window || *m.window > m.window_bound) {
            const auto none = first_frame_without_server(attempt);
            std::printf("with no server the first frame took %s\n", shown(none).c_str());
            if (none) m.window_bound = std::max(m.window_bound, *none * 1.5 + 1.0);
        }
        return m;
    };
    StoppedStart m = measure(1, 1.0);
    if (!m.within_bounds()) m = measure(2, m.window_bound);
    ASSERT_TRUE(m.window) << "no window while the server was stopped";
    EXPECT_LE(*m.window, m.window_bound);
    ASSERT_TRUE(m.ports) << "no ports within 20 s of the resume";
    EXPECT_LE(*m.ports, 3.0);
    ASSERT_TRUE(m.sound) << "no sound after PLAY";
    EXPECT_LE(*m.sound, 3.0);
    // JACK serves: the other audio systems are not probed, and print nothing.
    EXPECT_EQ(m.err.find("ALSA lib"), std::string::npos) << m.err;
}

TEST_F(SlowJack, EveryStartOpensAudioWhileEveryCoreIsBusy) {
    const unsigned cores = usable_cores();
    BusyThreads busy(4 * cores);
    // Under a sanitizer fewer starts: more would add time but no coverage.
    const int starts = test_support::sized(5, 2);
    int opened = 0;
    for (int i = 0; i < starts; ++i) {
        bool open = false;
        for (int attempt = 0; attempt < 2 && !open; ++attempt) {
            const fs::path run = dir_ / ("busy-" + std::to_string(i) + "-" + std::to_string(attempt));
            const auto start = Steady::now();
            const pid_t pid = test_support::spawn_program({QUILLBEAT_PROGRAM, "--empty"}, environment(run), run,
                                                          run / "err.txt");
            if (pid < 0) break;
            open = poll_until(start + 60s, [&] { return program_ports(); });
            std::printf("start %d with %u busy threads: %s after %.1f s\n", i + 1, 4 * cores,
                        open ? "audio open" : "no audio", seconds(Steady::now() - start));
            end(pid);
            if (!open) std::printf("its messages: %s\n", test_support::read_whole_file(run / "err.txt").c_str());
        }
        if (open) ++opened;
    }
    EXPECT_EQ(opened, starts);
}

struct Restart {
    int signal;
    bool playing;
};

struct Restarted {
    std::optional<double> ports;  // seconds from the server answering to the program's ports
    int rate_pictures = 0;        // pictures while the server was gone that showed a rate
    int gone_pictures = 0;        // pictures taken while it was gone
    // Of the pictures that showed a rate, those taken when the program had
    // already said the loss on standard error (it knew; the frame was late).
    int rate_pictures_after_the_line = 0;
    std::optional<double> first_rate_picture;  // seconds from the end to the first that showed a rate
    bool no_audio_shown = false;  // "No audio" was shown while it was gone
    bool midi = false;            // the MIDI port came back
    bool sound = false;           // the sound came back (after PLAY when it idled)
    int pulse_streams = 0;        // streams of the program seen on PulseAudio, gone or back
};

// One program through three restarts of its server: killed while it plays,
// ended with SIGTERM while it plays, killed while it idles.
void SlowJack::restart_three_times(const RestartRun& how) {
    if (how.pulse_beside) {
        ASSERT_TRUE(start_pulse());
    }
    const auto count_pulse_streams = [&](Restarted& r) {
        if (how.pulse_beside) r.pulse_streams = std::max(r.pulse_streams, pulse_streams().value_or(0));
    };
    const fs::path run = dir_ / "restart";
    want_midi_peer(run);
    Spawned peer = start_peer(run);
    Spawned program = start_program(run);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, true));
    const auto w = x_->find(program.pid());
    ASSERT_TRUE(w);
    ASSERT_TRUE(x_->tap_key(*w, "space"));
    ASSERT_TRUE(poll_until(Steady::now() + 20s, [&] { return program_sounds(); }))
        << "no sound before the restarts; " << what_it_shows(run, program.pid());

    int server_ends = 0;
    const auto restart = [&](const Restart& c) {
        Restarted r;
        // The lines of the output's loss the program has written so far.
        const auto said_gone = [&] { return output_ends_said(test_support::read_whole_file(run / "err.txt")); };
        const std::size_t lines_at_end = said_gone();
        end_server(c.signal);
        if (server_left_) return r;
        ++server_ends;
        peer.end(10s);
        const auto gone = Steady::now();
        while (Steady::now() < gone + how.gap) {
            std::this_thread::sleep_for(100ms);
            if (Steady::now() < gone + 500ms) continue;
            const std::size_t lines_before = said_gone();
            if (const auto cell = audio_cell(program.pid())) {
                ++r.gone_pictures;
                if (cell->rate) {
                    ++r.rate_pictures;
                    if (lines_before > lines_at_end) ++r.rate_pictures_after_the_line;
                    if (!r.first_rate_picture) r.first_rate_picture = seconds(Steady::now() - gone);
                }
                if (cell->no_audio) r.no_audio_shown = true;
            }
            count_pulse_streams(r);
        }
        if (!start_server()) return r;
        const auto answering = Steady::now();
        if (poll_until(answering + 20s, [&] { return program_ports(); })) r.ports = seconds(Steady::now() - answering);
        peer = start_peer(run);
        r.midi = poll_until(Steady::now() + 20s, [&] { return lists(PROGRAM_MIDI_OUT); });
        if (!c.playing) static_cast<void>(x_->tap_key(*w, "space"));
        r.sound = poll_until(Steady::now() + 20s, [&] { return program_sounds(); });
        count_pulse_streams(r);
        std::printf("server ended by signal %d while %s%s: ports back %s after it answered; %d of %d pictures "
                    "showed a rate while it was gone\n",
                    c.signal, c.playing ? "playing" : "idle", how.pulse_beside ? ", PulseAudio beside" : "",
                    r.ports ? std::to_string(*r.ports).c_str() : "never", r.rate_pictures, r.gone_pictures);
        if (r.rate_pictures > 0)
            std::printf("  the first %.2f s after the end; %d of them when the loss was already said\n",
                        *r.first_rate_picture, r.rate_pictures_after_the_line);
        return r;
    };
    for (const Restart& c : {Restart{SIGKILL, true}, Restart{SIGTERM, true}, Restart{SIGKILL, false}}) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.playing ? ", playing" : ", idle"));
        const auto stop = [&] {
            if (c.playing) return;
            static_cast<void>(x_->tap_key(*w, "Escape"));  // STOP
            std::this_thread::sleep_for(300ms);
        };
        stop();
        Restarted r = restart(c);
        if (server_left_) GTEST_SKIP() << *server_left_;
        if (!r.ports || *r.ports > 8.0 || !r.midi || !r.sound || r.gone_pictures == 0 || r.rate_pictures > 0 ||
            !r.no_audio_shown) {
            stop();
            r = restart(c);
            if (server_left_) GTEST_SKIP() << *server_left_;
        }
        EXPECT_GT(r.gone_pictures, 0);
        EXPECT_EQ(r.rate_pictures, 0) << "a rate shown while no output was open";
        EXPECT_TRUE(r.no_audio_shown);
        ASSERT_TRUE(r.ports) << "the ports did not come back within 20 s";
        EXPECT_LE(*r.ports, 8.0);
        EXPECT_TRUE(r.midi) << "the MIDI port did not come back";
        EXPECT_EQ(r.pulse_streams, 0) << "the program played on PulseAudio";
        ASSERT_TRUE(r.sound) << "no sound after the server came back; " << what_it_shows(run, program.pid());
    }
    const test_support::Ended ended = program.end(END_LIMIT);
    peer.end(10s);
    const std::string err = test_support::read_whole_file(run / "err.txt");
    EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
        << "the program did not end on SIGTERM with exit code 0 (" << ended.how() << "): " << err;
    // Each end of the output's stream is written on standard error once.
    EXPECT_EQ(output_ends_said(err), std::size_t(server_ends)) << err.substr(0, 2000);
}

TEST_F(SlowJack, AServerThatRestartsGivesThePortsTheSoundAndTheMidiPortBack) { restart_three_times({}); }

// The output is tried again on the JACK server it was on: PulseAudio, which
// answers all the while, never gets it.
TEST_F(SlowJack, AServerThatRestartsGivesThePortsBackOnJackWithAPulseAudioServerBeside) {
    restart_three_times({.pulse_beside = true, .gap = 3s});
}

// The start-up's look is as ever: without a JACK server, PulseAudio.
TEST_F(SlowJack, WithNoJackServerItPlaysOnPulseAudio) {
    ASSERT_TRUE(start_pulse());
    const fs::path run = dir_ / "pulse-only";
    Spawned program = start_program(run, false);
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(plays_on_pulse(run, test_support::PROGRAM_UP_LIMIT));
    EXPECT_FALSE(program_ports());
}

// A PulseAudio server that goes away while the program plays on it: the
// program notices at once (one line on standard error, not one for each
// failed write), shows "No audio" while it is gone and plays on it again
// once it is back.
TEST_F(SlowJack, APulseAudioServerThatRestartsGetsTheOutputBack) {
    ASSERT_TRUE(start_pulse());
    const fs::path run = dir_ / "pulse-restart";
    Spawned program = start_program(run, false);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(plays_on_pulse(run, test_support::PROGRAM_UP_LIMIT));

    pulse_->end();
    // Gone for 3 s, or longer until "No audio" is shown, for at most 20 s: a
    // sanitizer build drawn by the software renderer on busy cores can take
    // seconds to draw the frame after the loss.
    const auto gone = Steady::now();
    bool no_audio_shown = false;
    while (Steady::now() < gone + 3s || (!no_audio_shown && Steady::now() < gone + 20s)) {
        std::this_thread::sleep_for(100ms);
        if (const auto cell = audio_cell(program.pid())) no_audio_shown = no_audio_shown || cell->no_audio;
    }
    const std::string err = test_support::read_whole_file(run / "err.txt");
    EXPECT_TRUE(no_audio_shown) << "the toolbar did not say that there is no audio";
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << "the lost stream kept writing: " << err.substr(0, 2000);

    ASSERT_TRUE(start_pulse());
    const auto answering = Steady::now();
    EXPECT_TRUE(plays_on_pulse(run, 20s)) << "after the server came back";
    std::printf("PulseAudio stream back %.2f s after the server answered\n", seconds(Steady::now() - answering));
    const test_support::Ended ended = program.end(END_LIMIT);
    EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
        << "the program did not end on SIGTERM with exit code 0 (" << ended.how() << "): " << test_support::read_whole_file(run / "err.txt");
}

// A PulseAudio server without a sink (a minimal set-up; its last sink
// unloaded or unplugged) and no JACK server: the program runs on, shows "No
// audio" and plays as soon as a sink comes; the last sink unloaded while it
// plays, the same again.
TEST_F(SlowJack, APulseAudioServerWithoutASinkIsWaitedFor) {
    ASSERT_TRUE(start_pulse(false));
    const fs::path run = dir_ / "pulse-no-sink";
    Spawned program = start_program(run, false);
    ASSERT_TRUE(program.started());
    // Whether the program runs and its toolbar shows "No audio" within `limit`.
    const auto no_audio = [&](std::chrono::seconds limit) -> ::testing::AssertionResult {
        std::optional<std::string> ended;
        if (poll_until(Steady::now() + limit, [&] {
                ended = program.ended_by_itself();
                const auto cell = ended ? std::nullopt : audio_cell(program.pid());
                return ended || (cell && cell->no_audio);
            }) &&
            !ended)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        if (ended) failure << "the program ended (" << *ended << ")";
        else failure << "no \"No audio\" within " << limit.count() << " s";
        return failure << "; it wrote: " << test_support::read_whole_file(run / "err.txt").substr(0, 2000);
    };
    ASSERT_TRUE(no_audio(test_support::PROGRAM_UP_LIMIT));

    const auto first = pulse_->load_sink("first", "First");
    ASSERT_TRUE(first);
    EXPECT_TRUE(plays_on_pulse(run, 20s)) << "after a sink came";
    ASSERT_TRUE(pulse_->unload(*first));
    EXPECT_TRUE(no_audio(20s)) << "after the last sink went";
    ASSERT_TRUE(pulse_->load_sink("second", "Second"));
    EXPECT_TRUE(plays_on_pulse(run, 20s)) << "after a sink came again";

    const test_support::Ended ended = program.end(END_LIMIT);
    EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
        << "the program did not end on SIGTERM with exit code 0 (" << ended.how() << "): " << test_support::read_whole_file(run / "err.txt");
}

// A PulseAudio server that stops answering (a debugger, a resume, a
// Bluetooth profile switch) just as the RECORDER first wants the input: once
// the server answers again the program records from it, with nothing asked
// again; so whether PULSE_SERVER names the server or only client.conf does.
TEST_F(SlowJack, APulseAudioServerStoppedWhileTheInputOpensGivesTheInputOnceItAnswers) {
    for (const PulseNaming naming : test_support::TestPulseServer::ALL_NAMINGS) {
        SCOPED_TRACE(test_support::TestPulseServer::naming_name(naming));
        ASSERT_TRUE(start_pulse());
        const fs::path run = dir_ / ("pulse-input-" + std::to_string(int(naming)));
        // The RECORDER with SRC IN, 150 frames after the start.
        Spawned program(test_support::spawn_program({QUILLBEAT_PROGRAM, "--demo", "--do", "wait:150,sampling,A+18"},
                                                    environment(run, false, naming), run, run / "err.txt"));
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(plays_on_pulse(run, test_support::PROGRAM_UP_LIMIT));
        pulse_->pause();
        // Long enough for the program's tries to fill the queue of connections
        // the stopped server has not taken.
        std::this_thread::sleep_for(17s);
        pulse_->resume();
        const auto resumed = Steady::now();
        const bool records = poll_until(resumed + 20s, [&] {
            const auto rows = pulse_->list("source-outputs");
            return rows && !rows->empty();
        });
        EXPECT_TRUE(records) << "no record stream within 20 s of the resume; the program wrote: "
                             << test_support::read_whole_file(run / "err.txt").substr(0, 2000);
        if (records)
            std::printf("%s: record stream %.2f s after the resume\n", test_support::TestPulseServer::naming_name(naming),
                        seconds(Steady::now() - resumed));
        const test_support::Ended ended = program.end(END_LIMIT);
        EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
            << "the program did not end on SIGTERM with exit code 0 (" << ended.how()
            << "): " << test_support::read_whole_file(run / "err.txt");
        pulse_->end();
    }
}

// SIGTERM while the server goes and comes back: the program ends, and
// cleanly, whatever moment it comes at.
TEST_F(SlowJack, ItClosesOnSigtermAtEveryMomentOfARestart) {
    enum class Moment { AtTheKill, WhileGone, JustAfterTheKill, AsItStartsAgain };
    const Moment all_moments[] = {Moment::AtTheKill, Moment::WhileGone, Moment::JustAfterTheKill,
                                  Moment::AsItStartsAgain};
    // Under a sanitizer the first two: a start costs seconds there.
    const std::span<const Moment> moments(all_moments, test_support::sized(std::size(all_moments), std::size_t{2}));
    int n = 0;
    for (const Moment moment : moments) {
        SCOPED_TRACE(::testing::Message() << "moment " << int(moment));
        const fs::path run = dir_ / ("term-" + std::to_string(++n));
        want_midi_peer(run);
        Spawned peer = start_peer(run);
        Spawned program = start_program(run);
        ASSERT_TRUE(program.started());
        ::testing::AssertionResult up = program_up(program, run, false);
        if (!up && !server_answers()) {
            // The server restarted for the moment before answers no client:
            // it is started again, and so is the program.
            std::printf("the server answers no client (%s): it is started again\n", up.message());
            program.end(END_LIMIT);
            peer.end(10s);
            END_SERVER_KILLED_OR_SKIP();
            ASSERT_TRUE(start_server());
            peer = start_peer(run);
            program = start_program(run);
            ASSERT_TRUE(program.started());
            up = program_up(program, run, false);
        }
        ASSERT_TRUE(up);
        if (const auto w = x_->find(program.pid())) static_cast<void>(x_->tap_key(*w, "space"));
        std::this_thread::sleep_for(300ms);
        ::kill(server_pid_, SIGKILL);
        if (moment == Moment::JustAfterTheKill) std::this_thread::sleep_for(30ms);
        if (moment == Moment::WhileGone || moment == Moment::AsItStartsAgain) {
            END_SERVER_KILLED_OR_SKIP();
            peer.end(10s);
            if (moment == Moment::WhileGone) std::this_thread::sleep_for(1s);
        }
        if (moment == Moment::AsItStartsAgain) {
            ASSERT_TRUE(start_server());
        }
        const test_support::Ended ended = program.end(END_LIMIT);
        EXPECT_TRUE(ended.in_time) << ended.how();
        EXPECT_EQ(ended.exit_code, 0) << test_support::read_whole_file(run / "err.txt");
        peer.end(10s);
        if (moment != Moment::AsItStartsAgain) {
            END_SERVER_KILLED_OR_SKIP();
            ASSERT_TRUE(start_server());
        }
    }
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A JACK client of the test's own that hears the program's output ports and
// its MIDI output, cycle by cycle, whatever the server's buffer size: for
// each cycle when it came, its size, its loudest sample and the MIDI clock
// bytes in it. Its "feed" port plays a tone, for the program's input.
class Listener {
public:
    struct Cycle {
        Steady::time_point at;
        jack_nframes_t frames = 0;
        float peak = 0;
        unsigned clocks = 0;
        unsigned notes_off = 0;  // All Notes Off messages (CC 123)
    };
    static constexpr const char* NAME = "buffer-listener";
    static constexpr const char* MIDI_IN = "buffer-listener:midi in";
    // A MIDI output that sends nothing, for a route a user makes by hand.
    static constexpr const char* MIDI_OUT = "buffer-listener:midi out";

    explicit Listener(const std::string& server) : cycles_(1u << 20) {
        jack_status_t status{};
        client_ = jack_client_open(NAME, JackOptions(JackNoStartServer | JackUseExactName | JackServerName), &status,
                                   server.c_str());
        if (!client_) return;
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        midi_ = jack_port_register(client_, "midi in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        midi_out_ = jack_port_register(client_, "midi out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        feed_ = jack_port_register(client_, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &Listener::process, this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~Listener() { close(); }
    bool open() const { return client_ && left_ && right_ && midi_ && midi_out_ && feed_; }
    // Closes the client while its server runs: after the server went away,
    // the next opening of a client in this process frees it.
    void close() {
        if (client_) jack_client_close(std::exchange(client_, nullptr));
    }

    // Connects the program's output ports to the listener's; false while they are not there.
    bool hear_program() {
        return connected(jack_connect(client_, "Quillbeat:outport 0", jack_port_name(left_))) &&
               connected(jack_connect(client_, "Quillbeat:outport 1", jack_port_name(right_)));
    }

    // Connects the feed to the program's first input port (of whichever of
    // its clients has it); false while there is none.
    bool feed_program() {
        const char** ports = jack_get_ports(client_, ":inport 0$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        if (!ports) return false;
        for (const char** p = ports; *p; ++p)
            if (std::string_view(*p).starts_with("Quillbeat")) program_input_ = *p;
        jack_free(ports);
        return !program_input_.empty() && connected(jack_connect(client_, jack_port_name(feed_), program_input_.c_str()));
    }

    // Connects the port `from` to `to` as a user does by hand (a patchbay).
    bool route(const std::string& from, const std::string& to) {
        return connected(jack_connect(client_, from.c_str(), to.c_str()));
    }

    // Whether the connections made above all stand: the program's output
    // into the listener, the feed into the program's input. Ask only while
    // the server answers.
    bool routes_stand() const {
        return jack_port_connected_to(left_, "Quillbeat:outport 0") &&
               jack_port_connected_to(right_, "Quillbeat:outport 1") && !program_input_.empty() &&
               jack_port_connected_to(feed_, program_input_.c_str());
    }

    // The cycles heard since `from`.
    std::vector<Cycle> since(Steady::time_point from) const {
        std::vector<Cycle> out;
        const std::size_t n = std::min(count_.load(std::memory_order_acquire), cycles_.size());
        for (std::size_t i = 0; i < n; ++i)
            if (cycles_[i].at >= from) out.push_back(cycles_[i]);
        return out;
    }

private:
    static bool connected(int rc) { return rc == 0 || rc == EEXIST; }

    static int process(jack_nframes_t frames, void* arg) {
        auto& self = *static_cast<Listener*>(arg);
        const std::size_t i = self.count_.load(std::memory_order_relaxed);
        if (i >= self.cycles_.size()) return 0;
        Cycle& c = self.cycles_[i];
        c.at = Steady::now();
        c.frames = frames;
        c.peak = 0;
        for (jack_port_t* port : {self.left_, self.right_}) {
            const auto* x = static_cast<const float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t f = 0; f < frames; ++f) c.peak = std::max(c.peak, std::abs(x[f]));
        }
        auto* feed = static_cast<float*>(jack_port_get_buffer(self.feed_, frames));
        for (jack_nframes_t f = 0; f < frames; ++f, ++self.phase_)
            feed[f] = 0.25f * float(std::sin(2.0 * 3.14159265358979 * 440.0 * double(self.phase_ % 48000) / 48000.0));
        jack_midi_clear_buffer(jack_port_get_buffer(self.midi_out_, frames));
        void* midi = jack_port_get_buffer(self.midi_, frames);
        c.clocks = 0;
        c.notes_off = 0;
        const jack_nframes_t events = jack_midi_get_event_count(midi);
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, midi, e) != 0) continue;
            for (std::size_t b = 0; b < event.size; ++b) c.clocks += event.buffer[b] == 0xF8 ? 1 : 0;
            if (event.size == 3 && (event.buffer[0] & 0xF0) == 0xB0 && event.buffer[1] == 123) ++c.notes_off;
        }
        self.count_.store(i + 1, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* midi_out_ = nullptr;
    jack_port_t* feed_ = nullptr;
    std::uint64_t phase_ = 0;       // frames fed so far
    std::string program_input_;     // the program's port the feed is connected to
    std::vector<Cycle> cycles_;  // made before the client runs; never grows
    std::atomic<std::size_t> count_{0};
};

// The longest silence a change of the buffer size may leave. Under a
// sanitizer the program does each cycle several times slower: at 32 frames
// (two thirds of a millisecond a cycle) on two cores that other work keeps
// busy its cycles miss their time in bursts of up to a second, and the
// sound and the clock come back as the cycles do. A program that stops the
// sound, or holds the server, leaves the whole window silent (2.5 s).
constexpr double LONGEST_SILENCE = test_support::sized(0.5, 1.5);

// What one change of the buffer size did to what the listener heard.
struct SizeChange {
    bool taken = false;          // cycles of the new size came
    double longest_silence = 0;  // seconds without sound around the change
    unsigned clocks_after = 0;   // MIDI clock bytes in the second after it settled
    std::string no_cycle;        // when no cycle came at all: what the server and the program did
    bool within_bounds() const { return taken && longest_silence <= LONGEST_SILENCE && clocks_after > 0; }
};

// The longest time in `cycles` between two that sounded (or from the first
// cycle to the first that sounded, or from the last that sounded to the end).
double longest_silence(const std::vector<Listener::Cycle>& cycles, Steady::time_point end) {
    if (cycles.empty()) return seconds(end - Steady::time_point{});
    Steady::time_point last = cycles.front().at;
    double longest = 0;
    for (const Listener::Cycle& c : cycles)
        if (c.peak > 1e-3f) {
            longest = std::max(longest, seconds(c.at - last));
            last = c.at;
        }
    return std::max(longest, seconds(end - last));
}

TEST_F(SlowJack, TheSoundTheStepsAndTheMidiClockGoOnWhenTheBufferSizeChanges) {
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    const fs::path run = dir_ / "sizes";
    write_settings(run, std::string("\"midi_out\": \"") + Listener::MIDI_IN + "\", \"clock_send\": true");
    Spawned program = start_program(run);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, true));
    ASSERT_TRUE(poll_until(Steady::now() + 20s, [&] { return listener.hear_program(); }));
    const auto w = x_->find(program.pid());
    ASSERT_TRUE(w && x_->tap_key(*w, "space"));
    const auto sounds = [&] {
        const auto heard = listener.since(Steady::now() - 1s);
        return std::any_of(heard.begin(), heard.end(), [](const Listener::Cycle& c) { return c.peak > 1e-3f; });
    };
    const auto pressed = Steady::now();
    if (!poll_until(pressed + 10s, sounds)) {
        // A program that plays sends its MIDI clock: with neither sound nor
        // clock the key never reached it, and it is pressed again once.
        const auto heard = listener.since(pressed);
        const bool clocked =
            std::any_of(heard.begin(), heard.end(), [](const Listener::Cycle& c) { return c.clocks > 0; });
        ASSERT_FALSE(clocked) << "the program plays (its MIDI clock comes) but makes no sound";
        std::printf("neither sound nor clock 10 s after PLAY: the key is pressed again\n");
        ASSERT_TRUE(x_->tap_key(*w, "space"));
        ASSERT_TRUE(poll_until(Steady::now() + 20s, sounds)) << "no sound after PLAY";
    }

    // Set when the server stopped answering by itself (below).
    std::optional<std::string> server_stalled;
    const auto change = [&](unsigned frames) {
        SizeChange m;
        const auto before = Steady::now() - 200ms;
        const std::size_t log_before = test_support::read_whole_file(server_log()).size();
        const BoundedRun r = run_with_limit({"jack_bufsize", std::to_string(frames)}, {"JACK_DEFAULT_SERVER=" + server_},
                                            dir_, dir_ / "bufsize.txt", 20s);
        // Whose stall: the threads of the server and of the program are
        // described, then the program is killed, which closes its clients'
        // sockets. A server that answers a client after that was held by the
        // program (a failure); one that answers none stalls by itself.
        const auto whose_stall = [&](const std::string& said) {
            const std::string state = not_answering(program.pid());
            ::kill(program.pid(), SIGKILL);
            program.end(10s);
            if (server_answers())
                ADD_FAILURE() << said << ", and the server answered once the program was gone: the program held it; "
                              << state;
            else
                server_stalled = said + ", and the server answered no client with the program gone either; " + state;
        };
        if (r.timed_out) {
            whose_stall("jack_bufsize " + std::to_string(frames) + " got no answer within 20 s");
            return m;
        }
        if (r.exit_code != 0) {
            std::string said =
                "jack_bufsize " + std::to_string(frames) + " failed: " + test_support::read_whole_file(dir_ / "bufsize.txt");
            while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back()))) said.pop_back();
            // The server stops its driver to change the size, then starts the
            // driver's thread again and gives up when that thread has not
            // begun within a second of the server's own waiting: a machine
            // that starves the server. Its clients have no part in it (the
            // driver is stopped, no cycle runs), and the server runs no cycle
            // from then on. And a server whose driver's thread finished no
            // cycle within five seconds cannot let a client in: it runs its
            // cycles without waiting for any client (asynchronous mode), so
            // only the machine stops them.
            const std::string log = test_support::read_whole_file(server_log());
            const auto in_log = [&](const char* line) {
                return log.find(line, std::min(log_before, log.size())) != std::string::npos;
            };
            const char* why = in_log("Cannot start thread")
                                  ? "the server could not start its driver's thread again in time (its log: "
                                    "\"Cannot start thread\"), so it runs no cycle from then on"
                              : in_log("Driver is not running")
                                  ? "the server's driver's thread finished no cycle within 5 s, so it could not let "
                                    "the client in (its log: \"Driver is not running\")"
                                  : nullptr;
            if (why) {
                whose_stall(said + ", and " + why);
                return m;
            }
            ADD_FAILURE() << said;
            return m;
        }
        std::this_thread::sleep_for(2500ms);
        const auto end = Steady::now();
        const auto heard = listener.since(before);
        m.taken = std::any_of(heard.begin(), heard.end(), [&](const Listener::Cycle& c) { return c.frames == frames; });
        m.longest_silence = longest_silence(heard, end);
        if (heard.empty()) m.no_cycle = "no cycle came; " + not_answering(program.pid());
        for (const Listener::Cycle& c : listener.since(end - 1s)) m.clocks_after += c.clocks;
        std::printf("buffer size %u: longest silence %.3f s, %u MIDI clocks in the last second\n", frames,
                    m.longest_silence, m.clocks_after);
        return m;
    };
    unsigned last = 256;
    for (const unsigned frames : {512u, 128u, 4096u, 32u, 1024u, 256u}) {
        SCOPED_TRACE(::testing::Message() << "buffer size " << last << " -> " << frames);
        SizeChange m = change(frames);
        if (!m.within_bounds() && program.pid() > 0) {
            static_cast<void>(change(last));
            if (program.pid() > 0) m = change(frames);
        }
        if (program.pid() <= 0) break;  // the server did not answer: said above
        EXPECT_TRUE(m.taken) << "the server did not take the size";
        EXPECT_LE(m.longest_silence, LONGEST_SILENCE) << m.no_cycle;
        EXPECT_GT(m.clocks_after, 0u) << "the MIDI clock stopped";
        last = frames;
    }
    if (server_stalled)
        GTEST_SKIP() << "the JACK server stalls by itself on this machine, not held by the program: " << *server_stalled;
    if (program.pid() <= 0) return;
    // The toolbar shows the rate and its level, as it should while the output plays.
    const auto cell = audio_cell(program.pid());
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->rate && !cell->no_audio);
    const std::string err = test_support::read_whole_file(run / "err.txt");
    EXPECT_EQ(err.find("buffer size"), std::string::npos) << err.substr(0, 2000);
}

// A program that stops for a moment (a debugger, a machine that starves its
// threads) while its server runs at its smallest buffer size, where each of
// the program's cycles comes late while it is stopped: the server answers
// other clients all the while (the program asks it for no notice of late
// cycles, which the server writes into a socket that the stopped program
// does not read, waiting while it is full), and the program plays on at the
// resume.
TEST_F(SlowJack, AProgramThatStopsForAMomentLeavesTheServerAnswering) {
    const BoundedRun sized = run_with_limit({"jack_bufsize", "32"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_,
                                            dir_ / "bufsize.txt", 20s);
    ASSERT_EQ(sized.exit_code, 0) << test_support::read_whole_file(dir_ / "bufsize.txt");
    const fs::path run = dir_ / "stopped-program";
    Spawned program = start_program(run);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, false));
    ASSERT_TRUE(plays_once_open(program)) << what_it_shows(run, program.pid());
    ::kill(program.pid(), SIGSTOP);
    // Each answer takes a moment: the server's notices of the client that
    // comes and goes wait up to 2 s each for the stopped program.
    std::vector<double> answers;
    for (int i = 0; i < 3; ++i) {
        const BoundedRun lsp = run_with_limit({"jack_lsp"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_,
                                              dir_ / "lsp.txt", 20s);
        answers.push_back(lsp.exit_code == 0 ? lsp.seconds : -1.0);
    }
    ::kill(program.pid(), SIGCONT);
    for (const double a : answers) std::printf("the server answered a client %.2f s after it asked\n", a);
    for (const double a : answers) {
        EXPECT_GE(a, 0.0) << "the server answered no client within 20 s while the program was stopped";
        EXPECT_LE(a, 15.0);
    }
    EXPECT_TRUE(poll_until(Steady::now() + 20s, [&] { return program_sounds(); }))
        << "no sound after the resume; " << what_it_shows(run, program.pid());
}

// A program that plays with its input open, its output routed into the
// listener and the listener's feed into its input, as a user routes it into
// a recorder and from a synthesiser; the sound heard before anything is
// measured. The routes are made once the program's ports show.
void SlowJack::start_routed(Listener& listener, const fs::path& run, Spawned& program) {
    program = Spawned(test_support::spawn_program({QUILLBEAT_PROGRAM, "--demo", "--fx", "38=100"}, environment(run),
                                                  run, run / "err.txt"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, false));
    ASSERT_TRUE(poll_until(Steady::now() + 20s, [&] { return listener.hear_program() && listener.feed_program(); }))
        << "the program's input port did not show";
    const auto w = x_->find(program.pid());
    ASSERT_TRUE(w && x_->tap_key(*w, "space"));
    const auto sounding = [&] { return heard_since(listener, Steady::now() - 1s).has_value(); };
    if (!poll_until(Steady::now() + 10s, sounding)) {
        std::printf("no sound 10 s after PLAY: the key is pressed again\n");
        ASSERT_TRUE(x_->tap_key(*w, "space"));
        ASSERT_TRUE(poll_until(Steady::now() + 20s, sounding)) << "no sound after PLAY";
    }
}

// When the listener first heard the program's sound after `from`.
std::optional<Steady::time_point> SlowJack::heard_since(const Listener& listener, Steady::time_point from) {
    for (const Listener::Cycle& c : listener.since(from))
        if (c.peak > 1e-3f) return c.at;
    return std::nullopt;
}

// What one pause of the server did.
struct Paused {
    bool answers = false;                  // the server answered a client after it
    bool routes = false;                   // every route stood after it
    std::optional<double> sound;           // seconds from the resume to the first sound heard
    bool no_audio_shown = false;           // the toolbar said so while it lasted (past the limit)
    bool within_bounds() const { return answers && routes && sound && *sound <= 1.0; }
};

// Stops the server (SIGSTOP) for `length`, resumes it and measures; `look`:
// the toolbar of the program's window is looked at meanwhile.
Paused SlowJack::pause_server(Listener& listener, pid_t program, std::chrono::milliseconds length, bool look) {
    Paused m;
    ::kill(server_pid_, SIGSTOP);
    const auto stopped = Steady::now();
    while (Steady::now() < stopped + length) {
        std::this_thread::sleep_for(100ms);
        if (!look || Steady::now() < stopped + STREAM_CYCLES_LIMIT + 500ms) continue;
        if (const auto cell = audio_cell(program)) m.no_audio_shown = m.no_audio_shown || (cell->no_audio && !cell->rate);
    }
    ::kill(server_pid_, SIGCONT);
    const auto resumed = Steady::now();
    m.answers = server_answers();
    m.routes = m.answers && listener.routes_stand();
    poll_until(resumed + 5s, [&] { return heard_since(listener, resumed).has_value(); });
    if (const auto at = heard_since(listener, resumed)) m.sound = seconds(*at - resumed);
    std::printf("server stopped for %.1f s: answers %d, routes %d, sound %s after the resume\n",
                std::chrono::duration<double>(length).count(), m.answers, m.routes,
                m.sound ? (std::to_string(*m.sound) + " s").c_str() : "never");
    return m;
}

// A server that pauses (a driver that stalls, a suspend, a debugger) is not
// one that went away: the program keeps its clients, and the routes the user
// made to and from them, says the stall once it lasts and plays on at the
// resume. Each pause that misses a bound is made again once.
TEST_F(SlowJack, APauseOfTheServerKeepsTheRoutesAndTheSoundComesBackAtTheResume) {
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    const fs::path run = dir_ / "pauses";
    Spawned program;
    start_routed(listener, run, program);
    if (HasFatalFailure()) return;
    for (const auto length : {1500ms, 4500ms, 10000ms}) {
        SCOPED_TRACE(::testing::Message() << "paused for " << length.count() << " ms");
        const bool past_limit = length > STREAM_CYCLES_LIMIT + 1s;
        Paused m = pause_server(listener, program.pid(), length, past_limit);
        if (!m.within_bounds() && m.answers) m = pause_server(listener, program.pid(), length, past_limit);
        ASSERT_TRUE(m.answers) << "the server answers no client after the pause; " << not_answering(program.pid());
        EXPECT_TRUE(m.routes) << "a route to or from the program went";
        ASSERT_TRUE(m.sound) << "no sound within 5 s of the resume";
        EXPECT_LE(*m.sound, 1.0);
        if (past_limit) {
            EXPECT_TRUE(m.no_audio_shown) << "the toolbar did not say that there is no sound";
            // The rate shows again once the cycles come.
            EXPECT_TRUE(poll_until(Steady::now() + 10s, [&] {
                const auto cell = audio_cell(program.pid());
                return cell && cell->rate && !cell->no_audio;
            })) << "the toolbar shows no rate after the resume";
        }
    }
    // A pause is no end: nothing is written as a stream's end.
    const std::string err = test_support::read_whole_file(run / "err.txt");
    EXPECT_EQ(err.find("error"), std::string::npos) << err.substr(0, 2000);
    const test_support::Ended ended = program.end(END_LIMIT);
    EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
        << ended.how() << "; " << test_support::read_whole_file(run / "err.txt");
}

// Pause after pause, some past the stall limit and some short of it, the server
// answers again after each, and the routes stand; a program ended at the
// resume (its clients closed while the server catches up on the late cycles)
// ends, and leaves the server answering.
TEST_F(SlowJack, TheServerAnswersAfterEveryPauseAndAProgramThatEndsAtTheResume) {
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    const fs::path run = dir_ / "pause-loop";
    Spawned program;
    start_routed(listener, run, program);
    if (HasFatalFailure()) return;
    // Short of the stall limit, and past it.
    const std::chrono::milliseconds lengths[] = {300ms, 1200ms, 3300ms};
    // Under a sanitizer fewer: more would add time but no coverage.
    constexpr int PAUSES = test_support::sized(30, 12);
    for (int i = 0; i < PAUSES; ++i) {
        SCOPED_TRACE(::testing::Message() << "pause " << i + 1);
        ::kill(server_pid_, SIGSTOP);
        std::this_thread::sleep_for(lengths[i % 3]);
        ::kill(server_pid_, SIGCONT);
        ASSERT_TRUE(server_answers()) << "the server answers no client after the pause; " << not_answering(program.pid());
        std::this_thread::sleep_for(i % 2 ? 200ms : 600ms);
    }
    EXPECT_TRUE(listener.routes_stand()) << "a route to or from the program went";
    const auto resumed = Steady::now();
    EXPECT_TRUE(poll_until(resumed + 5s, [&] { return heard_since(listener, resumed).has_value(); }))
        << "no sound after the pauses";

    ::kill(server_pid_, SIGSTOP);
    std::this_thread::sleep_for(4500ms);
    ::kill(server_pid_, SIGCONT);
    const test_support::Ended ended = program.end(END_LIMIT);
    EXPECT_TRUE(ended.in_time && ended.exit_code == 0)
        << ended.how() << "; " << test_support::read_whole_file(run / "err.txt");
    EXPECT_TRUE(server_answers()) << "the server answers no client after the program closed at the resume; "
                                  << not_answering(-1);
}

// The program with the test hook that starts threads of the JACK library late
// (tests/support/late_jack_threads.cpp, preloaded), as the lines of `late`
// say, with `args`.
SlowJack::Spawned SlowJack::start_with_late_threads(const fs::path& run, const fs::path& late,
                                                    const std::vector<std::string>& args) {
    std::vector<std::string> env = environment(run);
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::erase_if(env, [](const std::string& e) { return e.starts_with("LD_PRELOAD=") || e.starts_with("ASAN_OPTIONS="); });
    env.push_back(std::string("LD_PRELOAD=") + QUILL_LATE_JACK_THREADS_HOOK);
    env.push_back(std::string(test_support::LATE_JACK_THREADS_VARIABLE) + "=" + late.string());
    // The sanitizer's runtime no longer comes first.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    std::vector<std::string> command{QUILLBEAT_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    return Spawned(test_support::spawn_program(command, env, run, run / "err.txt"));
}

// What the hook has said of the library's threads so far, from the
// program's standard error.
struct HookSaid {
    int made = 0;         // threads made
    int activations = 0;  // of them, made at an activation
    std::vector<int> began_late;
    std::string made_at(int n) const { return n >= 1 && n <= int(at.size()) ? at[n - 1] : "(not made)"; }
    std::vector<std::string> at;  // what made each, by number
};

HookSaid hook_said(const std::string& err) {
    HookSaid h;
    const std::string_view prefix = test_support::LATE_JACK_THREAD_LINE;
    std::size_t from = 0;
    while (from < err.size()) {
        const std::size_t end = std::min(err.find('\n', from), err.size());
        const std::string_view line(err.data() + from, end - from);
        from = end + 1;
        if (!line.starts_with(prefix)) continue;
        const std::string_view rest = line.substr(prefix.size());
        const int n = std::atoi(std::string(rest.substr(0, rest.find(' '))).c_str());
        if (const std::size_t at = rest.find(" made at "); at != std::string_view::npos) {
            h.made = std::max(h.made, n);
            std::string what(rest.substr(at + 9));
            if (what.starts_with("an activation")) ++h.activations;
            h.at.resize(std::max<std::size_t>(h.at.size(), std::size_t(n)));
            h.at[n - 1] = std::move(what);
        } else if (rest.find(" began ") != std::string_view::npos) {
            h.began_late.push_back(n);
        }
    }
    return h;
}

// Whether the program's output opens (the toolbar shows a rate) within 30 s,
// and PLAY (the Space key) pressed then sounds through its ports within 10 s.
// A PLAY that brings no sound is pressed again once: a key the display did
// not bring to the program starts it then, while a program that played in
// silence pauses and stays silent.
::testing::AssertionResult SlowJack::plays_once_open(Spawned& program) {
    const auto rate_shown = [&] {
        const auto cell = audio_cell(program.pid());
        return cell && cell->rate && !cell->no_audio;
    };
    if (!poll_until(Steady::now() + 30s, [&] { return program.ended_by_itself() || rate_shown(); }) || !rate_shown())
        return ::testing::AssertionFailure() << "no output open (no rate shown) within 30 s";
    const auto w = x_->find(program.pid());
    if (!w || !x_->tap_key(*w, "space")) return ::testing::AssertionFailure() << "PLAY could not be pressed";
    if (poll_until(Steady::now() + 10s, [&] { return program_sounds(); })) return ::testing::AssertionSuccess();
    std::printf("no sound 10 s after PLAY: the key is pressed again\n");
    if (x_->tap_key(*w, "space") && poll_until(Steady::now() + 10s, [&] { return program_sounds(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no sound after PLAY, pressed twice";
}

// Whether every thread `wanted` has begun late, by the hook's word, within
// 20 s, and the program still runs 3 s after the last did (the library's
// fault crashed it as the thread began). A failure says what the hook said.
::testing::AssertionResult SlowJack::lives_past_late_threads(Spawned& program, const fs::path& run,
                                                             const std::vector<int>& wanted) {
    const auto all_began = [&] {
        const HookSaid h = hook_said(test_support::read_whole_file(run / "err.txt"));
        return std::all_of(wanted.begin(), wanted.end(), [&](int n) {
            return std::find(h.began_late.begin(), h.began_late.end(), n) != h.began_late.end();
        });
    };
    const bool began = poll_until(Steady::now() + 20s, [&] { return all_began() || program.ended_by_itself(); });
    if (began && !program.ended_by_itself()) std::this_thread::sleep_for(3s);
    const std::optional<std::string> ended = program.ended_by_itself();
    if (began && !ended) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (ended) failure << "the program ended (" << *ended << ")";
    else failure << "the late threads did not all begin within 20 s";
    return failure << "; " << what_it_shows(run, program.pid());
}

// The JACK library's threads at a start begin late (the hook above), as on a
// machine that runs a new thread a second or more late: one of the first
// seven by more than the library's own wait for it (1000 x 1 ms), each in
// turn (two client openings and their message-buffer and notification
// threads, the output's activation and its process thread), the first two
// 1.3 s and 3 s late, one past the wait of the program's thread creator
// (refused: its opening or activation is tried again). The program lives,
// its ports show, and PLAY sounds through them.
TEST_F(SlowJack, AStartWhoseJackLibraryThreadsBeginLateLivesAndPlays) {
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> late;  // thread number, ms
    };
    // The telling ones first: a sanitizer build runs the first four.
    const Row rows[] = {
        {"the first two 1.3 s late", {{1, 1300}, {2, 1300}}},
        {"the first two 3 s late", {{1, 3000}, {2, 3000}}},
        {"the output's opening's notification thread past the creator's wait", {{6, 7000}}},
        {"the output's process thread past the creator's wait", {{7, 7000}}},
        {"thread 1 1.5 s late", {{1, 1500}}},
        {"thread 2 1.5 s late", {{2, 1500}}},
        {"thread 3 1.5 s late", {{3, 1500}}},
        {"thread 4 1.5 s late", {{4, 1500}}},
        {"thread 5 1.5 s late", {{5, 1500}}},
        {"thread 6 1.5 s late", {{6, 1500}}},
        {"thread 7 1.5 s late", {{7, 1500}}},
    };
    const std::size_t count = test_support::sized(std::size(rows), std::size_t{4});
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        const fs::path run = dir_ / ("late-start-" + std::to_string(i));
        fs::create_directories(run);
        std::vector<int> wanted;
        {
            std::ofstream late(run / "late.txt");
            for (const auto& [n, ms] : row.late) {
                late << n << ' ' << ms << '\n';
                wanted.push_back(n);
            }
        }
        const auto start = Steady::now();
        Spawned program = start_with_late_threads(run, run / "late.txt");
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program_up(program, run, false));
        EXPECT_TRUE(plays_once_open(program)) << what_it_shows(run, program.pid());
        const double sounding = seconds(Steady::now() - start);
        EXPECT_TRUE(lives_past_late_threads(program, run, wanted));
        const HookSaid h = hook_said(test_support::read_whole_file(run / "err.txt"));
        // The rows name the threads of a start in the order the program makes
        // them, when none is refused (a refused one's call is made again).
        const bool none_refused = std::all_of(row.late.begin(), row.late.end(), [](const auto& late) {
            return std::chrono::milliseconds(late.second) < JACK_THREAD_START_WAIT;
        });
        if (none_refused) {
            EXPECT_TRUE(h.made_at(7).starts_with("an activation")) << "the threads of a start came in another order";
        }
        std::printf("%s: sounding %.1f s after the start\n", row.what, sounding);
    }
}

// A start whose first two threads of the library begin 1.3 s late, as from
// outside, then restarts of the server, each with threads of the library
// made after it begin late: the next two 2 s late with the input's reopening
// past the creator's wait, then each of the first six in turn 1.5 s late
// (the audio library's device queries, the output's and the input's openings
// and activations, made again until the server answers them). After each the
// program lives, plays through its ports again, and its input comes back
// (tried again until it opens).
TEST_F(SlowJack, ARestartWhoseJackLibraryThreadsBeginLateGivesTheSoundAndTheInputBack) {
    struct Round {
        const char* what;
        std::vector<std::pair<int, int>> late;  // thread number after the server's end, ms
        int after_activation_ms = 0;            // the first thread after the restart's first activation
    };
    // The telling ones first: a sanitizer build runs the first three.
    const Round rounds[] = {
        {"the next two 2 s late, the input's reopening past the creator's wait", {{1, 2000}, {2, 2000}}, 6000},
        {"the restart's thread 1 1.5 s late", {{1, 1500}}},
        {"the restart's thread 2 1.5 s late", {{2, 1500}}},
        {"the restart's thread 3 1.5 s late", {{3, 1500}}},
        {"the restart's thread 4 1.5 s late", {{4, 1500}}},
        {"the restart's thread 5 1.5 s late", {{5, 1500}}},
        {"the restart's thread 6 1.5 s late", {{6, 1500}}},
    };
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    const fs::path run = dir_ / "late-restart";
    fs::create_directories(run);
    std::ofstream(run / "late.txt") << "1 1300\n2 1300\n";
    Spawned program = start_with_late_threads(run, run / "late.txt", {"--demo", "--fx", "38=100"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, false));
    ASSERT_TRUE(poll_until(Steady::now() + 20s, [&] { return listener.hear_program() && listener.feed_program(); }))
        << "the program's input port did not show; " << what_it_shows(run, program.pid());
    ASSERT_TRUE(plays_once_open(program)) << what_it_shows(run, program.pid());
    ASSERT_TRUE(lives_past_late_threads(program, run, {1, 2}));
    listener.close();

    const std::size_t count = test_support::sized(std::size(rounds), std::size_t{3});
    for (std::size_t i = 0; i < count; ++i) {
        const Round& round = rounds[i];
        SCOPED_TRACE(round.what);
        END_SERVER_KILLED_OR_SKIP();
        std::this_thread::sleep_for(1300ms);
        // Numbered from the threads made so far: the program's tries while
        // the server is gone make threads too, and count as the restart's.
        const HookSaid before = hook_said(test_support::read_whole_file(run / "err.txt"));
        std::vector<int> wanted;
        {
            std::ofstream late(run / "late.txt", std::ios::app);
            for (const auto& [n, ms] : round.late) {
                late << before.made + n << ' ' << ms << '\n';
                wanted.push_back(before.made + n);
            }
            if (round.after_activation_ms > 0)
                late << "A " << before.activations + 1 << ' ' << round.after_activation_ms << '\n';
        }
        ASSERT_TRUE(start_server());
        const auto answering = Steady::now();
        EXPECT_TRUE(poll_until(answering + 30s, [&] { return program_ports(); }))
            << "the ports did not come back; " << what_it_shows(run, program.pid());
        EXPECT_TRUE(poll_until(Steady::now() + 20s, [&] { return program_sounds(); }))
            << "no sound after the restart; " << what_it_shows(run, program.pid());
        Listener again(server_);
        ASSERT_TRUE(again.open());
        const bool input = poll_until(Steady::now() + 40s, [&] { return again.feed_program(); });
        EXPECT_TRUE(input) << "the input did not come back; " << what_it_shows(run, program.pid());
        std::printf("%s: input back %.1f s after the server answered\n", round.what,
                    seconds(Steady::now() - answering));
        const HookSaid after = hook_said(test_support::read_whole_file(run / "err.txt"));
        EXPECT_GE(after.began_late.size(), before.began_late.size() + wanted.size() + (round.after_activation_ms > 0))
            << "the hook did not start the restart's threads late";
        ASSERT_TRUE(lives_past_late_threads(program, run, wanted));
    }
}

// Whether the server lists a connection from the port `from` to `to`
// (jack_lsp -c, bounded).
bool connected(const fs::path& dir, const std::string& server, const std::string& from, const std::string& to) {
    const BoundedRun r = run_with_limit({"jack_lsp", "-c"}, {"JACK_DEFAULT_SERVER=" + server}, dir, dir / "lsp.txt",
                                        20s, {}, dir / "lsp.out");
    if (r.exit_code != 0) return false;
    const std::string out = test_support::read_whole_file(dir / "lsp.out");
    // A port's line, then one indented line for each port connected to it.
    const std::string own = "\n" + from + "\n";
    const std::size_t at = ("\n" + out).find(own);
    if (at == std::string::npos) return false;
    for (std::size_t line = at + own.size() - 1; line < out.size() && out[line] == ' ';) {
        const std::size_t end = std::min(out.find('\n', line), out.size());
        if (out.compare(line, end - line, "   " + to) == 0) return true;
        line = end + 1;
    }
    return false;
}

// The MIDI ports the settings name (MIDI OUT to one peer's input port, MIDI
// IN from another's output port) through restarts of the server: the peers
// back before the program's client opens again, or only seconds after the
// program's audio ports are back, and the restart with the JACK library's
// next two threads 2 s late. After each the program's MIDI ports are listed
// and routed to the peers again within 30 s of the peers, and its standard
// error said the loss of its MIDI ports at each restart.
TEST_F(SlowJack, TheMidiPortsComeBackToTheirPeersAfterEveryRestart) {
    struct Round {
        const char* what;
        bool peers_first;
        int late_ms;  // the restart's first two threads of the library; 0: none late
    };
    // The telling ones first: a sanitizer build runs the first two.
    const Round rounds[] = {
        {"the peers back after the program, two threads late", false, 2000},
        {"the peers back first", true, 0},
        {"the peers back after the program", false, 0},
        {"the peers back first, two threads late", true, 2000},
    };
    const fs::path run = dir_ / "midi-restart";
    write_settings(run, std::string("\"midi_out\": \"") + MIDI_PEER + "\", \"midi_in\": \"" + MIDI_SOURCE + "\"");
    std::ofstream(run / "late.txt").flush();
    Spawned peer, source;
    const auto start_peers = [&] {
        peer = start_peer(run);
        source = start_source(run);
    };
    const auto routed = [&] {
        return connected(dir_, server_, PROGRAM_MIDI_OUT, MIDI_PEER) &&
               connected(dir_, server_, MIDI_SOURCE, PROGRAM_MIDI_IN);
    };
    const auto losses_said = [&] {
        const std::string err = test_support::read_whole_file(run / "err.txt");
        std::size_t n = 0;
        for (std::size_t at = err.find(MIDI_LOSS_LINE); at != std::string::npos; at = err.find(MIDI_LOSS_LINE, at + 1)) ++n;
        return n;
    };
    start_peers();
    Spawned program = start_with_late_threads(run, run / "late.txt");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, true));
    ASSERT_TRUE(poll_until(Steady::now() + 30s, routed)) << what_it_shows(run, program.pid());

    const std::size_t count = test_support::sized(std::size(rounds), std::size_t{2});
    for (std::size_t i = 0; i < count; ++i) {
        const Round& round = rounds[i];
        SCOPED_TRACE(round.what);
        const std::size_t said_before = losses_said();
        END_SERVER_KILLED_OR_SKIP();
        peer.end(10s);
        source.end(10s);
        std::this_thread::sleep_for(1300ms);
        if (round.late_ms > 0) {
            const HookSaid before = hook_said(test_support::read_whole_file(run / "err.txt"));
            std::ofstream late(run / "late.txt", std::ios::app);
            for (int n = 1; n <= 2; ++n) late << before.made + n << ' ' << round.late_ms << '\n';
        }
        ASSERT_TRUE(start_server());
        if (round.peers_first) start_peers();
        EXPECT_TRUE(poll_until(Steady::now() + 30s, [&] { return program_ports(); }))
            << "the audio ports did not come back; " << what_it_shows(run, program.pid());
        if (!round.peers_first) {
            std::this_thread::sleep_for(3s);  // the program's tries find no peer meanwhile
            start_peers();
        }
        const auto peers_back = Steady::now();
        const bool back = poll_until(peers_back + 30s, routed);
        EXPECT_TRUE(back) << "the MIDI ports did not come back to their peers; " << what_it_shows(run, program.pid());
        if (back) std::printf("%s: MIDI ports routed %.1f s after the peers\n", round.what, seconds(Steady::now() - peers_back));
        EXPECT_GT(losses_said(), said_before) << "the loss of the MIDI ports was not said";
        ASSERT_FALSE(program.ended_by_itself()) << what_it_shows(run, program.pid());
    }
}


// The All Notes Off messages the listener heard since `from`.
unsigned notes_off_since(const Listener& listener, Steady::time_point from) {
    unsigned n = 0;
    for (const Listener::Cycle& c : listener.since(from)) n += c.notes_off;
    return n;
}

// A MIDI port whose device is not plugged in today leaves the other port as
// it is, through the program's tries and through the missing port's coming
// and going: a working MIDI OUT sends no All Notes Off and keeps every route
// (one made by hand too), a working MIDI IN keeps every route into it (one
// made by hand too). MIDI OUT goes to a peer (jack_midi_dump) and, by hand,
// to the listener, which counts what it sends; MIDI IN takes from a source
// (jack_midiseq) and, by hand, from the listener. In turn: the source is
// missing, then comes; the peer goes, then comes back; the source goes.
// Each stretch lasts a few of the program's tries (every 2 s).
TEST_F(SlowJack, AWorkingMidiPortKeepsItsRoutesWhileTheOtherIsMissingComesAndGoes) {
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    const fs::path run = dir_ / "midi-missing";
    write_settings(run, std::string("\"midi_out\": \"") + MIDI_PEER + "\", \"midi_in\": \"" + MIDI_SOURCE + "\"");
    Spawned peer = start_peer(run), source;
    Spawned program = start_program(run);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, true));
    const auto routed = [&](const std::string& from, const std::string& to) { return connected(dir_, server_, from, to); };
    ASSERT_TRUE(poll_until(Steady::now() + 30s, [&] { return routed(PROGRAM_MIDI_OUT, MIDI_PEER); }))
        << what_it_shows(run, program.pid());
    ASSERT_TRUE(listener.route(PROGRAM_MIDI_OUT, Listener::MIDI_IN));
    const auto out_routes_stand = [&] {
        return routed(PROGRAM_MIDI_OUT, MIDI_PEER) && routed(PROGRAM_MIDI_OUT, Listener::MIDI_IN);
    };
    const auto in_routes_stand = [&] {
        return routed(MIDI_SOURCE, PROGRAM_MIDI_IN) && routed(Listener::MIDI_OUT, PROGRAM_MIDI_IN);
    };
    // Looks every second for `length`: whether `stands` held at every look.
    const auto holds_for = [&](std::chrono::seconds length, const auto& stands) {
        bool held = true;
        for (const auto until = Steady::now() + length; Steady::now() < until;) {
            held = held && stands();
            std::this_thread::sleep_for(1s);
        }
        return held;
    };

    // The source is missing: MIDI OUT stays as it is.
    const auto quiet_from = Steady::now();
    EXPECT_TRUE(holds_for(10s, out_routes_stand)) << "a route of MIDI OUT went; " << what_it_shows(run, program.pid());
    // The source comes: MIDI IN opens, MIDI OUT stays.
    source = start_source(run);
    EXPECT_TRUE(poll_until(Steady::now() + 30s, [&] { return routed(MIDI_SOURCE, PROGRAM_MIDI_IN); }))
        << "MIDI IN did not come; " << what_it_shows(run, program.pid());
    EXPECT_TRUE(out_routes_stand()) << "a route of MIDI OUT went when MIDI IN came";
    EXPECT_EQ(notes_off_since(listener, quiet_from), 0u) << "the working MIDI OUT was reset";
    ASSERT_TRUE(listener.route(Listener::MIDI_OUT, PROGRAM_MIDI_IN));

    // The peer goes: MIDI OUT is missing, MIDI IN stays as it is; the peer
    // comes back and MIDI OUT with it.
    peer.end(10s);
    EXPECT_TRUE(holds_for(10s, in_routes_stand)) << "a route into MIDI IN went; " << what_it_shows(run, program.pid());
    peer = start_peer(run);
    EXPECT_TRUE(poll_until(Steady::now() + 30s, [&] { return routed(PROGRAM_MIDI_OUT, MIDI_PEER); }))
        << "MIDI OUT did not come back; " << what_it_shows(run, program.pid());
    EXPECT_TRUE(in_routes_stand()) << "a route into MIDI IN went when MIDI OUT came back";

    // The source goes: MIDI OUT stays as it is.
    ASSERT_TRUE(listener.route(PROGRAM_MIDI_OUT, Listener::MIDI_IN));
    std::this_thread::sleep_for(500ms);
    const auto gone_from = Steady::now();
    source.end(10s);
    EXPECT_TRUE(holds_for(10s, out_routes_stand)) << "a route of MIDI OUT went; " << what_it_shows(run, program.pid());
    EXPECT_EQ(notes_off_since(listener, gone_from), 0u) << "the working MIDI OUT was reset";

    const std::string err = test_support::read_whole_file(run / "err.txt");
    EXPECT_NE(err.find("MIDI OUT midi-monitor:input: the port went away"), std::string::npos) << err.substr(0, 2000);
    EXPECT_NE(err.find("MIDI IN midi-source:out: the port went away"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(err.find(MIDI_LOSS_LINE), std::string::npos) << err.substr(0, 2000);
    ASSERT_FALSE(program.ended_by_itself()) << what_it_shows(run, program.pid());
}

// A JACK client of the test's own upstream of the program, under the name of
// the program's MIDI source: a MIDI output ("midi-source:out") and an audio
// output playing a tone ("midi-source:tone"). Its cycle hangs while `hang`
// is set (at most a minute), as a client whose work does not return.
class HangingPeer {
public:
    static constexpr const char* TONE = "midi-source:tone";

    explicit HangingPeer(const std::string& server) {
        jack_status_t status{};
        client_ = jack_client_open("midi-source", JackOptions(JackNoStartServer | JackUseExactName | JackServerName),
                                   &status, server.c_str());
        if (!client_) return;
        midi_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        tone_ = jack_port_register(client_, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &HangingPeer::process, this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~HangingPeer() {
        hang = false;
        if (client_) jack_client_close(client_);
    }
    bool open() const { return client_ && midi_ && tone_; }

    std::atomic<bool> hang{false};

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto& self = *static_cast<HangingPeer*>(arg);
        for (int i = 0; i < 6000 && self.hang.load(); ++i) ::usleep(10'000);
        jack_midi_clear_buffer(jack_port_get_buffer(self.midi_, frames));
        auto* tone = static_cast<float*>(jack_port_get_buffer(self.tone_, frames));
        for (jack_nframes_t f = 0; f < frames; ++f, ++self.phase_)
            tone[f] = 0.25f * float(std::sin(2.0 * 3.14159265358979 * 330.0 * double(self.phase_ % 48000) / 48000.0));
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* tone_ = nullptr;
    std::uint64_t phase_ = 0;
};

// A peer upstream of the program that hangs (its cycle does not return) or
// is stopped (SIGSTOP), 20 s each, is a stall: the program's MIDI client
// (MIDI IN from that peer, MIDI OUT with the clock to the listener, which
// counts it) and its input's client (fed by the peer, by hand) stay with
// every route, nothing blames the server, and MIDI OUT sends no event twice:
// the clock the listener hears over the whole stretch and the seconds after
// it is no more than the program's tempo makes in that time (with a tenth
// more, and a beat, for a busy machine). The program plays the demo with its
// audio input in use; its clock is measured before each stall. The hanging
// peer is the test's own client; the stopped ones are jack_midiseq and
// jack_metro. A sanitizer build runs the hanging peer alone.
TEST_F(SlowJack, APeerUpstreamThatHangsOrStopsIsAStallThatKeepsEveryClientAndRoute) {
    Listener listener(server_);
    ASSERT_TRUE(listener.open()) << "the test's JACK client did not open";
    auto hanging = std::make_unique<HangingPeer>(server_);
    ASSERT_TRUE(hanging->open()) << "the hanging peer did not open";
    const fs::path run = dir_ / "peer-stall";
    write_settings(run, std::string("\"midi_out\": \"") + Listener::MIDI_IN + "\", \"midi_in\": \"" + MIDI_SOURCE +
                            "\", \"clock_send\": true");
    Spawned program(test_support::spawn_program({QUILLBEAT_PROGRAM, "--demo", "--fx", "38=100"}, environment(run), run,
                                                 run / "err.txt"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program_up(program, run, true));
    const auto routed = [&](const std::string& from, const std::string& to) { return connected(dir_, server_, from, to); };
    // The program's input port, of whichever of its clients has it.
    std::string input;
    ASSERT_TRUE(poll_until(Steady::now() + 30s, [&] {
        const BoundedRun r = run_with_limit({"jack_lsp"}, {"JACK_DEFAULT_SERVER=" + server_}, dir_, dir_ / "lsp.txt",
                                            20s, {}, dir_ / "lsp.out");
        const std::string out = test_support::read_whole_file(dir_ / "lsp.out");
        for (std::size_t at = out.find("Quillbeat"); at != std::string::npos; at = out.find("Quillbeat", at + 1)) {
            const std::string line = out.substr(at, out.find('\n', at) - at);
            if (line.ends_with(":inport 0")) input = line;
        }
        return r.exit_code == 0 && !input.empty();
    })) << "the program's input port did not show";
    ASSERT_TRUE(listener.hear_program());
    ASSERT_TRUE(poll_until(Steady::now() + 30s, [&] { return routed(MIDI_SOURCE, PROGRAM_MIDI_IN); }))
        << what_it_shows(run, program.pid());
    const auto w = x_->find(program.pid());
    ASSERT_TRUE(w && x_->tap_key(*w, "space"));
    const auto clocks_since = [&](Steady::time_point from) {
        unsigned n = 0;
        for (const Listener::Cycle& c : listener.since(from)) n += c.clocks;
        return n;
    };
    if (!poll_until(Steady::now() + 10s, [&] { return clocks_since(Steady::now() - 1s) > 0; })) {
        std::printf("no clock 10 s after PLAY: the key is pressed again\n");
        ASSERT_TRUE(x_->tap_key(*w, "space"));
        ASSERT_TRUE(poll_until(Steady::now() + 20s, [&] { return clocks_since(Steady::now() - 1s) > 0; }))
            << "no clock after PLAY; " << what_it_shows(run, program.pid());
    }

    struct Round {
        const char* what;
        std::string audio_peer;  // the audio output that feeds the program's input
    };
    Spawned source, metro;
    const auto stall = [&](const Round& round, const std::function<void(bool)>& hold) {
        SCOPED_TRACE(round.what);
        ASSERT_TRUE(listener.route(round.audio_peer, input));
        std::this_thread::sleep_for(3s);
        const auto measured = Steady::now();
        std::this_thread::sleep_for(3s);
        const double rate = clocks_since(measured) / seconds(Steady::now() - measured);
        ASSERT_GT(rate, 0.0) << "no clock before the stall";
        const std::size_t err_before = test_support::read_whole_file(run / "err.txt").size();

        const auto from = Steady::now();
        hold(true);
        std::this_thread::sleep_for(20s);
        hold(false);
        const auto resumed = Steady::now();
        const bool clock_again = poll_until(resumed + 10s, [&] { return clocks_since(resumed) > 0; });
        std::this_thread::sleep_for(3s);
        const unsigned heard = clocks_since(from);
        const double made = rate * seconds(Steady::now() - from);
        std::printf("%s: %u clock bytes heard over %.1f s, %.0f made at %.1f a second\n", round.what, heard,
                    seconds(Steady::now() - from), made, rate);
        EXPECT_TRUE(clock_again) << "MIDI OUT did not go on after the stall";
        EXPECT_LE(double(heard), 1.1 * made + 24.0) << "MIDI OUT sent events twice";
        EXPECT_TRUE(routed(MIDI_SOURCE, PROGRAM_MIDI_IN)) << "the route into MIDI IN went";
        EXPECT_TRUE(routed(PROGRAM_MIDI_OUT, Listener::MIDI_IN)) << "the route of MIDI OUT went";
        EXPECT_TRUE(routed(round.audio_peer, input)) << "the route into the input went";
        EXPECT_TRUE(routed("Quillbeat:outport 0", "buffer-listener:left")) << "the route of the output went";
        const std::string err = test_support::read_whole_file(run / "err.txt").substr(err_before);
        for (const char* blame : {"MIDI ports closed", "audio input error", "JACK server stopped running",
                                  "waited on a client that had left"})
            EXPECT_EQ(err.find(blame), std::string::npos) << err.substr(0, 2000);
        ASSERT_FALSE(program.ended_by_itself()) << what_it_shows(run, program.pid());
    };

    stall({"a peer upstream that hangs", HangingPeer::TONE}, [&](bool on) { hanging->hang = on; });
    if (HasFatalFailure() || test_support::SANITIZED) return;

    // The same source as processes of their own, stopped.
    hanging.reset();
    source = start_source(run);
    metro = Spawned(test_support::spawn_program({"jack_metro", "-n", "metro", "-b", "120"},
                                                test_support::environment_with({"JACK_DEFAULT_SERVER=" + server_}), run,
                                                run / "metro.txt", run / "metro.out"));
    ASSERT_TRUE(poll_until(Steady::now() + 30s, [&] { return routed(MIDI_SOURCE, PROGRAM_MIDI_IN) && lists("metro:120_bpm"); }))
        << "MIDI IN did not come back to the new source; " << what_it_shows(run, program.pid());
    stall({"peers upstream that are stopped", "metro:120_bpm"}, [&](bool on) {
        for (Spawned* p : {&source, &metro}) ::kill(p->pid(), on ? SIGSTOP : SIGCONT);
    });
}

}  // namespace
}  // namespace quill
