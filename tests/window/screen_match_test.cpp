// The device screen of the real program equals the composed picture: for one
// state of each screen family, the program runs under the test display with a
// command line that sets the state up and leaves a screenshot; the same command
// line builds the App on the test bench, and compose_oled's buffer for it must
// equal the screenshot's screen area sampled at the centre of each of the
// 128 x 64 cells. A mismatch prints both pictures. QUILL_WINDOW_PNG_DIR names a
// folder that keeps the screenshots.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "factory/refs/install_library.hpp"
#include "oled/oled_image.hpp"
#include "png/png.hpp"
#include "support/app_rig.hpp"
#include "support/display.hpp"
#include "support/oled_check.hpp"
#include "support/run_program.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"
#include "ui/panel/panel_layout.hpp"
#include "ui/screens/compose.hpp"
#include "ui/script/script.hpp"
#include "ui/shell/window_shell.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

using ScreenMatch = test_support::ProgramOnDisplayTest;

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The device screen in a window picture: the image rect the painter uses for
// the panel's screen window at this window size (one pixel a point, as on the
// test display), each cell lit when its centre is nearer the lit colour than
// the dark one. The centre of a cell lies inside its dot, so it shows one of
// the two colours exactly; `unclear` counts centres more than a few levels
// away from both (a screen area that is not where it is computed).
struct SampledScreen {
    OledBuffer buf;
    int unclear = 0;
};

SampledScreen screen_of(const toolkit::RgbaImage& image) {
    const toolkit::Vec2 size{static_cast<float>(image.width), static_cast<float>(image.height)};
    const panel::PanelFrame f = panel::panel_frame(shell::window_layout(size).central);
    const toolkit::Rect r = f.rect(panel::SCREEN_RECT.min.x, panel::SCREEN_RECT.min.y, panel::SCREEN_RECT.max.x,
                                   panel::SCREEN_RECT.max.y);
    const OledPlacement place = oled_placement({r.min.x, r.min.y, r.width(), r.height()}, 1.0f, OLED_MAX_SIDE);
    const Rgba8 lit = rgb24(OLED_LIT);
    const Rgba8 dark = rgb24(OLED_DARK);
    const auto near = [](const std::array<std::uint8_t, 4>& c, const Rgba8& to) {
        return std::abs(c[0] - to.r) <= 8 && std::abs(c[1] - to.g) <= 8 && std::abs(c[2] - to.b) <= 8;
    };
    const int threshold = (lit.r + lit.g + lit.b + dark.r + dark.g + dark.b) / 2;
    SampledScreen out;
    for (int y = 0; y < OLED_HEIGHT; ++y)
        for (int x = 0; x < OLED_WIDTH; ++x) {
            const float px = place.image.x + (static_cast<float>(x) + 0.5f) * place.image.w / OLED_WIDTH;
            const float py = place.image.y + (static_cast<float>(y) + 0.5f) * place.image.h / OLED_HEIGHT;
            const auto c = image.pixel(static_cast<int>(px), static_cast<int>(py));
            out.buf[static_cast<std::size_t>(y * OLED_WIDTH + x)] = c[0] + c[1] + c[2] > threshold ? 1 : 0;
            if (!near(c, lit) && !near(c, dark)) ++out.unclear;
        }
    return out;
}

// The two pictures side by side where their rows differ, '!' under each
// differing cell.
std::string difference(const OledBuffer& shot, const OledBuffer& composed) {
    std::istringstream a(test_support::ascii_dump(shot));
    std::istringstream b(test_support::ascii_dump(composed));
    std::string out = "screenshot (left) and compose_oled (right):\n";
    std::string la, lb;
    for (int y = 0; std::getline(a, la) && std::getline(b, lb); ++y) {
        out += la + "  " + lb + (la == lb ? "\n" : "  <- row " + std::to_string(y) + "\n");
        if (la == lb) continue;
        std::string marks(la.size(), ' ');
        for (std::size_t i = 0; i < la.size() && i < lb.size(); ++i)
            if (la[i] != lb[i]) marks[i] = '!';
        out += marks + "\n";
    }
    return out;
}

// The program's picture for `args` (a screenshot run with its own data and
// temporary folders under `run`).
std::optional<toolkit::RgbaImage> program_picture(const fs::path& run, std::vector<std::string> args) {
    const fs::path tmp = run / "tmp";
    fs::create_directories(tmp);
    args.push_back("--screenshot=screen");
    const test_support::RunResult r = test_support::run_program(
        QUILLBEAT_PROGRAM, args, run / "appdata", run, run / "stderr.txt", {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp / "quillbeat-shots", ec)) {
        if (e.path().extension() != ".png") continue;
        if (const char* keep = std::getenv("QUILL_WINDOW_PNG_DIR"))
            fs::copy_file(e.path(), fs::path(keep) / ("screen-" + run.filename().string() + ".png"),
                          fs::copy_options::overwrite_existing);
        const auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(e.path());
        Result<toolkit::RgbaImage> image = png::decode_png(bytes);
        EXPECT_TRUE(image) << image.error();
        if (!image) return std::nullopt;
        return std::move(*image);
    }
    ADD_FAILURE() << "no screenshot; standard error:\n" << r.err;
    return std::nullopt;
}

