// What a --render-wav run would play: the project, the snapshots, the length and
// the errors, checked before anything is rendered.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/kit_mix.hpp"
#include "cli/parse_command_line.hpp"
#include "model/fake_loader.hpp"
#include "params/param_defs.hpp"
#include "render/offline_render.hpp"
#include "render/project_samples.hpp"
#include "render/render_wav.hpp"
#include "render/song_snapshots.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "sample/referenced_samples.hpp"
#include "support/temp_dir.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

using Args = std::vector<std::string>;
using test::FakeLoader;

// The arguments come in by value because the render option is put in front of them, so a test
// lists just what it varies. ADD_FAILURE does not stop a test: after a parse error the caller goes
// on with default options.
CliOptions options_of(Args args) {
    args.insert(args.begin(), {"--render-wav", "out.wav"});
    CliParseResult r = parse_command_line(args);
    if (auto* o = std::get_if<CliOptions>(&r)) return std::move(*o);
    ADD_FAILURE() << "the command line does not parse";
    return {};
}

// Plans with a FakeLoader of its own, so no sample file is needed on disk. A refused job adds its
// message as a failure and hands back a default job, whose list of snapshots is empty.
RenderJob job_of(const Args& args) {
    FakeLoader loader;
    auto job = prepare_render(options_of(args), loader);
    if (!job) {
        ADD_FAILURE() << job.error();
        return {};
    }
    return std::move(*job);
}

// A job that was made gives a fixed text instead of an empty string, so a case that should have
// been refused shows up plainly, and the accepted lengths in TooLongFailsBeforeRendering can be
// compared in the same way.
std::string error_of(const Args& args) {
    FakeLoader loader;
    auto job = prepare_render(options_of(args), loader);
    return job ? "<no error>" : job.error();
}

// There is one flag for each entry of s.tracks, in order, so a comparison also fails when the
// number of tracks is wrong. Index 0 is track 1 of the command line.
std::vector<bool> muted(const PlaySnapshot& s) {
    std::vector<bool> out;
    for (const EngineTrack& t : s.tracks) out.push_back(t.muted);
    return out;
}

// Makes the list that muted() is compared with: TRACK_COUNT muted flags, then the listed ones
// cleared. The numbers count from 0, so tracks 2 and 9 of an option are 1 and 8 here. They must be
// below TRACK_COUNT, as the write is not range checked.
std::vector<bool> only(std::initializer_list<std::size_t> sounding) {
    std::vector<bool> out(TRACK_COUNT, true);
    for (std::size_t t : sounding) out[t] = false;
    return out;
}

TEST(RenderProject, StartProjectByPrecedence) {
    // Called before any project is built, so both sides of the comparisons below are made under
    // the same setting.
    set_demo_kit_balanced(true);
    EXPECT_EQ(*build_render_project(options_of({})), Project::demo());
    EXPECT_EQ(*build_render_project(options_of({"--empty"})), Project::create());
    // --empty comes before --demo-song.
    EXPECT_EQ(*build_render_project(options_of({"--demo-song", "2", "--empty"})), Project::create());

    // --stage wins over --empty, which wins over --demo-song.
    EXPECT_EQ(*build_render_project(options_of({"--stage", "3"})), build_series_project(3));
    // The winner stands between the two losers, so neither the first nor the last option on the
    // line wins by its place.
    EXPECT_EQ(*build_render_project(options_of({"--empty", "--stage", "3", "--demo-song", "1"})),
              build_series_project(3));
    // The first stage is the demo project itself, the same as with no option.
    EXPECT_EQ(*build_render_project(options_of({"--stage", "1"})), Project::demo());
    EXPECT_EQ(*build_render_project(options_of({"--demo-song", "1"})), build_demo_song(1));
    EXPECT_EQ(*build_render_project(options_of({"--demo-song", "0"})), build_demo_song(0));

    // A bank holds 16 patterns, so B03 is 16 + 2 = 18 counted from 0. The trig, track 1 and step
    // 2, lands in the working pattern after the switch to B03.
    const Project p = *build_render_project(options_of({"--empty", "--pattern", "B03", "--trig", "1:2"}));
    EXPECT_EQ(p.current, 18u);
    EXPECT_TRUE(p.tracks[0].steps[1].on);
}

