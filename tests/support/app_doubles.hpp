// Doubles of the App's platform interfaces (ui/app/platform.hpp): a clock
// that moves only when told, repaint requests and window commands that are
// counted, file dialogs that answer from a queue, and a sample loader that
// serves files from memory. Plain C++, usable from tests and benchmarks.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/sample_source.hpp"
#include "ui/app/platform.hpp"

namespace quill::test_support {

// Starts at an arbitrary instant and moves only by advance(); the wall clock
// can also be set (negative: before 1970).
class ManualClock final : public Clock {
public:
    SteadyTime now() const override { return now_; }
    std::int64_t wall_ms() const override { return wall_ns_ < 0 ? 0 : wall_ns_ / 1'000'000; }
    std::optional<std::uint64_t> wall_ns() const override {
        if (wall_ns_ < 0) return std::nullopt;
        return static_cast<std::uint64_t>(wall_ns_);
    }

    void advance(std::chrono::nanoseconds d) {
        now_ += d;
        wall_ns_ += d.count();
    }
    void advance_seconds(double s) {
        advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s)));
    }
    void set_wall_ns(std::int64_t ns) { wall_ns_ = ns; }

private:
    SteadyTime now_ = SteadyTime{} + std::chrono::hours(1000);
    std::int64_t wall_ns_ = 1'700'000'000'000'000'000;
};

// Counts the requests; `last_delay` is the last delayed one.
class CountingRepaint final : public RepaintRequests {
public:
    void request_repaint() override { ++immediate; }
    void request_repaint_after(std::chrono::milliseconds delay) override {
        ++delayed;
        last_delay = delay;
    }

    std::atomic<int> immediate{0};
    int delayed = 0;
    std::chrono::milliseconds last_delay{0};
};

class RecordingWindow final : public WindowCommands {
public:
    void zoom(int direction) override { zooms.push_back(direction); }
    void restore_default_size() override { ++default_sizes; }
    void screenshot(ScreenshotRequest request) override { screenshots.push_back(std::move(request)); }
    void close() override { ++closes; }
    std::vector<int> zooms;
    int default_sizes = 0;
    std::vector<ScreenshotRequest> screenshots;  // the captures asked for, in order
    int closes = 0;
};

// Answers each dialog with the next queued answer (none: cancel) at the first
// poll after it is shown, or never while `held` (a dialog the user leaves
// open); keeps every request and counts the closes.
class ScriptedDialogs final : public FileDialogs {
public:
    void show(const FileDialogRequest& r) override {
        requests.push_back(r);
        FileDialogAnswer a;
        if (r.kind == FileDialogRequest::Kind::OpenMany) {
            if (!many_answers.empty()) {
                a.paths = std::move(many_answers.front());
                many_answers.pop_front();
            }
        } else if (!answers.empty()) {
            if (answers.front()) a.paths = {std::move(*answers.front())};
            answers.pop_front();
        }
        shown_ = std::move(a);
    }
    std::optional<FileDialogAnswer> poll() override {
        if (held) return std::nullopt;
        return std::exchange(shown_, std::nullopt);
    }
    void close() override {
        shown_.reset();
        ++closes;
    }
    bool shown() const { return shown_.has_value(); }

    std::deque<std::optional<std::filesystem::path>> answers;
    std::deque<std::vector<std::filesystem::path>> many_answers;
    std::vector<FileDialogRequest> requests;
    bool held = false;
    int closes = 0;

private:
    std::optional<FileDialogAnswer> shown_;
};

// Decodes nothing: "files" and "factory:" references are looked up in maps;
// anything else fails to load.
class MemorySampleLoader final : public SampleLoader {
public:
    SampleFileResult load_file(const std::string& path, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        const auto it = files.find(path);
        if (it == files.end()) return std::string("open: No such file or directory");
        return it->second;
    }
    SharedSample load_factory(const std::string& reference, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        const auto it = factory.find(reference);
        return it == factory.end() ? nullptr : it->second;
    }

    std::map<std::string, SampleData> files;
    std::map<std::string, SharedSample> factory;

private:
    std::mutex mutex_;
};

}  // namespace quill::test_support
