// The session of the worst-case project (all 128 stored patterns full, see
// tests/support/worst_case_project.hpp) and of the demo song: its text written
// and read, and the whole save that runs every 30 seconds on the user-interface
// thread (copy of the project with the working pattern stored, the text, the
// storage file written through a temporary file). Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "series/demo_song.hpp"
#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "support/worst_case_project.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// The argument of each benchmark: 8 locks on every trig is the worst case, 1 a
// lighter full project, 0 the demo song (a project as musicians make them).
const Session& full_session(int locks_per_trig) {
    static std::map<int, Session> made;
    if (auto it = made.find(locks_per_trig); it != made.end()) return it->second;
    Session& s = made[locks_per_trig];
    s.project = locks_per_trig > 0 ? test_support::worst_case_project(locks_per_trig) : build_demo_song(1);
    s.path = "/home/user/.local/share/Quillbeat/drive/projects/001.quillbeat.json";
    s.track = 3;
    s.page = Page::Fx;
    return s;
}

struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("quill-bench-session-" + std::to_string(::getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
} bench_dir;

// The text alone, into a buffer kept between saves.
void BM_WriteSession(benchmark::State& state) {
    const Session& s = full_session(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        if (Status st = write_session(s, text); !st) state.SkipWithError(st.error().c_str());
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WriteSession)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadSession(benchmark::State& state) {
    const std::string text = *write_session(full_session(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto read = read_session(text);
        if (!read) state.SkipWithError(read.error.text().c_str());
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadSession)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What the save does: copy the project, store the working pattern into the
// copy, write the text, put it with the two flags into the storage and write
// the storage file. The text's buffer and the storage are kept between saves.
void BM_SaveSession(benchmark::State& state) {
    const Session& live = full_session(static_cast<int>(state.range(0)));
    StorageFile storage(bench_dir.path / "storage.json");
    std::string text;
    for (auto _ : state) {
        Session s;
        s.project = live.project;
        s.project.patterns.set(s.project.current, s.project.working_pattern());
        s.path = live.path;
        s.track = live.track;
        s.page = live.page;
        if (Status st = write_session(s, text); !st) state.SkipWithError(st.error().c_str());
        storage.set("session", text);
        storage.set("tooltips", write_flag(true));
        storage.set("mouse_focus", write_flag(false));
        if (Status st = storage.write(); !st) state.SkipWithError(st.error().c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(storage.path()));
}
BENCHMARK(BM_SaveSession)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The start: the storage file read and its session read.
void BM_RestoreSession(benchmark::State& state) {
    StorageFile storage(bench_dir.path / "restore.json");
    storage.set("session", *write_session(full_session(static_cast<int>(state.range(0)))));
    if (Status st = storage.write(); !st) state.SkipWithError(st.error().c_str());
    for (auto _ : state) {
        const StorageFile loaded = StorageFile::load(storage.path());
        auto read = read_session(loaded.get("session").value_or(""));
        if (!read) state.SkipWithError(read.error.text().c_str());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RestoreSession)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
