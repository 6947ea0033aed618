// The samples browser on the App's bench: a rig whose +Rivur is a real folder
// in its temporary data folder, real WAV files written into it, and helpers
// for the browser's keys and rows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/folders.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "ui/app/app.hpp"
#include "ui/naming/naming.hpp"
#include "ui/samples/samples.hpp"
#include "wav/wav_writer.hpp"

namespace quill::samples_test {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;

// A mono WAV file of `frames` frames of a quiet sine at 48000 Hz (folders
// made as needed).
inline void write_test_wav(const fs::path& path, std::size_t frames = 480) {
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
    ASSERT_TRUE(write_wav(path, left, std::nullopt, WAV_RATE)) << path;
}

// A file that no decoder reads.
inline void write_junk(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "not a sample at all";
}

inline std::string row_text(const SampleRow& row) {
    if (const auto* f = std::get_if<sample_row::Folder>(&row)) return "[" + f->name + "]";
    return std::get<sample_row::File>(row).name;
}

class SamplesTest : public ::testing::Test {
protected:
    // The rig starts with the empty project: no sample slot is used.
    explicit SamplesTest(RigOptions options = {}) : rig_(empty_project(std::move(options))) {}

    static RigOptions empty_project(RigOptions options) {
        options.cli.empty = true;
        return options;
    }

    App& app() { return rig_.app(); }
    SamplesBrowser& browser() { return rig_.app().samples_browser; }
    fs::path drive() const { return drive_root(); }

    // The +RIVUR view of a folder below the root, listed.
    void open_drive(std::vector<std::string> folder = {}) {
        app().open_samples();
        browser().view = SamplesView::Drive;
        browser().folder = std::move(folder);
        browser().refresh();
    }

    // A key of Screen Samples as the dispatcher hands it on; a preview or
    // a load decoded beside the interface is waited for and taken over, as
    // the next frames do.
    void key(PanelKind kind, bool func = false) {
        app().samples_key(kind, 0, func);
        take_decoded_preview();
        EXPECT_TRUE(rig_.settle_files());
    }
    void take_decoded_preview() {
        for (int i = 0; i < 10000 && app().preview_decoding(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app().take_decoded_preview();
        }
        ASSERT_FALSE(app().preview_decoding()) << "the preview was not decoded within 10 s";
    }
    void trig(std::uint8_t index) { app().samples_key(PanelKind::Trig, index, false); }

    std::vector<std::string> row_texts() {
        std::vector<std::string> out;
        for (const SampleRow& r : browser().rows) out.push_back(row_text(r));
        return out;
    }

    // The index of the row shown with this text.
    std::size_t row_of(const std::string& text) {
        const auto texts = row_texts();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == text) return i;
        ADD_FAILURE() << "no row " << text;
        return 0;
    }

    // Ticks the files with these names in the open folder.
    void tick(std::initializer_list<std::string> names) {
        for (const std::string& n : names) {
            browser().list_cursor = row_of(n);
            key(PanelKind::Yes);
        }
    }

    std::string path_of(const std::string& name) {
        return std::get<sample_row::File>(browser().rows[row_of(name)]).path;
    }

    // Opens the pop-up and runs an action through its row.
    void run(SampleAction action) {
        key(PanelKind::Right);
        const auto rows = browser().action_rows(app().project);
        const auto it = std::find(rows.begin(), rows.end(), action);
        ASSERT_NE(it, rows.end()) << sample_action_labels(action, 0) << " is not offered";
        browser().popup_cursor = static_cast<std::uint64_t>(it - rows.begin());
        key(PanelKind::Yes);
    }

    void type_name(const std::u32string& name) {
        app().name_buffer.chars.assign(name.begin(), name.end());
        app().name_buffer.cursor = 0;
    }

    std::string status() const { return rig_.status(); }

    // The slot's reference path, or "" when the slot is empty.
    std::string slot_path(std::uint64_t slot) {
        const auto& s = app().project.samples;
        return slot >= 1 && slot <= s.size() && s[slot - 1] ? s[slot - 1]->path : "";
    }

    AppRig rig_;
};

}  // namespace quill::samples_test