TEST(RenderJobs, PatternLength) {
    struct Case {
        Args args;
        float seconds;
    };
    // The expected length is the playing time plus the tail. Without --seconds and --loops the
    // playing time is 8 s. With --loops it is passes x steps x a sixteenth note, 2 x 16 x 0.125 s
    // = 4 s, and --seconds is ignored, so 30 s with a tail of 1 still gives 5.
    const Case cases[] = {
        {{}, 8.0f},
        {{"--seconds", "2.5"}, 2.5f},
        {{"--seconds", "2", "--tail", "1.5"}, 3.5f},
        {{"--tail", "0"}, 8.0f},
        {{"--tail", "-0"}, 8.0f},
        // A tail below 0 counts as 0.
        {{"--tail", "-5"}, 8.0f},
        {{"--tail", "-inf"}, 8.0f},
        {{"--tail", "-1e-30"}, 8.0f},
        {{"--seconds", "2", "--tail", "-3"}, 2.0f},
        {{"--empty", "--loops", "2", "--tail", "-1"}, 4.0f},
        {{"--empty", "--loops", "2"}, 4.0f},  // 2 x 16 steps at 120 BPM
        {{"--empty", "--loops", "2", "--seconds", "30", "--tail", "1"}, 5.0f},
        {{"--empty", "--loops", "1", "--seconds", "nan"}, 2.0f},  // --loops decides: --seconds is not read
        {{"--empty", "--loops", "0", "--tail", "1"}, 1.0f},       // the tail alone
        {{"--seconds", "0.0000209"}, 0.0000209f},  // one frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RenderJob job = job_of(c.args);
        EXPECT_FALSE(job.song);
        EXPECT_FALSE(job.mono);
        // One snapshot serves the whole length, however many loops are asked for.
        ASSERT_EQ(job.snapshots.size(), 1u);
        // The floats are compared exactly, so the job has to keep the seconds as given and not
        // round them to frames: one frame is 0.00002083 s, not 0.0000209.
        EXPECT_EQ(job.seconds, c.seconds);
        // The fraction of a frame is dropped: 0.0000209 x 48000 = 1.003 gives 1.
        EXPECT_EQ(job.max_frames, std::uint64_t(job.seconds * 48000.0f));
    }
}

// A length that gives no frame, and a tail that is no number, are refused
// before anything is rendered, naming the option and its value.
TEST(RenderJobs, LengthWithoutFramesAndBadTailsAreRefused) {
    // The value in the message is printed from the parsed number, not copied from the command
    // line: 1e-9 comes back as 1e-09 and 0.00002 as 2e-05.
    const std::string no_frame = ": the render needs a length of at least one frame";
    const std::string bad_tail = ": the tail must be a number of seconds";
    // The length is judged before the tail, so --seconds nan with an infinite tail names
    // --seconds. The two length options follow different rules: --seconds must give a frame by
    // itself, while --loops 0 is refused when the tail adds nothing, and PatternLength accepts it
    // with a tail of 1. The cases with --chain and --song show that a song's tail is checked too.
    const std::pair<Args, std::string> cases[] = {
        {{"--seconds", "nan"}, "--seconds nan" + no_frame},
        {{"--seconds", "0"}, "--seconds 0" + no_frame},
        {{"--seconds", "-1"}, "--seconds -1" + no_frame},
        {{"--seconds", "-inf"}, "--seconds -inf" + no_frame},
        {{"--seconds", "1e-9"}, "--seconds 1e-09" + no_frame},
        {{"--seconds", "0.00002"}, "--seconds 2e-05" + no_frame},  // 0.96 of a frame
        {{"--seconds", "0", "--tail", "2"}, "--seconds 0" + no_frame},  // a tail is no length
        {{"--seconds", "nan", "--tail", "inf"}, "--seconds nan" + no_frame},
        {{"--hit", "2", "--seconds", "-4"}, "--seconds -4" + no_frame},
        {{"--empty", "--loops", "0"}, "--loops 0" + no_frame},
        {{"--empty", "--loops", "0", "--seconds", "5"}, "--loops 0" + no_frame},
        {{"--empty", "--loops", "0", "--tail", "-5"}, "--loops 0" + no_frame},  // the tail alone, counted as 0
        {{"--tail", "nan"}, "--tail nan" + bad_tail},
        {{"--tail", "-nan"}, "--tail -nan" + bad_tail},
        {{"--chain", "A01", "--tail", "nan"}, "--tail nan" + bad_tail},
        {{"--demo-song", "1", "--song", "--tail", "nan"}, "--tail nan" + bad_tail},
    };
    for (const auto& [args, message] : cases) EXPECT_EQ(error_of(args), message) << ::testing::PrintToString(args);
}

