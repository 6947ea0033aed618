// Reading whole files, and the texts of file-system failures.
#pragma once

#include <filesystem>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "util/result.hpp"

namespace quill {

// "{system message} (os error {code})", e.g. "No such file or directory (os error 2)".
std::string os_error_text(const std::error_code& ec);
std::string os_error_text(int errno_value);

// The whole content of a file as bytes. A failure of the file system gives
// os_error_text. Thread: any (blocking I/O; never the audio thread)
Result<std::string> read_binary_file(const std::filesystem::path& path);

// The whole content of a file as UTF-8 text. A failure of the file system
// gives os_error_text; bytes that are not UTF-8 give
// "stream did not contain valid UTF-8".
// Thread: any (blocking I/O; never the audio thread)
Result<std::string> read_text_file(const std::filesystem::path& path);

// The whole content of a file held in memory as read, without a copy: large
// files go into memory of their own (in large pages where the system has
// them, so that the memory is not set up page by page).
class FileText {
public:
    FileText() = default;
    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    std::string_view view() const noexcept { return {data_, size_}; }

private:
    friend Result<FileText> read_file_text(const std::filesystem::path& path);
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes of memory of its own; 0 while the text is in `small_`
    std::string small_;
};

// read_text_file into a FileText: the same content and the same errors.
// Thread: any (blocking I/O; never the audio thread)
Result<FileText> read_file_text(const std::filesystem::path& path);

// Creates `folder` with every missing parent (nothing when it exists or is
// empty). Thread: any (blocking I/O; never the audio thread)
Status create_folders(const std::filesystem::path& folder);

// Removes one file; a missing file is a failure.
Status remove_file(const std::filesystem::path& path);

}  // namespace quill
