// The program's key-value storage on disk: the storage file of the data folder
// (session/storage_file.hpp) behind the App's storage interface. It is read
// once, when opened (a missing file gives an empty storage, a damaged one what
// can be read of it, and is moved aside at the first flush); App::save sets its
// keys and flushes it, which writes the whole file through a temporary file.
// Thread: UI
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "session/storage_file.hpp"
#include "ui/app/platform.hpp"

namespace quill {

class FileStorage final : public KeyValueStorage {
public:
    explicit FileStorage(StorageFile file) : file_(std::move(file)) {}

    // The storage file of the data folder, storage_path(), read now.
    static std::shared_ptr<FileStorage> open();
    static std::shared_ptr<FileStorage> open(std::filesystem::path path);

    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    // Stores `value` itself, without copying it; returns the text it replaces.
    std::string take(std::string_view key, std::string value) { return file_.take(key, std::move(value)); }
    // Writes every key; on failure the file on disk keeps its old content.
    Status flush() override;
    std::optional<std::string> unread() const override { return file_.unread(); }
    // A save made beside the interface moved the damaged file aside
    // (StorageFile::aside_made).
    void aside_made(std::optional<std::filesystem::path> where) { file_.aside_made(std::move(where)); }

    const StorageFile& file() const noexcept { return file_; }

private:
    StorageFile file_;
};

}  // namespace quill
