#include "util/text_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/utf8.hpp"

namespace quill {

std::string os_error_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

std::string os_error_text(int errno_value) { return os_error_text(std::error_code(errno_value, std::generic_category())); }

namespace {

// The rest of an open file, which is closed after.
Result<std::string> read_rest(int fd) {
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Error{os_error_text(err)};
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

Result<std::string> read_binary_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{os_error_text(errno)};
    return read_rest(fd);
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    Result<std::string> text = read_binary_file(path);
    if (text && !valid_utf8(*text)) return Error{"stream did not contain valid UTF-8"};
    return text;
}

namespace {

// Files from this size on get memory of their own.
constexpr std::size_t OWN_MEMORY_FROM = std::size_t{1} << 20;
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

}  // namespace

FileText::FileText(FileText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)), small_(std::move(other.small_)) {
    if (mapped_ == 0) data_ = small_.data();
}

FileText& FileText::operator=(FileText&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        small_ = std::move(other.small_);
        if (mapped_ == 0) data_ = small_.data();
    }
    return *this;
}

FileText::~FileText() { release(); }

void FileText::release() noexcept {
    if (mapped_ != 0) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

Result<FileText> read_file_text(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{os_error_text(errno)};
    struct stat st {};
    const bool large = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       static_cast<std::uint64_t>(st.st_size) >= OWN_MEMORY_FROM;
    FileText text;
    if (!large) {
        // From the file already open: a pipe cannot be opened twice.
        Result<std::string> small = read_rest(fd);
        if (small && !valid_utf8(*small)) return Error{"stream did not contain valid UTF-8"};
        if (!small) return Error{small.error()};
        text.small_ = std::move(*small);
        text.data_ = text.small_.data();
        text.size_ = text.small_.size();
        return text;
    }
    // One byte more than the file: reading it shows that the file grew.
    const std::size_t expected = static_cast<std::size_t>(st.st_size);
    const std::size_t room = (expected + 1 + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    void* memory = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        const int err = errno;
        ::close(fd);
        return Error{os_error_text(err)};
    }
    (void)::madvise(memory, room, MADV_HUGEPAGE);
    text.data_ = static_cast<char*>(memory);
    text.mapped_ = room;
    std::size_t got = 0;
    while (got < expected + 1) {
        const ssize_t n = ::read(fd, text.data_ + got, expected + 1 - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Error{os_error_text(err)};
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > expected) {
        // The file changed while it was read: read it again the usual way.
        Result<std::string> whole = read_text_file(path);
        if (!whole) return Error{whole.error()};
        FileText again;
        again.small_ = std::move(*whole);
        again.data_ = again.small_.data();
        again.size_ = again.small_.size();
        return again;
    }
    text.size_ = got;
    if (!valid_utf8(text.view())) return Error{"stream did not contain valid UTF-8"};
    return text;
}

Status create_folders(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Error{os_error_text(ec)};
    return {};
}

Status remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return Error{os_error_text(errno)};
    return {};
}

}  // namespace quill