TEST(RenderJobs, LoopsPlayAtTheTempoThePatternPlays) {
    // A 32-step pattern with its own tempo of 60 in a project at 150 BPM.
    Project p = Project::create();
    // The pattern's own tempo counts when ptn_tempo is on and pbpm has a value; otherwise the
    // project's does. At 150 BPM a step lasts 60 / 150 / 4 = 0.1 s, so 3 x 32 steps take 9.6 s. At
    // 60 BPM it lasts 0.25 s and they take 24 s.
    p.pbpm = 60.0f;
    p.length = 32;
    p.bpm = 150.0f;
    const CliOptions loops = options_of({"--loops", "3"});
    FakeLoader loader;
    EXPECT_EQ(plan_render(p, loops, loader)->seconds, 9.6f);  // project tempo mode
    p.ptn_tempo = true;
    EXPECT_EQ(plan_render(p, loops, loader)->seconds, 24.0f);
    p.pbpm.reset();
    EXPECT_EQ(plan_render(p, loops, loader)->seconds, 9.6f);  // no own tempo: the project's
}

TEST(RenderJobs, SongRendersTheActiveSongsRows) {
    Project p = Project::create();
    // The song index counts from 0 and the error message from 1, so index 5 below is reported as
    // song 6.
    p.song = 4;
    Row row;
    row.pattern = 1;
    p.songs[4].rows = {row, row};
    // A looping song has no end of its own, so the last snapshot has to carry stop_at_end to
    // override this flag.
    p.songs[4].end_loop = true;
    FakeLoader loader;
    const auto job = plan_render(p, options_of({"--song", "--seconds", "nan"}), loader);  // no length to check
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->song);
    EXPECT_EQ(job->tail, 0.0f);
    ASSERT_EQ(job->snapshots.size(), 2u);
    EXPECT_EQ(job->snapshots[1].stop_at_end, std::optional<bool>(true));  // even on a looping song

    p.song = 5;
    EXPECT_EQ(plan_render(p, options_of({"--song"}), loader).error(), "song 6 has no rows");
}

