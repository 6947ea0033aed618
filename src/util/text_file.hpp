// Reading whole files, and the texts of file-system failures.
#pragma once

#include <filesystem>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "util/result.hpp"

namespace quill {

// "{system message} (os error {code})", e.g. "No such file or directory (os error 2)".
std::string os_error_text(const std::error_code& ec);
std::string os_error_text(int errno_value);

// The largest files read whole. Settings, key maps, presets and kits take a few
// kilobytes (a kit of 16 full tracks about 100 KB); project files reach about
// 230 MB and the storage file, which holds a whole project, about 40 MB.
inline constexpr std::uint64_t MAX_RECORD_FILE_BYTES = std::uint64_t{16} << 20;   // 16 MiB
inline constexpr std::uint64_t MAX_PROJECT_FILE_BYTES = std::uint64_t{1} << 30;   // 1 GiB

// A file opened for reading, or why it was not.
struct OpenedFile {
    int fd = -1;             // owned by the caller; -1 on failure
    int error = 0;           // errno of a failure of the file system
    bool not_regular = false;  // a FIFO, a device, a folder or a socket
    std::uint64_t size = 0;
};

// Opens a regular file for reading (a symbolic link to one is followed). A
// FIFO or a device is refused without waiting for a writer: the file is
// opened non-blocking and checked before any read.
// Thread: any (blocking I/O; never the audio thread)
OpenedFile open_regular_file(const std::filesystem::path& path);

// The whole content of a file as bytes. Only a regular file of at most
// `max_bytes` bytes is read: anything else gives "not a regular file", a
// larger file "file too large (over {} MiB)". A failure of the file system
// gives os_error_text. Thread: any (blocking I/O; never the audio thread)
Result<std::string> read_binary_file(const std::filesystem::path& path,
                                     std::uint64_t max_bytes = MAX_PROJECT_FILE_BYTES);

// The whole content of a file as UTF-8 text, by the rules of
// read_binary_file; bytes that are not UTF-8 give
// "stream did not contain valid UTF-8".
// Thread: any (blocking I/O; never the audio thread)
Result<std::string> read_text_file(const std::filesystem::path& path,
                                   std::uint64_t max_bytes = MAX_PROJECT_FILE_BYTES);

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
    friend Result<FileText> read_file_text(const std::filesystem::path& path, std::uint64_t max_bytes);
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes of memory of its own; 0 while the text is in `small_`
    std::string small_;
};

// read_text_file into a FileText: the same content and the same errors.
// Thread: any (blocking I/O; never the audio thread)
Result<FileText> read_file_text(const std::filesystem::path& path, std::uint64_t max_bytes = MAX_PROJECT_FILE_BYTES);

// Creates `folder` with every missing parent (nothing when it exists or is
// empty). Thread: any (blocking I/O; never the audio thread)
Status create_folders(const std::filesystem::path& folder);

// Removes one file; a missing file is a failure.
Status remove_file(const std::filesystem::path& path);

}  // namespace quill
