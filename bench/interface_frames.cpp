// The longest interface frame of each heavy operation, on the worst-case
// project (all 128 stored patterns and the working pattern full, 8 locks on
// every trig, tests/support/worst_case_project.hpp), in a scripted session on
// the App's test rig: the operation is started the way its key, knob, button
// or timer starts it, and then frames follow (about 60 a second) until its
// work beside the interface is taken over. Each frame is App::update with the
// session saver's tick, as the window's run loop runs them, timed in wall
// time (longest_ms) and in the interface thread's own CPU time
// (longest_cpu_ms). Goal: every frame under 16 ms.
//
// The 30-second save runs both ways (argument 0: formatted and written in
// the frame, as before; 1: beside the frames); the slot list's re-read runs
// after a slot operation with the summaries remembered (1) and read from
// every file as a first reading does (0, over 8 worst-case files, read beside
// the frames); the first opening of the slot list reads them beside the
// frames too; the summary of one worst-case file is timed on its own.
//
// The project files that menu keys and SysEx dumps read or write
// (BM_ProjectFileOperation, one argument per operation, see FILE_OPERATIONS)
// run on a worst-case slot file: each until its result is taken over and
// the slot list re-read.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/midi/midi_sysex_dump.hpp"
#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "support/app_rig.hpp"
#include "support/flac_silence.hpp"
#include "session/session.hpp"
#include "support/worst_case_project.hpp"
#include "ui/session_store/session_saver.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "ui/shell/toolbar.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;
using Clock = std::chrono::steady_clock;

constexpr double FRAME_SECONDS = 1.0 / 60.0;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest frame seen, in wall and CPU time.
struct Longest {
    double wall_ms = 0;
    double cpu_ms = 0;
    int frames = 0;

    // Times `work` as one frame.
    void time(const std::function<void()>& work) {
        const auto start = Clock::now();
        const double cpu = thread_cpu_ms();
        work();
        const double used = thread_cpu_ms() - cpu;
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (std::getenv("FRAMES_TRACE") && (used > 5 || wall > 16))
            std::fprintf(stderr, "frame %d: %.1f ms cpu, %.1f ms wall\n", frames, used, wall);
        cpu_ms = std::max(cpu_ms, used);
        wall_ms = std::max(wall_ms, wall);
        ++frames;
    }
    void merge(const Longest& other) {
        wall_ms = std::max(wall_ms, other.wall_ms);
        cpu_ms = std::max(cpu_ms, other.cpu_ms);
        frames += other.frames;
    }
    void report(benchmark::State& state) const {
        state.counters["longest_ms"] = wall_ms;
        state.counters["longest_cpu_ms"] = cpu_ms;
        state.counters["frames"] = frames;
    }
};

// The frame that starts an operation (`start` runs inside it, before the
// update), then frames until `settled` (at most `max_seconds`), each after a
// pause as long as the rest of a 60 Hz frame.
Longest frames_of(AppRig& rig, const std::function<void()>& start, const std::function<bool()>& settled,
                  double max_seconds = 120) {
    Longest longest;
    longest.time([&] {
        start();
        rig.frame(FRAME_SECONDS);
    });
    const auto until = Clock::now() + std::chrono::duration<double>(max_seconds);
    while (!settled() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        longest.time([&] { rig.frame(FRAME_SECONDS); });
    }
    // A few more, for work taken over late.
    for (int i = 0; i < 5; ++i) longest.time([&] { rig.frame(FRAME_SECONDS); });
    return longest;
}

std::unique_ptr<AppRig> worst_case_rig(bool saves_beside) {
    RigOptions o;
    o.cli.empty = true;
    o.storage_file = true;
    o.saves_beside = saves_beside;
    auto rig = std::make_unique<AppRig>(o);
    App& app = rig->app();
    app.project = test_support::worst_case_project(8);
    app.project_path = "/home/user/.local/share/Quillbeat/drive/projects/001.quillbeat.json";
    app.dirty = true;
    rig->frame(FRAME_SECONDS);
    rig->take_commands();
    return rig;
}

// The first `count` project slots hold `project` (hard links of one file),
// but for slot 5, a file of its own: a slot operation on it changes no other
// slot's file (replacing a hard link changes the link count of the others).
void fill_slots(benchmark::State& state, const Project& project, std::size_t count) {
    if (!save_project_file(project_slot_path(0), project)) state.SkipWithError("save failed");
    for (std::size_t s = 1; s < count; ++s) {
        std::error_code ec;
        if (s != 5) fs::create_hard_link(project_slot_path(0), project_slot_path(s), ec);
    }
    if (!save_project_file(project_slot_path(5), Project::create())) state.SkipWithError("save failed");
}