TEST(RenderJobs, TutorialAndDemoSongLengths) {
    // One pass of the 32-step tutorial pattern at the demo's 120 BPM: 4 s.
    const RenderJob stage = job_of({"--stage", "5", "--loops", "1"});
    EXPECT_FALSE(stage.song);
    EXPECT_EQ(stage.seconds, 4.0f);
    EXPECT_EQ(stage.max_frames, 192000u);

    // The demo song's nine rows: 17 passes of 32 steps, 68 s at 120 BPM.
    const RenderJob song = job_of({"--demo-song", "1", "--song"});
    ASSERT_TRUE(song.song);
    ASSERT_EQ(song.snapshots.size(), 9u);
    // Repeats are counted in, since nine rows make 17 passes: 17 x 32 = 544 steps of 0.125 s are
    // the 68 s.
    std::uint64_t steps = 0;
    for (const PlaySnapshot& row : song.snapshots) {
        EXPECT_EQ(row.bpm, 120.0f);
        steps += row.row_len * row.row_count;
    }
    EXPECT_EQ(steps, 17u * 32u);
    EXPECT_EQ(song.snapshots[0].pattern, 0u);  // the intro
    EXPECT_EQ(song.snapshots[8].pattern, 4u);  // the outro, moved up to A05
    // Tracks 1 and 9 are silent in the sixth row, and the full list shows that no other track is.
    EXPECT_EQ(muted(song.snapshots[5]), (std::vector<bool>{true, false, false, false, false, false, false, false,
                                                           true, false, false, false, false, false, false, false}));
    // The cap is a tenth above the playing time plus one second, here 75.8 s. It bounds the render
    // and is not its length.
    EXPECT_EQ(song_render_cap_seconds(song.snapshots), 68.0f * 1.1f + 1.0f);

    // The tutorial has no song before its last episode.
    EXPECT_EQ(error_of({"--stage", "7", "--song"}), "song 1 has no rows");
    EXPECT_EQ(job_of({"--stage", "8", "--song"}).snapshots.size(), 9u);
}

TEST(RenderJobs, EditsReachTheSnapshot) {
    // Tracks and steps count from 1 here and from 0 in the snapshot: 3:5 is tracks[2].steps[4].
    // The effect number is used as it stands, so 3 is fx[3]. Parameter 24 of the lock is read back
    // as pid::VOL, and 9 of --tset as pid::LEV.
    const RenderJob job = job_of({"--empty", "--samp", "3=/x/kick.wav", "--trig", "3:5", "--plock",
                                  "3:7:24=90", "--mute", "2", "--tset", "4:9=33", "--metro", "--fx", "3=80"});
    const PlaySnapshot& s = job.snapshots.front();
    ASSERT_TRUE(s.tracks[2].sample);
    EXPECT_EQ(s.tracks[2].sample->left, std::vector<float>{0.5f});  // FakeLoader's file sample
    // One --samp makes one slot, even for track 3.
    EXPECT_EQ(s.samples.size(), 1u);
    EXPECT_TRUE(s.tracks[2].steps[4].on);
    // Nothing else put a trig on step 7 of the empty pattern: the lock turns its step on as well.
    EXPECT_TRUE(s.tracks[2].steps[6].on);
    EXPECT_EQ(s.tracks[2].steps[6].lock(pid::VOL), 90);
    EXPECT_EQ(muted(s), (std::vector<bool>{false, true, false, false, false, false, false, false, false,
                                           false, false, false, false, false, false, false}));
    EXPECT_EQ(s.tracks[3].values[pid::LEV], 33);
    EXPECT_TRUE(s.metro_on);
    EXPECT_EQ(s.fx[3], 80);
}

// The suite for tests that write real files, which they put under dir_ from the base class.
class RenderSampleFiles : public test_support::TempDirTest {};

TEST_F(RenderSampleFiles, SampDecodesTheFileAndAMissingOneStaysSilent) {
    const auto file = dir_ / "tone.wav";
    const std::vector<float> tone(100, 0.25f);
    // The tone is written at the render's rate of 48000, so decoding has no need to change the
    // number of frames and 100 can be expected below.
    ASSERT_TRUE(write_wav(file, tone, std::nullopt, 48000));

    DecodingSampleLoader loader;
    const auto job = prepare_render(
        options_of({"--empty", "--samp", "2=" + file.string(), "--samp", "3=" + (dir_ / "none.wav").string()}),
        loader);
    // The job is made although none.wav does not exist: a missing sample silences its track and
    // does not stop the render.
    ASSERT_TRUE(job) << job.error();
    const PlaySnapshot& s = job->snapshots.front();
    ASSERT_TRUE(s.tracks[1].sample);
    EXPECT_EQ(s.tracks[1].sample->left.size(), 100u);
    // SAMP holds the slot, counted from 1 in the order of the --samp options, not the track
    // number: track 2 gets slot 1. Track 3 keeps slot 2 although nothing was decoded for it.
    EXPECT_EQ(s.tracks[1].values[pid::SAMP], 1);
    EXPECT_FALSE(s.tracks[2].sample);
    EXPECT_EQ(s.tracks[2].values[pid::SAMP], 2);
}

