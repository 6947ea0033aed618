// The program's window run where there is no display: it says so, and only
// that, and ends with exit code 1, having written nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/fake_display.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

// Takes a variable out of this process's environment (and so the program's)
// for the scope.
class Unset {
public:
    explicit Unset(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        ::unsetenv(name);
    }
    ~Unset() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
    }
    Unset(const Unset&) = delete;
    Unset& operator=(const Unset&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class WindowProgram : public test_support::TempDirTest {};

// Without a display, or with one that hangs up every connection, the program's
// own error is all it writes: no library's messages about Wayland's runtime
// folder, nor the ALSA library's about a sound card, since no audio system is
// looked for before the display answers (JACK is pointed at a server that
// does not run, so a probe would find no device).
TEST_F(WindowProgram, WithoutADisplayItSaysSoAndEndsWithOne) {
    const Unset display("DISPLAY");
    const Unset wayland("WAYLAND_DISPLAY");
    const Unset driver("SDL_VIDEODRIVER");
    const Unset runtime("XDG_RUNTIME_DIR");
    const test_support::FakeDisplay hanging_up(0, 1 << 30);
    ASSERT_TRUE(hanging_up.ready());
    // No JACK server; the leak checker of a sanitizer build is kept from
    // reporting the memory SDL's D-Bus connection keeps to the end: that
    // report is no message of the program's.
    const std::vector<std::string> environment = {
        "JACK_DEFAULT_SERVER=quill-none-" + std::to_string(::getpid()), "JACK_NO_START_SERVER=1",
        std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + QUILL_TEST_DATA +
            "/sanitizer/library_leaks.supp"};
    for (const std::string& shown : {std::string(), hanging_up.name()}) {
        SCOPED_TRACE("DISPLAY=" + shown);
        std::vector<std::string> env = environment;
        if (!shown.empty()) env.push_back("DISPLAY=" + shown);
        const test_support::RunResult r =
            test_support::run_program(QUILLBEAT_PROGRAM, {}, dir_ / "appdata", dir_, dir_ / "stderr.txt", env);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "Error: no display to open the window on (DISPLAY is not set or cannot be reached)\n");
        EXPECT_FALSE(std::filesystem::exists(dir_ / "appdata" / "Quillbeat" / "storage.json"));
    }
}

}  // namespace
}  // namespace quill