// The same command line on the test bench: the data folder gets the sample
// library the program installs beside itself, the script runs and the
// screenshot's quiet frames pass, then the screen is composed.
OledBuffer composed_picture(const fs::path& run, std::vector<std::string> args) {
    args.push_back("--screenshot=screen");
    const CliParseResult parsed = parse_command_line(std::span<const std::string>(args));
    const CliOptions* options = std::get_if<CliOptions>(&parsed);
    if (!options) {
        ADD_FAILURE() << "the command line does not parse";
        return {};
    }
    const fs::path tmp = run / "rig-tmp";
    fs::create_directories(tmp);
    const ScopedEnv tmpdir("TMPDIR", tmp.string());
    test_support::RigOptions o;
    o.cli = *options;
    o.prepare = [](const fs::path&) {
        const Status installed =
            install_library_from(fs::path(QUILLBEAT_PROGRAM).parent_path(), LibraryTargets::current());
        EXPECT_TRUE(installed) << installed.error();
    };
    test_support::AppRig rig(o);
    App& app = rig.app();
    for (int i = 0; i < 1000 && (!app.script.empty() || app.script_wait > 0); ++i) rig.frame();
    for (std::uint32_t i = 0; i < SCREENSHOT_QUIET_FRAMES; ++i) rig.frame();
    return compose_oled(app, screen_clock(app));
}

struct Case {
    const char* name;  // also the run's folder
    std::vector<std::string> args;
};

void expect_same_screen(const fs::path& dir, const Case& c) {
    SCOPED_TRACE(c.name);
    const fs::path run = dir / c.name;
    const std::optional<toolkit::RgbaImage> image = program_picture(run, c.args);
    if (!image) return;
    const SampledScreen sampled = screen_of(*image);
    EXPECT_EQ(sampled.unclear, 0) << "cell centres of neither colour";
    const OledBuffer& shot = sampled.buf;
    const OledBuffer composed = composed_picture(run, c.args);
    EXPECT_GT(test_support::lit_count(composed), 0) << "the state draws nothing";
    EXPECT_TRUE(shot == composed) << difference(shot, composed);
}

// Each case of a table; under a sanitizer only the first, as a program start
// of a sanitized build costs several times more and the other cases add no
// coverage of the program's memory.
void expect_same_screens(const fs::path& dir, std::span<const Case> cases) {
    for (const Case& c : cases.first(test_support::sized<std::size_t>(cases.size(), 1))) expect_same_screen(dir, c);
}

// The main screen on a page of knobs and with the MICRO TIMING pop-up of a held
// trig, TEMPO and PAGE SETUP.
TEST_F(ScreenMatch, MainTempoAndPageSetup) {
    const Case cases[] = {
        {"main-amp", {"--page", "amp"}},
        {"main-micro-timing", {"--grid", "--do", "+t1,right,right,right"}},
        {"tempo", {"--screen", "tempo"}},
        {"page-setup", {"--screen", "length"}},
    };
    expect_same_screens(dir_, cases);
}

// RECORDER, TRIM, naming, the mixer, KEYBOARD SETUP, the
// tag editor, a library list with a pop-up, and MACHINE.
TEST_F(ScreenMatch, RecorderTrimNamingMixerKeyboardLibraryAndMachine) {
    const Case cases[] = {
        {"recorder", {"--screen", "sampling"}},
        {"trim", {"--screen", "trim"}},
        {"naming", {"--screen", "naming"}},
        {"mixer", {"--screen", "mixer"}},
        {"keyboard-setup", {"--screen", "kbsetup"}},
        {"tag-editor", {"--screen", "tags"}},
        {"library-sort", {"--screen", "kitload", "--lib-pop", "sort"}},
        {"machine", {"--screen", "machine"}},
    };
    expect_same_screens(dir_, cases);
}

// The sequencer's Euclid preview, song edit, the slice
// editor, the samples browser's pop-up, SETUP and SETTINGS.
TEST_F(ScreenMatch, SequencerSongSlicesSamplesSetupAndSettings) {
    const Case cases[] = {
        {"sequencer", {"--screen", "sequencer", "--euc", "5,3,1,0,0,1"}},
        {"song-edit", {"--song-demo", "--screen", "song"}},
        {"slice-editor", {"--slices", "8", "--screen", "sliceedit"}},
        {"samples-action", {"--screen", "drive", "--smp-act"}},
        {"setup", {"--screen", "setup", "--menu", "1"}},
        {"settings", {"--screen", "settings", "--menu", "0"}},
    };
    expect_same_screens(dir_, cases);
}

}  // namespace
}  // namespace quill