TEST(RenderJobs, TracksFilterDecidesWhatSounds) {
    // Listed tracks sound even when muted; every other track is muted.
    const RenderJob job = job_of({"--mute", "1,2,3", "--tracks", "2,9"});
    EXPECT_EQ(muted(job.snapshots.front()), only({1, 8}));
}

TEST(RenderJobs, HitPlaysOneTrigOfOneTrackInMono) {
    // The lock on step 3 is there to be lost: the hit replaces the steps after the edits were
    // made, and the loop at the end finds step 3 empty.
    const RenderJob job = job_of({"--hit", "6", "--plock", "6:3:0=40", "--tracks", "6"});
    EXPECT_TRUE(job.mono);
    EXPECT_EQ(job.seconds, 8.0f);
    const PlaySnapshot& s = job.snapshots.front();
    // At the demo's 120 BPM, 128 steps last 16 s, so the pattern does not come round within the
    // default 8 s and the trig sounds once.
    EXPECT_EQ(s.length, 128u);
    EXPECT_EQ(muted(s), only({5}));
    const auto& steps = s.tracks[5].steps;
    ASSERT_EQ(steps.size(), STEP_COUNT);
    Trig first;
    first.on = true;
    EXPECT_EQ(steps[0], first);  // the demo's locks on step 1 are gone
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_TRUE(steps[i].is_empty()) << i;
}

TEST(RenderJobs, SongWithoutRowsFails) {
    // Neither start project, the demo or the empty one, brings rows for song 1.
    EXPECT_EQ(error_of({"--song"}), "song 1 has no rows");
    EXPECT_EQ(error_of({"--empty", "--song", "--tracks", "1"}), "song 1 has no rows");
}

TEST(RenderJobs, ChainPlaysEachPatternOnceThenStops) {
    const RenderJob job = job_of({"--chain", "A04,A01", "--tail", "2", "--trig", "1:2", "--mute", "3"});
    // A chain goes down the song path with one row for each listed pattern, so its end comes from
    // the last row and not from a number of seconds.
    ASSERT_TRUE(job.song);
    EXPECT_EQ(job.tail, 2.0f);
    ASSERT_EQ(job.snapshots.size(), 2u);
    const PlaySnapshot& a04 = job.snapshots[0];
    const PlaySnapshot& a01 = job.snapshots[1];
    EXPECT_EQ(a04.pattern, 3u);
    EXPECT_EQ(a01.pattern, 0u);
    EXPECT_EQ(a04.stop_at_end, std::optional<bool>(false));
    EXPECT_EQ(a01.stop_at_end, std::optional<bool>(true));
    EXPECT_EQ(a04.row_count, 1u);
    EXPECT_EQ(a01.row_len, 16u);
    // The edited working pattern A01 was stored before the chain was made.
    EXPECT_TRUE(a01.tracks[0].steps[1].on);
    EXPECT_TRUE(a01.tracks[2].muted);
    // The edits belong to the working pattern A01; A04 plays as it was stored.
    EXPECT_FALSE(a04.tracks[0].steps[1].on);
    EXPECT_FALSE(a04.tracks[2].muted);
    // Cap (2 x 16 steps at 120 BPM = 4 s) x 1.1 + 1 s, the tail and two chunks.
    const auto cap = std::uint64_t((4.0f * 1.1f + 1.0f) * 48000.0f);
    // The tail and the chunks are added as whole frames to a cap already cut to frames. Converting
    // the sum of the seconds in one go could round to a different count.
    EXPECT_EQ(job.max_frames, cap + 2u * 48000u + 2u * SONG_CHUNK_FRAMES);

    // A tail below 0 counts as 0.
    const RenderJob no_tail = job_of({"--chain", "A04,A01", "--tail", "-1"});
    EXPECT_EQ(no_tail.tail, 0.0f);
    EXPECT_EQ(no_tail.max_frames, cap + 2u * SONG_CHUNK_FRAMES);
}

