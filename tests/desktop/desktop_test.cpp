// File dialogs through zenity and opening files through xdg-open, with fake
// programs of those names first on PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.hpp"
#include "ui/desktop/file_dialog.hpp"
#include "ui/desktop/open_with_shell.hpp"
#include "util/own_environment.hpp"

namespace quill::desktop {
namespace {

namespace fs = std::filesystem;
using Outcome = FileDialogResult::Outcome;

// The fake dialogs answer at once; this only bounds a broken one.
constexpr std::chrono::milliseconds DIALOG_LIMIT{20000};

TEST(ZenityArguments, OneArgumentPerOptionAndFiltersInBothCases) {
    FileDialogRequest open{"Load samples (the first one goes to the active track)", {{"Audio", {"wav", "flac"}}}};
    open.multiple = true;
    EXPECT_EQ(zenity_arguments(open),
              (std::vector<std::string>{"zenity", "--file-selection",
                                        "--title=Load samples (the first one goes to the active track)", "--multiple",
                                        "--separator=\n", "--file-filter=Audio | *.wav *.WAV *.flac *.FLAC"}));
    FileDialogRequest save{"Save as", {{"Quillbeat project", {"json"}}}};
    save.save = true;
    save.initial = "/home/u/my beat.quillbeat.json";
    EXPECT_EQ(zenity_arguments(save),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Save as", "--save",
                                        "--confirm-overwrite", "--filename=/home/u/my beat.quillbeat.json",
                                        "--file-filter=Quillbeat project | *.json *.JSON"}));
}

TEST(ZenityResult, ExitCodeAndOutputDecide) {
    struct Case {
        int exit_code;
        std::string out, err;
        Outcome outcome;
        std::vector<fs::path> paths;
        std::string error;
    };
    const Case cases[] = {
        {0, "/a/b.json\n", "", Outcome::Chosen, {"/a/b.json"}, ""},
        {0, "/a/one.wav\n/b/two three.wav\n", "", Outcome::Chosen, {"/a/one.wav", "/b/two three.wav"}, ""},
        {0, "/odd\nname.wav\n/next.wav\n", "", Outcome::Chosen, {"/odd\nname.wav", "/next.wav"}, ""},
        {0, "/no/newline.wav", "", Outcome::Chosen, {"/no/newline.wav"}, ""},
        {0, "", "", Outcome::Cancelled, {}, ""},
        {1, "", "Gtk-Message: mapped without a transient parent\n", Outcome::Cancelled, {}, ""},
        {5, "", "", Outcome::Failed, {}, "The file dialog failed (zenity exit 5)"},
        {-1, "", "first line\nsecond\n", Outcome::Failed, {}, "The file dialog failed (zenity exit -1): first line"},
    };
    for (const Case& c : cases) {
        const auto r = read_zenity_result(c.exit_code, c.out, c.err);
        EXPECT_EQ(r.outcome, c.outcome) << c.out;
        EXPECT_EQ(r.paths, c.paths) << c.out;
        EXPECT_EQ(r.error, c.error) << c.out;
    }
}

// Fake programs named like the real ones, first on PATH.
class FakePrograms : public test_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        fs::create_directories(dir_ / "bin");
        ::setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        TempDirTest::TearDown();
    }
    // A program that writes its arguments, one a line, to args.txt, then runs `body`.
    void fake(const std::string& name, const std::string& body) {
        const fs::path p = dir_ / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                         << (dir_ / "args.txt").string() << ".tmp'\nmv '" << (dir_ / "args.txt").string()
                         << ".tmp' '" << (dir_ / "args.txt").string() << "'\n"
                         << body << "\n";
        ::chmod(p.c_str(), 0755);
    }
    void only_fakes_on_path() { ::setenv("PATH", (dir_ / "bin").c_str(), 1); }
    std::string args_written(std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(dir_ / "args.txt") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test_support::read_whole_file(dir_ / "args.txt");
    }

    std::string saved_path_;
};

