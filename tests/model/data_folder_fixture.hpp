// A fresh temporary folder per test, with the environment variables that locate
// the data folder saved and restored around it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace quill::testing {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"APPDATA", "XDG_DATA_HOME", "HOME", "QUILL_PROJECTS_DIR"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-folders-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Every test starts with APPDATA naming its own folder and no projects override.
        set_env("APPDATA", root_.string());
        set_env("QUILL_PROJECTS_DIR", std::nullopt);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved_) set_env(name.c_str(), value);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    static void set_env(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    // Creates a file (and its folders) holding `text`.
    static void touch(const std::filesystem::path& file, const std::string& text = "{}") {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    static std::string read_file(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool exists_entry(const std::filesystem::path& p) {
        std::error_code ec;
        return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
    }

    std::filesystem::path root_;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace quill::testing