TEST(RenderJobs, TooLongFailsBeforeRendering) {
    // The limit of 2^30 frames is about 22369.6 s at 48000: 22370 s gives 1073760000 frames, above
    // it, and 22369 s gives 1073712000, below. Two values of 3e38 add up to infinity in a float.
    // The check has to come before the conversion to an integer, which is undefined for values
    // that do not fit.
    const Args too_long[] = {
        {"--seconds", "inf"},
        {"--seconds", "1e9"},
        {"--seconds", "22370"},  // just over 2^30 frames
        {"--tail", "infinity"},
        {"--tail", "3e38", "--seconds", "3e38"},
        {"--loops", "4294967295"},
        {"--empty", "--loops", "1000000"},
        {"--chain", "A01", "--tail", "inf"},
        {"--chain", "A01,A02", "--tail", "1e8"},
    };
    for (const auto& args : too_long) EXPECT_EQ(error_of(args), "render too long") << ::testing::PrintToString(args);

    // A chain's cap counts as well: one pass of A01 adds 2 x 1.1 + 1 = 3.2 s to its tail, which
    // still fits.
    const Args fine[] = {
        {"--seconds", "22369"},
        {"--empty", "--loops", "10000"},  // 20000 s
        {"--chain", "A01", "--tail", "20000"},
    };
    for (const auto& args : fine) EXPECT_EQ(error_of(args), "<no error>") << ::testing::PrintToString(args);
}

TEST(SongSnapshots, RowOverridesAndFilters) {
    Project p = Project::create();
    // Length and swing are set while index 2 is the working pattern, and switching back to 0
    // stores them, so the snapshots have to fetch them from there. The mute on tracks[7] is set
    // after that and belongs to pattern 0.
    p.switch_pattern(2);
    p.length = 32;
    p.pswing = 66;
    p.switch_pattern(0);
    p.bpm = 100.0f;
    p.tracks[7].muted = true;

    Song song;
    Row a;
    a.pattern = 2;
    a.len = 24;
    a.count = 3;
    a.bpm = 90.0f;
    // Bit 0 is the first track, so 0b101 mutes tracks 1 and 3.
    a.mutes = 0b101;
    Row b;
    b.pattern = 0;
    b.swing = 58;
    // Row a stands both first and last, so the different stop_at_end values below come from the
    // place in the song, not from the row.
    song.rows = {a, b, a};

    const DecodedSamples none;
    // The 2 is the index of the last row to play, and the empty list means no track filter.
    auto rows = build_song_snapshots(p, none, song, 2, {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pattern, 2u);
    EXPECT_EQ(rows[0].length, 32u);
    EXPECT_EQ(rows[0].row_len, 24u);
    EXPECT_EQ(rows[0].row_count, 3u);
    EXPECT_EQ(rows[0].bpm, 90.0f);        // the row's tempo
    EXPECT_EQ(rows[0].swing, 50);         // the pattern's swing is not used in project tempo mode
    EXPECT_EQ(muted(rows[0]), (std::vector<bool>{true, false, true, false, false, false, false, false, false,
                                                 false, false, false, false, false, false, false}));
    EXPECT_EQ(rows[1].bpm, 100.0f);       // the pattern's (project) tempo
    EXPECT_EQ(rows[1].swing, 58);
    EXPECT_TRUE(rows[1].tracks[7].muted);  // the pattern's own mute stays
    EXPECT_EQ(rows[0].stop_at_end, std::optional<bool>(false));
    EXPECT_EQ(rows[2].stop_at_end, std::optional<bool>(true));

    // The song's tempo beats the row's, limited to what the engine plays.
    song.bpm = 5000.0f;
    // Ending at index 1 leaves two snapshots of the three rows. The filter counts tracks from 0,
    // unlike --tracks.
    rows = build_song_snapshots(p, none, song, 1, {3});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bpm, MAX_BPM);
    EXPECT_EQ(rows[1].stop_at_end, std::optional<bool>(true));  // the given last row ends the song
    EXPECT_EQ(muted(rows[0]), only({3}));                        // the filter overrides the row mutes
    EXPECT_EQ(muted(rows[1]), only({3}));

    // Index 0 names no row in an empty song; the result is an empty list.
    EXPECT_TRUE(build_song_snapshots(p, none, Song{}, 0, {}).empty());
}