TEST_F(FakePrograms, TheDialogPassesTextsAsTheyAreAndReadsTheChoice) {
    fake("zenity", "printf '%s\\n' '/music/kick $(one).wav' '/music/snare.wav'");
    FileDialogRequest r{"Pick `this` $HOME; rm -rf x", {{"Audio", {"wav"}}}};
    r.multiple = true;
    const auto result = show_file_dialog(r, DIALOG_LIMIT);
    ASSERT_EQ(result.outcome, Outcome::Chosen) << result.error;
    EXPECT_EQ(result.paths, (std::vector<fs::path>{"/music/kick $(one).wav", "/music/snare.wav"}));
    EXPECT_EQ(args_written(),
              "--file-selection\n--title=Pick `this` $HOME; rm -rf x\n--multiple\n--separator=\n\n"
              "--file-filter=Audio | *.wav *.WAV\n");
}

TEST_F(FakePrograms, ExitOneCancelsAndOtherCodesFail) {
    fake("zenity", "exit 1");
    EXPECT_EQ(show_file_dialog({"Open…"}, DIALOG_LIMIT).outcome, Outcome::Cancelled);
    fake("zenity", "echo 'cannot open display' >&2; exit 3");
    const auto failed = show_file_dialog({"Open…"}, DIALOG_LIMIT);
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    EXPECT_EQ(failed.error, "The file dialog failed (zenity exit 3): cannot open display");
}

// The dialog runs beside the caller: polls answer nothing while it is open,
// and closing it ends the program (reaped: no process of that id is left).
TEST_F(FakePrograms, ADialogThatNeverAnswersIsPolledAndClosed) {
    fake("zenity", "echo $$ > '" + (dir_ / "pid").string() + "'; exec sleep 1000");
    FileDialogRequest request;
    request.title = "Open…";
    FileDialogProcess dialog(request);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string pid_text;
    while (pid_text.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fs::exists(dir_ / "pid")) pid_text = test_support::read_whole_file(dir_ / "pid");
    }
    ASSERT_FALSE(pid_text.empty()) << "the dialog did not start";
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(dialog.poll());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    ASSERT_EQ(::kill(pid, 0), 0);
    dialog.close(std::chrono::milliseconds(500));
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_FALSE(dialog.poll());
}

TEST_F(FakePrograms, AZenityThatCannotStartGivesAStatusText) {
    only_fakes_on_path();  // and there is no zenity among them
    const auto r = show_file_dialog({"Open…"}, DIALOG_LIMIT);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.error, "Cannot show the file dialog: zenity could not be started (No such file or directory)");
}

TEST_F(FakePrograms, OpenWithShellHandsXdgOpenThePathAsOneArgument) {
    fake("xdg-open", "sleep 0.2");
    const fs::path page = dir_ / "my help $(x) 'q'.html";
    EXPECT_TRUE(open_with_shell(page));
    EXPECT_EQ(args_written(), page.string() + "\n");
}

// A setting the program made for its own libraries (Mesa's thread count) is
// not passed on to the dialog or to the opener of the help page.
TEST_F(FakePrograms, StartedProgramsGetNoSettingMadeForThisProcessOnly) {
    ::setenv("QUILL_GIVEN_TEST", "given", 1);
    set_for_this_process("QUILL_OWN_TEST", "0");
    set_for_this_process("QUILL_GIVEN_TEST", "mine");  // set already: kept, and passed on
    EXPECT_STREQ(std::getenv("QUILL_OWN_TEST"), "0");
    EXPECT_STREQ(std::getenv("QUILL_GIVEN_TEST"), "given");
    const std::string shown = R"("${QUILL_OWN_TEST-none} ${QUILL_GIVEN_TEST-none}")";
    fake("zenity", "printf '%s\\n' " + shown);
    EXPECT_EQ(show_file_dialog({"Open…"}, DIALOG_LIMIT).paths, (std::vector<fs::path>{"none given"}));
    const fs::path seen = dir_ / "seen.txt";
    fake("xdg-open", "printf '%s' " + shown + " > '" + seen.string() + ".tmp'; mv '" + seen.string() + ".tmp' '" +
                         seen.string() + "'");
    EXPECT_TRUE(open_with_shell(dir_ / "help.html"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(seen) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test_support::read_whole_file(seen), "none given");
    ::unsetenv("QUILL_GIVEN_TEST");
}

TEST_F(FakePrograms, ARelativePathStartingWithADashIsNoOption) {
    fake("xdg-open", "true");
    EXPECT_TRUE(open_with_shell("-help.html"));
    EXPECT_EQ(args_written(), "./-help.html\n");
}

TEST_F(FakePrograms, AnXdgOpenThatCannotStartIsReportedWithItsErrorNumber) {
    only_fakes_on_path();
    const auto s = open_with_shell("/data/help.html");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "Cannot open /data/help.html (error 2)");
}

