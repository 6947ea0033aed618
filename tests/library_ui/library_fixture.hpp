// A library on the App test rig: preset and kit files in the rig's data
// folder, written as the program writes them or as raw text.
#pragma once

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "ui/library/library.hpp"

namespace quill::library_testing {

using test_support::AppRig;
using test_support::RigOptions;

// Serves decoded samples from memory and counts how often each path was
// decoded.
class CountingLoader final : public SampleLoader {
public:
    SampleFileResult load_file(const std::string& path, std::uint32_t) override {
        std::lock_guard lock(mutex_);
        ++decoded[path];
        if (path.find("missing") != std::string::npos) return std::string("open: No such file or directory");
        return SampleData{{0.25f, -0.25f}, {0.25f, -0.25f}, path};
    }
    SharedSample load_factory(const std::string&, std::uint32_t) override { return nullptr; }

    std::map<std::string, int> decoded;

private:
    std::mutex mutex_;
};

inline Preset make_preset(std::string name, std::vector<std::string> tags = {}, bool protected_ = false) {
    Preset p;
    p.name = std::move(name);
    p.values.assign(PARAM_COUNT, 0);
    p.values[0] = 48;  // NOTE
    p.tags = std::move(tags);
    p.protected_ = protected_;
    return p;
}

class LibraryRig {
public:
    explicit LibraryRig(RigOptions options = empty_project()) {
        if (!options.samples) options.samples = loader;
        rig = std::make_unique<AppRig>(std::move(options));
    }

    static RigOptions empty_project() {
        RigOptions o;
        o.cli.empty = true;
        return o;
    }

    App& app() { return rig->app(); }
    LibraryState& lib() { return rig->app().library; }
    std::string status() const { return rig->status(); }

    // ---- files
    void put_preset(std::uint64_t slot, const Preset& p) { ASSERT_TRUE(save_preset(presets_dir(), slot, p).ok()); }
    void put_kit(std::uint64_t slot, std::string name, bool protected_ = false) {
        Kit k = Kit::from_project(app().project, std::move(name));
        k.protected_ = protected_;
        ASSERT_TRUE(save_kit(kits_dir(), slot, k).ok());
    }
    // A file of any content under a slot file name ("A002.json").
    static void put_text(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    static std::string read_text(const std::filesystem::path& path) { return test_support::read_whole_file(path); }
    static std::size_t files_in(const std::filesystem::path& folder) {
        std::size_t n = 0;
        if (std::filesystem::exists(folder))
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
        return n;
    }

    // ---- the list
    void open(LibraryKind kind, LibraryMode mode) { app().open_library(kind, mode, false); }
    // A key of the list; a preview whose sample is decoded beside the
    // interface is waited for and taken over, as the next frames do.
    void key(PanelKind k, bool func = false) {
        app().library_key(k, func);
        take_decoded_preview();
    }
    void take_decoded_preview() {
        for (int i = 0; i < 10000 && app().preview_decoding(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app().take_decoded_preview();
        }
        ASSERT_FALSE(app().preview_decoding()) << "the preview was not decoded within 10 s";
    }
    std::vector<std::uint64_t> slots() const {
        std::vector<std::uint64_t> out;
        for (const auto& r : rig->app().library.rows) out.push_back(r.slot);
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : rig->app().library.rows) out.push_back(r.name.value_or("-"));
        return out;
    }
    std::size_t named_rows() const {
        std::size_t n = 0;
        for (const auto& r : rig->app().library.rows) n += r.name.has_value();
        return n;
    }
    void cursor_to_slot(std::uint64_t slot) {
        for (std::size_t i = 0; i < lib().rows.size(); ++i)
            if (lib().rows[i].slot == slot) lib().cursor = i;
    }
    // Opens SORTING and runs its item with YES.
    void sorting(SortingItem item) {
        key(PanelKind::Left);
        const auto items = app().library_sort_items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) lib().popup_cursor = i;
        key(PanelKind::Yes);
    }
    // Opens OPERATIONS and runs the operation with YES.
    void operation(LibraryOperation op) {
        key(PanelKind::Right);
        const auto codes = library_operations(lib().kind);
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == op) lib().popup_cursor = i;
        key(PanelKind::Yes);
    }

    // ---- name entry: the buffer filled as its opener fills it, then YES
    void type_name(std::string_view text) {
        NameBuffer& b = app().name_buffer;
        b.chars.assign(text.begin(), text.end());
        b.cursor = 0;
    }
    void confirm(std::string_view text) {
        type_name(text);
        app().confirm_name();
    }

    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
    std::unique_ptr<AppRig> rig;
};

// A table of cases, each run on a library of its own.
struct RigCase {
    const char* name;
    std::function<void(LibraryRig&)> run;
};

inline void run_cases(std::span<const RigCase> cases) {
    for (const RigCase& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRig r;
        c.run(r);
    }
}

}  // namespace quill::library_testing