TEST(ProjectSamples, EachSlotThroughTheLoader) {
    FakeLoader loader;
    const std::vector<std::optional<SampleRef>> slots = {
        SampleRef{"a", "/s/a.wav"}, std::nullopt, SampleRef{"m", "/s/missing.wav"},
        SampleRef{"f", "factory:drums/kick"}, SampleRef{"g", "factory:missing"}};
    // Decoded samples keep the place of their slot, so an empty or failed slot leaves an empty
    // entry and does not shift the later ones. Paths that start with factory: go to the loader's
    // factory call and the others to its file call, in slot order.
    const ReferencedSamples loaded = load_project_samples(slots, 48000, loader);
    const DecodedSamples& decoded = loaded.samples;
    ASSERT_EQ(decoded.size(), 5u);
    EXPECT_TRUE(decoded[0]);
    EXPECT_FALSE(decoded[1]);
    EXPECT_FALSE(decoded[2]);
    EXPECT_TRUE(decoded[3]);
    EXPECT_FALSE(decoded[4]);
    EXPECT_EQ(loader.file_calls, (std::vector<std::string>{"/s/a.wav", "/s/missing.wav"}));
    EXPECT_EQ(loader.factory_calls, (std::vector<std::string>{"factory:drums/kick", "factory:missing"}));
    // An empty slot is no failure, so two of the three empty entries are reported. Failures count
    // slots from 1: decoded[2] is slot 3.
    ASSERT_EQ(loaded.failed(), 2u);
    EXPECT_EQ(loaded.failures[0].slot, 3u);
    EXPECT_EQ(loaded.failures[0].reason, "open: no such file");
    EXPECT_EQ(loaded.failures[1].slot, 5u);
    EXPECT_EQ(loaded.failures[1].path, "factory:missing");
}

// The file of --render-wav, whose frames go out as they are rendered, is the
// file of the whole render written at once: pattern, one hit in mono, song.
TEST_F(RenderSampleFiles, StreamedFileIsTheWholeRender) {
    const Args cases[] = {{"--seconds", "0.4"}, {"--hit", "2", "--seconds", "0.3"}, {"--chain", "1,2", "--tail", "0.1"}};
    for (const Args& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        FakeLoader loader;
        const CliOptions options = options_of(args);
        // The file goes to the path given here, not to the out.wav that options_of puts in the
        // options.
        ASSERT_TRUE(render_wav_main(options, dir_ / "streamed.wav", loader));
        auto job = prepare_render(options, loader);
        ASSERT_TRUE(job);
        // This renders the same plan a second time, so the test also needs rendering to give the
        // same samples on each run.
        const StereoRender audio = job->song ? render_song_offline(job->snapshots, RENDER_RATE, job->tail)
                                             : render_pattern_offline(job->snapshots.front(), RENDER_RATE, job->seconds);
        std::vector<float> mono;
        // Mono is the mean of both channels, not their sum, so equal channels keep their level.
        for (std::size_t i = 0; i < audio.left.size(); ++i) mono.push_back((audio.left[i] + audio.right[i]) * 0.5f);
        // The span looks into audio.right without copying it, so audio has to live until the file
        // is written.
        const auto right = job->mono ? std::nullopt : std::optional<std::span<const float>>(audio.right);
        ASSERT_TRUE(write_wav(dir_ / "whole.wav", job->mono ? mono : audio.left, right, 48000));
        // The whole files are compared, so the header has to match as well as the samples.
        EXPECT_EQ(test_support::read_whole_file(dir_ / "streamed.wav"), test_support::read_whole_file(dir_ / "whole.wav"));
    }
}

}  // namespace
}  // namespace quill