// The window's process ignores SIGPIPE; the programs it starts get the default
// back (a pipe they write to that closes ends them, as anywhere else).
TEST_F(FakePrograms, StartedProgramsGetTheDefaultSigpipe) {
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    ChildProgram child({"sh", "-c", "grep SigIgn /proc/self/status"});
    std::optional<ProgramOutput> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(out = child.poll()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::signal(SIGPIPE, old);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->out.starts_with("SigIgn:")) << out->out;
    const unsigned long long ignored = std::stoull(out->out.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << out->out;
}

// The opener runs on by itself; its exit code is there once it has ended.
TEST_F(FakePrograms, TheOpenersExitCodeIsKnownOnceItEnds) {
    fake("xdg-open", "sleep 0.2; exit 3");
    const auto started = open_with_shell("/data/help.html");
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->exit_code());  // still running
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!started->exit_code() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(started->exit_code(), std::optional<int>(3));
}

// This process's standard error, taken into a file for the scope: what a
// program started meanwhile would print on the terminal lands there.
class StderrTaken {
public:
    explicit StderrTaken(const fs::path& file) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrTaken() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StderrTaken(const StderrTaken&) = delete;
    StderrTaken& operator=(const StderrTaken&) = delete;

private:
    int saved_ = -1;
};

// What the opener writes to its standard error stays off the terminal, also
// what a program it leaves running (a browser) writes there later; the
// opener's last line that is not blank is known with its exit code, without
// waiting for that program.
TEST_F(FakePrograms, TheOpenersErrorsStayOffTheTerminalAndItsLastLineIsKept) {
    const fs::path go = dir_ / "go", done = dir_ / "done";
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\u00e9";  // two bytes each
    struct Case {
        std::string body;
        int code;
        std::string line;
    };
    const Case cases[] = {
        {"echo one >&2; echo '  xdg-open: no method available  ' >&2; exit 3", 3, "xdg-open: no method available"},
        {"printf 'first\\nlast words\\n\\n \\n' >&2; exit 4", 4, "last words"},
        {"exit 0", 0, ""},
        // The last ERROR_TAIL_BYTES bytes, less the half character they start with.
        {"printf 'a\\n%s\\n' '" + accents + "' >&2; exit 1", 1,
         accents.substr(accents.size() - (StartedProgram::ERROR_TAIL_BYTES - 2))},
        {"( while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done; echo late >&2; touch '" + done.string() +
             "' ) & echo gone >&2; exit 2",
         2, "gone"},
    };
    const fs::path terminal = dir_ / "terminal.txt";
    {
        const StderrTaken taken(terminal);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.body);
            fake("xdg-open", c.body);
            const auto started = open_with_shell("/data/help.html");
            ASSERT_TRUE(started);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!started->exit_code() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(started->exit_code(), std::optional<int>(c.code));
            EXPECT_EQ(started->last_error_line(), c.line);
        }
        std::ofstream(go.string()) << "";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(done) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(done)) << "the program left running did not write";
    }
    EXPECT_EQ(test_support::read_whole_file(terminal), "");
}

}  // namespace
}  // namespace quill::desktop
