// Whole-path timing: a pattern built from the command line as --render-wav
// builds it, with a sample written here, rendered offline; every trig's sound
// starts on its step. At 120 BPM and 48000 Hz a step lasts 6000 frames, 250
// blocks of 24.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "params/param_defs.hpp"
#include "render/offline_render.hpp"
#include "render/project_samples.hpp"
#include "render/render_wav.hpp"
#include "sample/referenced_samples.hpp"
#include "support/temp_dir.hpp"
#include "treska/voice.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

using Args = std::vector<std::string>;

constexpr std::size_t STEP_FRAMES = 6000;
constexpr std::size_t BLOCK = 24;
constexpr float QUIET = 1e-4f;           // below this a frame counts as silence
constexpr std::size_t QUIET_BEFORE = 3000;  // frames of silence before an onset

// Two clicks, at frame 0 and at the middle: each a decaying 1 kHz cosine that
// starts at full level, so the first frame a voice reads is the loudest.
std::vector<float> two_clicks() {
    std::vector<float> s(4800, 0.0f);
    for (std::size_t start : {std::size_t{0}, std::size_t{2400}})
        for (std::size_t i = 0; i < 2400; ++i)
            s[start + i] = float(std::exp(-double(i) / 100.0) * std::cos(2.0 * std::numbers::pi * 1000.0 * double(i) / 48000.0));
    return s;
}

// Frames whose level rises above QUIET after QUIET_BEFORE silent frames (the
// start of the render counts as silent).
std::vector<std::size_t> onsets(const StereoRender& audio) {
    std::vector<std::size_t> out;
    std::size_t quiet = QUIET_BEFORE;
    for (std::size_t i = 0; i < audio.left.size(); ++i) {
        const float level = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
        if (level > QUIET) {
            if (quiet >= QUIET_BEFORE) out.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

class Onsets : public test_support::TempDirTest {
protected:
    // The project of the command line (as --render-wav makes it) with the given
    // machines, rendered for the pattern's 16 steps.
    StereoRender render(Args args, const std::vector<std::pair<std::size_t, Machine>>& machines,
                        const std::vector<std::pair<std::size_t, std::vector<Slice>>>& slices = {}) {
        args.insert(args.begin(), {"--render-wav", (dir_ / "out.wav").string(), "--empty"});
        CliParseResult parsed = parse_command_line(args);
        auto* options = std::get_if<CliOptions>(&parsed);
        if (!options) {
            ADD_FAILURE() << "the command line does not parse";
            return {};
        }
        auto project = build_render_project(*options);
        if (!project) {
            ADD_FAILURE() << project.error();
            return {};
        }
        for (const auto& [track, machine] : machines) project->tracks[track].machine = machine;
        for (const auto& [track, s] : slices) project->tracks[track].slices = s;
        DecodingSampleLoader loader;
        auto job = plan_render(std::move(*project), *options, loader);
        if (!job) {
            ADD_FAILURE() << job.error();
            return {};
        }
        return render_pattern_offline(job->snapshots.front(), RENDER_RATE, 16.0f * 0.125f);
    }

    std::string click_file() {
        const auto path = dir_ / "clicks.wav";
        EXPECT_TRUE(write_wav(path, two_clicks(), std::nullopt, 48000));
        return path.string();
    }
};

// Three sample machines on three tracks, each on its own steps; the first
// track runs through a resonant filter with its envelope and a triggered LFO
// on the cutoff. Every onset is the first frame of its step.
TEST_F(Onsets, SampleMachinesStartOnTheirSteps) {
    const std::string file = click_file();
    const StereoRender audio = render(
        {"--samp", "1=" + file, "--samp", "2=" + file, "--samp", "3=" + file,
         // Track 1, ONESHOT: filter, filter envelope, LFO 1 (sine, TRG) on FREQ.
         "--trig", "1:1", "--trig", "1:5", "--trig", "1:9", "--trig", "1:13",
         "--tset", "1:17=90", "--tset", "1:18=50", "--tset", "1:65=30",
         "--tset", "1:33=40", "--tset", "1:36=22", "--tset", "1:37=1", "--tset", "1:39=1",
         "--tset", "1:40=40",
         // Track 2, REPITCH over a bar: the first 6/127 of the sample, slowed down.
         "--trig", "2:3", "--trig", "2:11", "--tset", "2:8=6",
         // Track 3, SLICE: the second of two slices, which starts with a click.
         "--trig", "3:7", "--trig", "3:15", "--tset", "3:90=2"},
        {{1, Machine::Repitch}, {2, Machine::Slice}},
        {{2, {Slice{0, 2400, 0}, Slice{2400, 4800, 2400}}}});

    std::vector<std::size_t> expected;
    for (std::size_t step : {0, 2, 4, 6, 8, 10, 12, 14}) expected.push_back(step * STEP_FRAMES);
    EXPECT_EQ(onsets(audio), expected);
}

// A synthesis track with a model that the low-pass gate shapes: the gate
// follows the trig's level input, which rises in the trig's own block (the
// model's own trigger arrives seven blocks later).
TEST_F(Onsets, TreskaTrackStartsInItsStepsBlock) {
    std::size_t model = 0;
    while (model < SYNTH_MODEL_COUNT && (!synth_model_built(model) || MODEL_TABLE[model].already_enveloped))
        ++model;
    ASSERT_LT(model, SYNTH_MODEL_COUNT);
    const StereoRender audio =
        render({"--trig", "4:3", "--tset", "4:10=" + std::to_string(model), "--tset", "4:2=6"},
               {{3, Machine::Treska}});
    const auto found = onsets(audio);
    ASSERT_FALSE(found.empty());
    EXPECT_GE(found.front(), 2 * STEP_FRAMES);
    EXPECT_LT(found.front(), 2 * STEP_FRAMES + BLOCK);
}

}  // namespace
}  // namespace quill
