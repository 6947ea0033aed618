#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cli/kit_mix.hpp"
#include "cli/lessons.hpp"
#include "cli/parse_command_line.hpp"
#include "cli/usage_text.hpp"

namespace quill {
namespace {

using Args = std::vector<std::string>;

// Restores the process-wide kit flag that --kit-mix changes.
class CliParse : public ::testing::Test {
protected:
    void SetUp() override { set_demo_kit_balanced(true); }
    void TearDown() override { set_demo_kit_balanced(true); }

    static std::string error_of(const Args& args) {
        const CliParseResult r = parse_command_line(args);
        if (const auto* e = std::get_if<CliError>(&r)) return e->message;
        return "<no error>";
    }
    static CliOptions options_of(const Args& args) {
        CliParseResult r = parse_command_line(args);
        if (auto* o = std::get_if<CliOptions>(&r)) return std::move(*o);
        ADD_FAILURE() << "parse failed: "
                      << (std::holds_alternative<CliHelp>(r) ? "help"
                                                             : std::get<CliError>(r).message);
        return {};
    }
};

TEST_F(CliParse, EveryMessage) {
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--size=1060x900"}, "unknown option --size=1060x900"},
        {{"--Screen", "tempo"}, "unknown option --Screen"},
        {{"-H"}, "unknown option -H"},
        {{"--screenshotx"}, "unknown option --screenshotx"},
        {{"--size"}, "--size needs a value"},
        {{"--trig", "1:1", "--do"}, "--do needs a value"},
        {{"--sub", "x"}, "bad --sub"},
        {{"--sub", " 1"}, "bad --sub"},
        {{"--sub", "7"}, "--sub must be 1-6"},
        {{"--sub", "0"}, "--sub must be 1-6"},
        {{"--track", "one"}, "bad --track"},
        {{"--track", "0"}, "--track must be 1-16"},
        {{"--track", "17"}, "--track must be 1-16"},
        {{"--hit", "0"}, "bad --hit"},
        {{"--hit", "x"}, "bad --hit"},
        {{"--pattern", "I01"}, "bad --pattern"},
        {{"--set", "5"}, "--set needs ID=V"},
        {{"--set", "x=5"}, "bad --set id"},
        {{"--set", " 5=5"}, "bad --set id"},
        {{"--set", "5=x"}, "bad --set value"},
        {{"--set", "5= 5"}, "bad --set value"},
        {{"--set", "300=x"}, "bad --set value"},
        {{"--set", "300=5"}, "--set id is too large"},
        {{"--set", "196=0"}, "--set id is too large"},
        {{"--lock", "5"}, "--lock needs ID=V"},
        {{"--lock", "-1=5"}, "bad --lock id"},
        {{"--lock", "5=32768"}, "bad --lock value"},
        {{"--lock", "196=1"}, "--lock id is too large"},
        {{"--menu", "1,x"}, "bad --menu"},
        {{"--menu", ""}, "bad --menu"},
        {{"--tracks", "1,17"}, "bad --tracks"},
        {{"--tracks", "1,,2"}, "bad --tracks"},
        {{"--tracks", "1,"}, "bad --tracks"},
        {{"--only-trigs", "NONE"}, "bad --only-trigs"},
        {{"--only-trigs", "1,2,"}, "bad --only-trigs"},
        {{"--mute", "0"}, "bad --mute"},
        {{"--chain", "A01,A17"}, "bad --chain"},
        {{"--untrig", "1-1"}, "bad --untrig"},
        {{"--trig", "17:1"}, "bad --trig"},
        {{"--plock", "1:60=1"}, "bad --plock"},
        {{"--plock", "60=1"}, "bad --plock"},
        {{"--plock", "1:2:196=1"}, "bad --plock"},
        {{"--unlock", "1:129"}, "bad --unlock"},
        {{"--tset", "1=5"}, "bad --tset"},
        {{"--tset", "17:5=1"}, "bad --tset"},
        {{"--tset", "1:196=1"}, "bad --tset"},
        {{"--swing", "49"}, "bad --swing"},
        {{"--swing", "81"}, "bad --swing"},
        {{"--swing", "70000"}, "bad --swing"},
        {{"--fx", "3"}, "bad --fx"},
        {{"--fx", "x=1"}, "bad --fx"},
        {{"--fx", "3=40000"}, "bad --fx"},
        {{"--samp", "1"}, "bad --samp"},
        {{"--samp", "0=a.wav"}, "bad --samp"},
        {{"--lesson", "snare"}, "bad --lesson"},
        {{"--do", "t1,WAIT"}, "bad --do item WAIT"},
        {{"--do", "t1, wait: 5 ,t2"}, "bad --do item wait: 5"},
        {{"--do", " + "}, "bad --do item +"},
        {{"--screen", "Bogus"}, "unknown screen bogus"},
        {{"--screen", " tempo"}, "unknown screen  tempo"},
        {{"--machine", "Sampler"}, "unknown machine sampler"},
        {{"--page", "LFO"}, "unknown page lfo"},
        {{"--size", "1060*900"}, "--size needs WxH, for example 1060x900"},
        {{"--size", "abcx900"}, "bad --size width"},
        {{"--size", " 1060x900"}, "bad --size width"},
        {{"--size", "1060x"}, "bad --size height"},
        {{"--size", "1060x900x2"}, "bad --size height"},
        {{"--seconds", "8s"}, "bad --seconds"},
        {{"--tail", ""}, "bad --tail"},
        {{"--loops", "-1"}, "bad --loops"},
        {{"--loops", "4294967296"}, "bad --loops"},
        {{"--slices", "t"}, "bad --slices"},
        {{"--slices", "x8"}, "bad --slices"},
        {{"--smp-cursor", "-1"}, "bad --smp-cursor"},
        {{"--euc", "1,2,3,4,5,x"}, "bad --euc"},
        {{"--euc", "1,2,3,4,5,"}, "bad --euc"},
        {{"--euc", "1,2,3,4,5"}, "--euc needs 6 numbers"},
        {{"--euc", "1,2,3,4,5,6,7"}, "--euc needs 6 numbers"},
        {{"--micro", "200"}, "bad --micro"},
        {{"--micro", "-129"}, "bad --micro"},
        {{"--stage", "0"}, "bad --stage"},
        {{"--stage", "9"}, "bad --stage"},
        {{"--demo-song", "6"}, "bad --demo-song"},
        {{"--load-dialog", "256"}, "bad --load-dialog"},
        {{"--kit-mix", "2"}, "bad --kit-mix"},
        {{"--tooltips", "ON"}, "--tooltips needs on or off"},
        {{"--mouse-focus", "yes"}, "--mouse-focus needs on or off"},
        // The first error ends the parse; later arguments are not looked at.
        {{"x", "-h"}, "unknown option x"},
        {{"--hit", "0", "--bogus"}, "bad --hit"},
    };
    for (const auto& [args, message] : cases) {
        std::string joined;
        for (const std::string& a : args) joined += "[" + a + "]";
        EXPECT_EQ(error_of(args), message) << joined;
    }
}

TEST_F(CliParse, NoArgumentsLeavesEverythingAbsent) {
    const CliOptions o = options_of({});
    EXPECT_EQ(o, CliOptions{});
    EXPECT_FALSE(o.screenshot || o.size || o.page || o.stage || o.demo_song || o.only_trigs);
    EXPECT_EQ(o.smp_cursor, 0u);
}

TEST_F(CliParse, HelpEndsTheParseAtOnce) {
    EXPECT_TRUE(std::holds_alternative<CliHelp>(parse_command_line(Args{"-h", "x"})));
    EXPECT_TRUE(std::holds_alternative<CliHelp>(parse_command_line(Args{"--trig", "1:1", "--help", "--size"})));
    // A value that looks like help is still the value of its option.
    EXPECT_EQ(options_of({"--render-wav", "--help"}).render_wav, "--help");
}

// Each case: the arguments and the changes they make to an absent record; the whole
// record is compared, so a value stored in the wrong field shows up too.
TEST_F(CliParse, ValuesAreStoredExactly) {
    using namespace cli_edit;
    using namespace do_action;
    using K = CliKeyKind;
    struct Case {
        Args args;
        std::function<void(CliOptions&)> expect;
    };
    const Case cases[] = {
        {{"--screenshot"}, [](CliOptions& o) { o.screenshot = ""; }},
        {{"--screenshot="}, [](CliOptions& o) { o.screenshot = ""; }},
        {{"--screenshot=a=b c"}, [](CliOptions& o) { o.screenshot = "a=b c"; }},
        {{"--screenshot=x", "--screenshot"}, [](CliOptions& o) { o.screenshot = ""; }},
        {{"--size", "1280X720.5"}, [](CliOptions& o) { o.size = CliSize{1280.0f, 720.5f}; }},
        {{"--size", "-1e2x0"}, [](CliOptions& o) { o.size = CliSize{-100.0f, 0.0f}; }},
        {{"--page", "FX"}, [](CliOptions& o) { o.page = 4; }},
        {{"--machine", "Treska"}, [](CliOptions& o) { o.machine = 1; }},
        {{"--machine", "midi"}, [](CliOptions& o) { o.machine = 7; }},
        {{"--slices", "T8"}, [](CliOptions& o) { o.slices = CliSlices{8, true}; }},
        {{"--slices", "0"}, [](CliOptions& o) { o.slices = CliSlices{1, false}; }},
        {{"--slices", "100"}, [](CliOptions& o) { o.slices = CliSlices{64, false}; }},
        {{"--slices", "t+05"}, [](CliOptions& o) { o.slices = CliSlices{5, true}; }},
        {{"--sub", "6"}, [](CliOptions& o) { o.sub = 5; }},
        {{"--screen", "KitLoad"}, [](CliOptions& o) { o.screen = "kitload"; }},
        {{"--menu", "3, 0,12"}, [](CliOptions& o) { o.menu = {3, 0, 12}; }},
        {{"--menu", "1", "--menu", "2"}, [](CliOptions& o) { o.menu = {2}; }},
        {{"--perform", "--perform"}, [](CliOptions& o) { o.perform = true; }},
        {{"--demo"}, [](CliOptions& o) { o.demo = true; }},
        {{"--demo-song", "0"}, [](CliOptions& o) { o.demo_song = 0; }},
        {{"--hold", "TRK , Song"}, [](CliOptions& o) { o.hold = {"trk", "song"}; }},
        {{"--hold", ",Func,"}, [](CliOptions& o) { o.hold = {"", "func", ""}; }},
        {{"--render-wav", "out.wav", "--seconds", "-inf"},
         [](CliOptions& o) { o.render_wav = "out.wav"; o.seconds = -INFINITY; }},
        {{"--tracks", "1", "--tracks", "3, 16"}, [](CliOptions& o) { o.tracks = {2, 15}; }},
        {{"--hit", "16"}, [](CliOptions& o) { o.hit = 15; }},
        {{"--stage", "8", "--empty"}, [](CliOptions& o) { o.stage = 8; o.empty = true; }},
        {{"--pattern", " b02 "}, [](CliOptions& o) { o.pattern = 17; }},
        {{"--samp", " 2 =", "--samp", "16=dir/a b.wav"},
         [](CliOptions& o) { o.samp = {{1, ""}, {15, "dir/a b.wav"}}; }},
        {{"--lesson", "KICK", "--samp", "3=x=y.wav", "--lesson", "chord"},
         [](CliOptions& o) {
             o.samp = {{0, "factory:" + std::string(LESSON_KICK)},
                       {2, "x=y.wav"},
                       {10, "factory:" + std::string(LESSON_CHORD)}};
         }},
        {{"--loops", "0", "--song"}, [](CliOptions& o) { o.loops = 0; o.song = true; }},
        {{"--tail", "1.5"}, [](CliOptions& o) { o.tail = 1.5f; }},
        {{"--only-trigs", "none"}, [](CliOptions& o) { o.only_trigs.emplace(); }},
        {{"--only-trigs", "1,2", "--only-trigs", "4"},
         [](CliOptions& o) { o.only_trigs = std::vector<std::size_t>{3}; }},
        {{"--mute", "16,1"}, [](CliOptions& o) { o.mute = {15, 0}; }},
        {{"--untrig", "1:1", "--untrig", "2:128"},
         [](CliOptions& o) { o.untrig = {{0, 0}, {1, 127}}; }},
        {{"--trig", "1:1", "--swing", "+65", "--trig", "2:3", "--metro"},
         [](CliOptions& o) { o.edits = {AddTrig{0, 0}, SetSwing{65}, AddTrig{1, 2}, MetronomeOn{}}; }},
        {{"--plock", "1:2:60=1", "--unlock", "3:4"},
         [](CliOptions& o) { o.edits = {AddLock{0, 1, 60, 1}, ClearLocks{2, 3}}; }},
        {{"--plock", " 1 : 2 : 60 = -5 "}, [](CliOptions& o) { o.edits = {AddLock{0, 1, 60, -5}}; }},
        {{"--tset", " 4 :195=-32768"},
         [](CliOptions& o) { o.edits = {SetTrackValue{3, 195, -32768}}; }},
        {{"--fx", " 99999 = -3 "}, [](CliOptions& o) { o.edits = {SetFxValue{99999, -3}}; }},
        {{"--keep-message"}, [](CliOptions& o) { o.keep_message = true; }},
        {{"--chain", "A04,A01"}, [](CliOptions& o) { o.chain = {3, 0}; }},
        {{"--do", "+trk,t9,-trk,src,D+1"},
         [](CliOptions& o) {
             o.do_actions = {PressKey{{K::Trk, 0}}, TapKey{{K::Trig, 8}}, ReleaseKey{{K::Trk, 0}},
                             TapKey{{K::PageKey, 1}}, TurnKnob{'D', 1}};
         }},
        {{"--do", ",,t1,", "--do", "wait:0, L-2 ,wait"},
         [](CliOptions& o) {
             o.do_actions = {TapKey{{K::Trig, 0}}, WaitFrames{0}, TurnKnob{'L', -2}, WaitFrames{3}};
         }},
        {{"--do", ""}, [](CliOptions&) {}},
        {{"--blink", "off"}, [](CliOptions& o) { o.blink_off = true; }},
        {{"--blink", "on"}, [](CliOptions&) {}},
        {{"--blink", "OFF"}, [](CliOptions&) {}},
        {{"--blink", "off", "--blink", "on"}, [](CliOptions&) {}},
        {{"--no-playhead"}, [](CliOptions& o) { o.no_playhead = true; }},
        {{"--tooltips", "off", "--mouse-focus", "on"},
         [](CliOptions& o) { o.tooltips = false; o.mouse_focus = true; }},
        {{"--smp-dir", "Drums/Kicks", "--smp-cursor", "+3", "--smp-act"},
         [](CliOptions& o) { o.smp_dir = "Drums/Kicks"; o.smp_cursor = 3; o.smp_act = true; }},
        {{"--lib-pop", "CopyBank"}, [](CliOptions& o) { o.lib_pop = "copybank"; }},
        {{"--lib-pop", "Whatever"}, [](CliOptions& o) { o.lib_pop = "whatever"; }},
        {{"--step-rec", "--per-track", "--song-demo"},
         [](CliOptions& o) { o.step_rec = o.per_track = o.song_demo = true; }},
        {{"--euc", "5, 3,0,-1,2147483647,9"},
         [](CliOptions& o) { o.euc = std::array<std::int32_t, 6>{5, 3, 0, -1, 2147483647, 9}; }},
        {{"--track", "16"}, [](CliOptions& o) { o.track = 15; }},
        {{"--set", "1=2", "--set", "195=-32768", "--lock", "0=+7"},
         [](CliOptions& o) {
             o.set = {{1, 2}, {195, -32768}};
             o.lock = {{0, 7}};
         }},
        {{"--micro", "-5"}, [](CliOptions& o) { o.micro = -5; }},
        {{"--micro", "40"}, [](CliOptions& o) { o.micro = 23; }},
        {{"--micro", "+23"}, [](CliOptions& o) { o.micro = 23; }},
        {{"--micro", "-128"}, [](CliOptions& o) { o.micro = -23; }},
        {{"--grid", "--mute-mode", "--map-mode"},
         [](CliOptions& o) { o.grid = o.mute_mode = o.map_mode = true; }},
        {{"--reset-dialog", "--factory-dialog", "--episode-menu"},
         [](CliOptions& o) { o.reset_dialog = o.factory_dialog = o.episode_menu = true; }},
        {{"--load-dialog", "0"}, [](CliOptions& o) { o.load_dialog = 0; }},
        {{"--make-factory", "out", "--help-html", "h.html"},
         [](CliOptions& o) { o.make_factory = "out"; o.help_html = "h.html"; }},
        {{"--kit-mix", "1"}, [](CliOptions&) {}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += "[" + a + "]";
        CliOptions expected;
        c.expect(expected);
        EXPECT_TRUE(options_of(c.args) == expected) << joined;
    }
}

TEST_F(CliParse, KitMixSetsTheProcessFlagUntilChangedAgain) {
    options_of({"--kit-mix", "0"});
    EXPECT_FALSE(demo_kit_balanced());
    options_of({});  // a later parse does not reset it
    EXPECT_FALSE(demo_kit_balanced());
    options_of({"--kit-mix", "+01"});
    EXPECT_TRUE(demo_kit_balanced());
    EXPECT_EQ(error_of({"--kit-mix", " 0"}), "bad --kit-mix");
    EXPECT_TRUE(demo_kit_balanced());
}

TEST_F(CliParse, FloatOptionsKeepAnyFloat) {
    const CliOptions o = options_of({"--seconds", "NaN", "--tail", "-3", "--size", "infxnan"});
    EXPECT_TRUE(std::isnan(*o.seconds));
    EXPECT_EQ(*o.tail, -3.0f);
    EXPECT_TRUE(std::isinf(o.size->width));
    EXPECT_TRUE(std::isnan(o.size->height));
}

TEST_F(CliParse, ArgumentsMustBeUnicodeText) {
    EXPECT_EQ(error_of({"--render-wav", "a\xff.wav"}), "argument a\ufffd.wav is not valid Unicode text");
    EXPECT_EQ(error_of({"\xc0"}), "argument \ufffd is not valid Unicode text");
    EXPECT_TRUE(std::holds_alternative<CliHelp>(parse_command_line(Args{"-h", "\xff"})));
    EXPECT_EQ(options_of({"--smp-dir", "Caf\u00e9/\u2026"}).smp_dir, "Caf\u00e9/\u2026");
}

TEST_F(CliParse, ProcessArgumentsSkipTheProgramName) {
    const char* argv[] = {"quillbeat", "--track", "3"};
    const CliParseResult r = parse_command_line(3, argv);
    ASSERT_TRUE(std::holds_alternative<CliOptions>(r));
    EXPECT_EQ(std::get<CliOptions>(r).track, 2u);
}

TEST_F(CliParse, EarlyExitTextAndCode) {
    const auto help = cli_early_exit(parse_command_line(Args{"--help"}));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exit_code, 0);
    EXPECT_EQ(help->stderr_text, std::string(USAGE_TEXT) + "\n");

    const auto error = cli_early_exit(parse_command_line(Args{"--bogus"}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->exit_code, 2);
    EXPECT_EQ(error->stderr_text, "unknown option --bogus\n\n" + std::string(USAGE_TEXT) + "\n");

    EXPECT_FALSE(cli_early_exit(parse_command_line(Args{"--demo"})));
}

TEST_F(CliParse, OnlyTheFirstBatchModeRuns) {
    EXPECT_EQ(cli_batch_mode(options_of({})), CliBatchMode::None);
    EXPECT_EQ(cli_batch_mode(options_of({"--render-wav", "a.wav", "--make-factory", "d"})),
              CliBatchMode::MakeFactory);
    EXPECT_EQ(cli_batch_mode(options_of({"--render-wav", "a.wav", "--help-html", "h"})),
              CliBatchMode::HelpHtml);
    EXPECT_EQ(cli_batch_mode(options_of({"--render-wav", ""})), CliBatchMode::RenderWav);
}

TEST_F(CliParse, WindowSizeIgnoresUnusableValuesAndLimitsTheRest) {
    const std::pair<const char*, CliSize> cases[] = {
        {"1280x720", {1280.0f, 800.0f}},     {"100000x2000", {16384.0f, 2000.0f}},
        {"0x900", {1060.0f, 900.0f}},        {"-5x900", {1060.0f, 900.0f}},
        {"infx900", {1060.0f, 900.0f}},      {"1200xnan", {1060.0f, 900.0f}},
        {"1e-30x1e-30", {800.0f, 800.0f}},
    };
    EXPECT_EQ(window_inner_size(options_of({})), (CliSize{1060.0f, 900.0f}));
    for (const auto& [size, expected] : cases)
        EXPECT_EQ(window_inner_size(options_of({"--size", size})), expected) << size;
}

}  // namespace
}  // namespace quill
