// The program's window run where there is no display: it says so and ends
// with exit code 1, having written nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

TEST_F(WindowProgram, WithoutADisplayItSaysSoAndEndsWithOne) {
    const Unset display("DISPLAY");
    const Unset wayland("WAYLAND_DISPLAY");
    const Unset driver("SDL_VIDEODRIVER");
    const test_support::RunResult r =
        test_support::run_program(QUILLBEAT_PROGRAM, {}, dir_ / "appdata", dir_, dir_ / "stderr.txt");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Error: no display to open the window on"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "appdata" / "Quillbeat" / "storage.json"));
}

}  // namespace
}  // namespace quill
