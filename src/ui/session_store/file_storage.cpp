/*
 * Forwards storage calls to the loaded StorageFile, so a value that is set reaches the disk only
 * with a later flush.
 */
#include "ui/session_store/file_storage.hpp"

namespace quill {

std::shared_ptr<FileStorage> FileStorage::open() { return open(storage_path()); }

std::shared_ptr<FileStorage> FileStorage::open(std::filesystem::path path) {
    return std::make_shared<FileStorage>(StorageFile::load(std::move(path)));
}

std::optional<std::string> FileStorage::get(std::string_view key) const {
    const auto text = file_.get(key);
    if (!text) return std::nullopt;
    // A copy of its own, which stays valid when the key is set again.
    return std::string(*text);
}

void FileStorage::set(std::string_view key, std::string_view value) { file_.set(key, value); }

Status FileStorage::flush() { return file_.write(); }

}  // namespace quill
