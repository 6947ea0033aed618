// Saving and loading a worst-case project file: all 128 stored patterns and the
// working pattern with every trig of every track on, each with locks, micro
// timing and a preset, and a full preset pool.
// The session store writes the whole project every 30 seconds on the
// user-interface thread, so both should stay well under 200 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "model/project.hpp"
#include "model/project_files.hpp"
#include "support/worst_case_project.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// The project with `locks_per_trig` locks on every trig (the argument of each
// benchmark: 8 is the worst case, 1 a lighter full project).
const Project& full_project(int locks_per_trig) {
    static std::map<int, Project> made;
    if (auto it = made.find(locks_per_trig); it != made.end()) return it->second;
    return made[locks_per_trig] = test_support::worst_case_project(locks_per_trig);
}

// The benchmark's folder, removed at exit.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("quill-bench-" + std::to_string(::getpid()));
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
} bench_dir;

fs::path bench_file() { return bench_dir.path / "001.quillbeat.json"; }

void BM_SaveProjectFile(benchmark::State& state) {
    const Project& p = full_project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!save_project_file(bench_file(), p)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(bench_file()));
}
BENCHMARK(BM_SaveProjectFile)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadProjectFile(benchmark::State& state) {
    if (!save_project_file(bench_file(), full_project(static_cast<int>(state.range(0))))) state.SkipWithError("save failed");
    for (auto _ : state) {
        Result<Project> p = load_project_file(bench_file());
        if (!p) state.SkipWithError(p.error().c_str());
        benchmark::DoNotOptimize(p);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(bench_file()));
}
BENCHMARK(BM_LoadProjectFile)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProjectToJsonCompact(benchmark::State& state) {
    const Project& p = full_project(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = p.to_json_compact();
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ProjectToJsonCompact)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