// Whether project files are still read or written beside the interface (never
// for a program that does that work in the frame).
template <class A>
bool files_busy(A& app) {
    if constexpr (requires { app.file_work.busy(); }) return app.file_work.busy();
    else return false;
}

// The 30-second timer's save.
void BM_SessionSaveFrame(benchmark::State& state) {
    const auto rig = worst_case_rig(state.range(0) == 1);
    Longest longest;
    Longest first;
    Longest later;
    for (auto _ : state) {
        // Three saves, 30 s apart: the first of a run and the ones after it.
        for (int save = 0; save < 3; ++save) {
            const Longest one = frames_of(
                *rig, [&] { rig->clock().advance_seconds(AUTO_SAVE_INTERVAL.count()); },
                [&] { return !rig->saver().saving(); });
            longest.merge(one);
            (save == 0 ? first : later).merge(one);
        }
    }
    longest.report(state);
    state.counters["first_save_cpu_ms"] = first.cpu_ms;
    state.counters["later_save_cpu_ms"] = later.cpu_ms;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(storage_path())) / 1e6;
}
BENCHMARK(BM_SessionSaveFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// CLEAR of one slot, with the slot list read afresh, among 128 slots holding
// the worst-case project (hard links of one file).
void BM_SlotListAfterClear(benchmark::State& state) {
    const bool remembered = state.range(0) == 1;
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    const std::size_t files = remembered ? PROJECT_SLOT_COUNT : 8;
    fill_slots(state, app.project, files);
    app.open_settings();
    (void)project_slot_summaries();  // as the opening of the slot list read them
    app.enter_settings_menu(MenuPos{menu_id::SLOT_OPERATIONS, 0, 5, 0});
    Longest longest;
    for (auto _ : state) {
        if (!remembered) detail::forget_project_slot_summaries();
        longest = frames_of(
            *rig, [&] { app.run_confirmed_action(confirm_action::ClearSlot{5}); },
            [&] { return !files_busy(app) && !app.slot_list_wait; });
    }
    longest.report(state);
    state.counters["slot_files"] = static_cast<double>(files);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(project_slot_path(1))) / 1e6;
}
BENCHMARK(BM_SlotListAfterClear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first opening of PROJECT > LOAD after start-up, over 8 worst-case slot
// files that were never read (hard links of one file): YES on LOAD, then the
// frames until the list shows. seconds_to_list: how long that took.
void BM_SlotListFirstOpening(benchmark::State& state) {
    constexpr std::size_t files = 8;
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    while (app.slot_reading.running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fill_slots(state, app.project, files);
    Longest longest;
    double seconds = 0;
    for (auto _ : state) {
        detail::forget_project_slot_summaries();
        app.open_settings();
        app.enter_settings_menu(MenuPos{menu_id::PROJECT, 0, 0, 0});
        const auto start = Clock::now();
        longest = frames_of(
            *rig, [&] { app.settings_key(PanelKind::Yes, false); },
            [&] { return !app.slot_list_wait && app.settings_menu.path.back().id == menu_id::SLOT_LIST; });
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (app.settings_menu.path.back().id != menu_id::SLOT_LIST) state.SkipWithError("the list did not open");
    }
    longest.report(state);
    state.counters["seconds_to_list"] = seconds;
    state.counters["slot_files"] = static_cast<double>(files);
}
BENCHMARK(BM_SlotListFirstOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

// The summary of one worst-case slot file read whole on the calling thread
// (what the reading beside the interface does per file), in CPU time.
void BM_SummaryOfAWorstCaseFile(benchmark::State& state) {
    const auto rig = worst_case_rig(true);  // its own data folder
    if (!save_project_file(project_slot_path(0), rig->app().project)) state.SkipWithError("save failed");
    std::vector<std::optional<ProjectSlotSummary>> out(1);
    for (auto _ : state) {
        detail::forget_project_slot_summaries();
        read_project_slot_summaries(out, 0, 1);
        if (!out[0]) state.SkipWithError("the file did not read");
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(project_slot_path(0))) / 1e6;
}
BENCHMARK(BM_SummaryOfAWorstCaseFile)->Iterations(3)->Unit(benchmark::kMillisecond);

// FUNC + a pattern key pastes the copied pattern, with its undo record; the
// same keys again undo it (undo_cpu_ms).
void BM_PasteWithUndo(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    app.clipboard.set(clip::copy_pattern(app.project, 5));
    ClipTarget target;
    target.scope = ClipScope::Pattern;
    Longest longest;
    Longest undo;
    const auto paste_frames = [&] {
        return frames_of(
            *rig,
            [&] {
                (void)app.clipboard.clear_or_paste(app.project, "paste-bench", true, target);
                app.dirty = true;
            },
            [] { return true; });
    };
    for (auto _ : state) {
        longest.merge(paste_frames());
        rig->take_commands();
        undo.merge(paste_frames());
        rig->take_commands();
        if (app.clipboard.undo) state.SkipWithError("the repeat did not undo the paste");
    }
    longest.report(state);
    state.counters["undo_cpu_ms"] = undo.cpu_ms;
}
BENCHMARK(BM_PasteWithUndo)->Iterations(3)->Unit(benchmark::kMillisecond);

// REC NOW at 48 kHz with the longest recording.
void BM_RecNow(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    app.audio->sample_rate = 48000;
    app.recorder.length = RECORD_LENGTH_MAX;
    Longest longest;
    for (auto _ : state) {
        longest = frames_of(*rig, [&] { app.start_sampler(false); }, [] { return true; }, 2);
        rig->take_commands();
    }
    longest.report(state);
}
BENCHMARK(BM_RecNow)->Iterations(3)->Unit(benchmark::kMillisecond);

// AUTO-PREVIEW: the cursor of the samples browser steps onto a one-minute
// stereo file.
void BM_AutoPreviewOntoAMinuteOfStereo(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    const std::vector<float> minute(60 * 48000, 0.25f);
    (void)write_wav(drive_root() / "Long" / "minute.wav", minute, minute, WAV_RATE);
    fs::create_directories(drive_root() / "Long" / "A folder");
    app.open_samples();
    app.samples_browser.view = SamplesView::Drive;
    app.samples_browser.folder = {"Long"};
    app.samples_browser.refresh();
    app.samples_browser.auto_preview = true;
    Longest longest;
    for (auto _ : state) {
        app.samples_browser.list_cursor = 0;
        longest = frames_of(*rig, [&] { app.samples_move_cursor(1); }, [] { return false; }, 0.5);
        rig->take_commands();
    }
    longest.report(state);
}
BENCHMARK(BM_AutoPreviewOntoAMinuteOfStereo)->Iterations(3)->Unit(benchmark::kMillisecond);

// Load sample… of a FLAC file whose header announces more than an hour (37 KB
// of silence), decoded by the program's own decoder: refused from its header,
// beside the frames, until the result is taken over.
void BM_LoadSampleOfAnHourLongFlac(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    const fs::path file = drive_root() / "Long" / "hour.flac";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << test_support::flac_silence(48000, std::uint64_t{3601} * 48000);
    const auto samples_before = app.project.samples;
    Longest longest;
    for (auto _ : state) {
        longest = frames_of(*rig, [&] { shell::load_sample_files(app, {file}); }, [&] { return !files_busy(app); });
        rig->take_commands();
    }
    if (app.project.samples != samples_before) state.SkipWithError("the hour was loaded");
    state.SetLabel(app.status_message.value_or(""));
    longest.report(state);
}
BENCHMARK(BM_LoadSampleOfAnHourLongFlac)->Iterations(3)->Unit(benchmark::kMillisecond);

// The STORAGE page opened over 128 worst-case slot files: its figures are
// gathered beside the interface.
void BM_StorageFigures(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    fill_slots(state, app.project, PROJECT_SLOT_COUNT);
    app.open_settings();
    Longest longest;
    for (auto _ : state) {
        longest = frames_of(
            *rig, [&] { app.enter_settings_menu(MenuPos{menu_id::STORAGE, 0, 0, 0}); }, [] { return false; }, 2);
    }
    longest.report(state);
}
BENCHMARK(BM_StorageFigures)->Iterations(1)->Unit(benchmark::kMillisecond);

// The naming screen for slot `slot`, `text` typed and YES.
void name_and_confirm(App& app, SettingKind kind, std::size_t slot, std::string_view text) {
    app.screen = Screen::Naming;
    app.name_buffer = NameBuffer{};
    for (const char c : text) app.name_buffer.chars.push_back(static_cast<char32_t>(c));
    app.name_target = name_target::Setting{kind, slot};
    app.rename_from_settings();
}

struct FileOperation {
    const char* name;
    // Starts the operation on `slot`, which holds the worst-case project
    // (as the open project's file when `open` is set).
    std::function<void(App&, std::size_t slot)> start;
};

const std::vector<FileOperation> FILE_OPERATIONS = {
    {"LOAD FROM", [](App& app, std::size_t s) { app.run_confirmed_action(confirm_action::LoadProject{s}); }},
    {"SAVE TO", [](App& app, std::size_t s) { app.run_confirmed_action(confirm_action::SaveToSlot{s}); }},
    {"SAVE AS", [](App& app, std::size_t s) { name_and_confirm(app, SettingKind::ProjectName, s, "LIVE SET"); }},
    {"FUNC+SETTINGS",
     [](App& app, std::size_t s) {
         app.project_path = project_slot_path(s);
         app.settings_panel_key(true);
     }},
    {"TOGGLE",
     [](App& app, std::size_t s) {
         app.enter_settings_menu(MenuPos{menu_id::SLOT_OPERATIONS, 0, s, 0});
         const std::vector<std::string_view> ops = project_slot_operations(true, false);
         app.settings_menu.path.back().cursor =
             static_cast<std::uint64_t>(std::find(ops.begin(), ops.end(), "TOGGLE") - ops.begin());
         app.settings_key(PanelKind::Yes, false);
     }},
    {"RENAME", [](App& app, std::size_t s) { name_and_confirm(app, SettingKind::ProjectSlotName, s, "DRUMS"); }},
    {"CLEAR", [](App& app, std::size_t s) { app.run_confirmed_action(confirm_action::ClearSlot{s}); }},
    {"SONG LOAD",
     [](App& app, std::size_t s) {
         app.project_path = project_slot_path(s);
         app.enter_settings_menu(MenuPos{menu_id::LOAD_SONG, 0, 0, 0});
     }},
    {"SONG SAVE TO PROJ",
     [](App& app, std::size_t s) {
         app.project_path = project_slot_path(s);
         app.save_song_to_project();
     }},
    {"PATTERN SAVE TO PROJ",
     [](App& app, std::size_t s) {
         app.project_path = project_slot_path(s);
         app.run_confirmed_action(confirm_action::PatternPart{1, 0});
     }},
    {"PATTERN RELOAD FROM PROJ",
     [](App& app, std::size_t s) {
         app.project_path = project_slot_path(s);
         app.run_confirmed_action(confirm_action::PatternPart{2, 0});
     }},
};

// One project-file operation on a worst-case slot file (argument: its index
// in FILE_OPERATIONS), from its key's frame until its result is taken over.
void BM_ProjectFileOperation(benchmark::State& state) {
    const FileOperation& op = FILE_OPERATIONS.at(static_cast<std::size_t>(state.range(0)));
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    constexpr std::size_t slot = 2;
    if (!save_project_file(project_slot_path(slot), app.project)) state.SkipWithError("save failed");
    app.open_settings();
    app.settings_menu.slots = read_slot_list();  // as the opening of the slot list read them
    app.enter_settings_menu(MenuPos{menu_id::SONG, 0, 0, 0});
    Longest longest;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        longest = frames_of(
            *rig, [&] { op.start(app, slot); }, [&] { return !files_busy(app) && !app.slot_list_wait; });
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    longest.report(state);
    state.SetLabel(std::string(op.name) + ": " + rig->status());
    state.counters["seconds_to_result"] = seconds;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(project_slot_path(slot))) / 1e6;
}
BENCHMARK(BM_ProjectFileOperation)->DenseRange(0, 10)->Iterations(1)->Unit(benchmark::kMillisecond);

// A worst-case project arriving as a SysEx dump, stored in the first free slot.
void BM_SysexProjectReceive(benchmark::State& state) {
    const auto rig = worst_case_rig(true);
    App& app = rig->app();
    const std::string text = app.project.to_json_compact();
    const std::vector<std::uint8_t> dump =
        build_sysex_dump(1, 0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    Longest longest;
    for (auto _ : state) {
        // The message as the MIDI input hands it over.
        IncomingMidi message{dump, Clock::now(), SysexFault::None};
        longest = frames_of(
            *rig, [&] { app.handle_midi_message(std::move(message)); }, [&] { return !files_busy(app); });
        if (!fs::exists(project_slot_path(0))) state.SkipWithError("the dump was not stored");
    }
    longest.report(state);
    state.counters["dump_MB"] = static_cast<double>(dump.size()) / 1e6;
}
BENCHMARK(BM_SysexProjectReceive)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill

