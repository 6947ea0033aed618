// Decoding speed of whole sample files, in times real time: a one-minute stereo
// FLAC and a one-minute MP3 at 44100 Hz, loaded at their own rate (decoding only)
// and at 48000 Hz (decoding and resampling). The files are made with ffmpeg first.
// And the refusal of files whose header asks for more than a slot loads: 88 KB
// of float samples said to be at 1 Hz, and an hour and a second of FLAC (goal:
// well under a second each).
#include "sample/load_sample.hpp"
#include "support/flac_silence.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace quill;

constexpr double SECONDS = 60.0;

// Folder holding minute.flac and minute.mp3 (removed at exit).
const fs::path& bench_files() {
    static const struct Files {
        fs::path dir = fs::temp_directory_path() / ("quill-bench-decode-" + std::to_string(::getpid()));
        Files() {
            fs::create_directories(dir);
            const std::string signal =
                "aevalsrc=0.4*sin(2*PI*220*t)+0.1*random(0)|0.4*sin(2*PI*330*t)+0.1*random(1):s=44100:d=60";
            const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i '" + signal +
                                        "' -c:a flac '" + (dir / "minute.flac").string() +
                                        "' -c:a libmp3lame -b:a 192k '" + (dir / "minute.mp3").string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        ~Files() { fs::remove_all(dir); }
    } files;
    return files.dir;
}

void decode(benchmark::State& state, const char* file) {
    const fs::path path = bench_files() / file;
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        auto sample = load_sample_file(path, rate);
        if (!sample) {
            state.SkipWithError(sample.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(sample->left.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(SECONDS * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_DecodeFlacMinute(benchmark::State& state) { decode(state, "minute.flac"); }
void BM_DecodeMp3Minute(benchmark::State& state) { decode(state, "minute.mp3"); }
BENCHMARK(BM_DecodeFlacMinute)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeMp3Minute)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loads a file that must be refused, at 48000 Hz.
void refuse(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        auto sample = load_sample_file(path, 48000);
        if (sample) {
            state.SkipWithError("the file was not refused");
            return;
        }
        benchmark::DoNotOptimize(sample.error().data());
    }
}

// 22000 mono float frames at 1 Hz: 1.06 billion frames at 48000 Hz.
void BM_RefuseOneHertzFile(benchmark::State& state) {
    const fs::path path = bench_files() / "one-hertz.wav";
    {
        constexpr std::uint32_t data_bytes = 22000 * 4;
        std::string bytes;
        const auto le = [&bytes](std::uint32_t v, int size) {
            for (int i = 0; i < size; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        bytes += "RIFF";
        le(data_bytes + 36, 4);
        bytes += "WAVEfmt ";
        for (const auto& [v, size] : {std::pair{16u, 4}, {3u, 2}, {1u, 2}, {1u, 4}, {4u, 4}, {4u, 2}, {32u, 2}}) le(v, size);
        bytes += "data";
        le(data_bytes, 4);
        bytes.append(data_bytes, '\0');
        std::ofstream(path, std::ios::binary) << bytes;
    }
    refuse(state, path);
}
BENCHMARK(BM_RefuseOneHertzFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// 3601 s of silence as FLAC (37 KB): refused from its header at the first
// block (goal: well under a second; before, the whole hour was decoded).
void BM_RefuseHourLongFlac(benchmark::State& state) {
    const fs::path path = bench_files() / "hour.flac";
    std::ofstream(path, std::ios::binary) << quill::test_support::flac_silence(48000, 3601ull * 48000);
    refuse(state, path);
}
BENCHMARK(BM_RefuseHourLongFlac)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
