/*
 * Reads whole files within a size limit and turns file-system failures into texts. Every read
 * starts with open_regular_file, which checks the opened descriptor itself, and open_bounded,
 * which refuses a file already over the limit; the reading function then owns the descriptor and
 * closes it on each way out. Small files are read into a string, while read_file_text puts large
 * ones into an anonymous mapping owned by FileText. Text readers check UTF-8 only once the whole
 * content is there.
 */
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

OpenedFile open_regular_file(const std::filesystem::path& path) {
    OpenedFile file;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. Once fstat has shown a
    // regular file the flag is cleared again, and a failure to clear it counts as a failed open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        file.not_regular = true;
    } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.error = errno;
    } else {
        file.fd = fd;
        file.size = static_cast<std::uint64_t>(st.st_size);
        return file;
    }
    ::close(fd);
    return file;
}

namespace {

Error too_large(std::uint64_t max_bytes) {
    // Shifting by 20 gives whole MiB, rounded down: 16777216 becomes 16.
    return Error{"file too large (over " + std::to_string(max_bytes >> 20) + " MiB)"};
}

// A regular file of at most `max_bytes` bytes, open for reading; the caller
// owns the descriptor.
Result<OpenedFile> open_bounded(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const OpenedFile file = open_regular_file(path);
    if (file.not_regular) return Error{"not a regular file"};
    if (file.fd < 0) return Error{os_error_text(file.error)};
    if (file.size > max_bytes) {
        ::close(file.fd);
        return too_large(max_bytes);
    }
    return file;
}

// The rest of an open file, which is closed after; a file that grows past
// `max_bytes` while it is read is refused.
Result<std::string> read_rest(const OpenedFile& file, std::uint64_t max_bytes) {
    std::string text;
    // The size is only a hint for the allocation; the loop reads until read() returns 0, so a file
    // that has grown or shrunk since fstat is still read to its end.
    text.reserve(static_cast<std::size_t>(file.size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(file.fd);
            return Error{os_error_text(err)};
        }
        // Tested before the append, so the text never holds more than `max_bytes`; a file of
        // exactly that size passes.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(file.fd);
            return too_large(max_bytes);
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(file.fd);
    return text;
}

}  // namespace

Result<std::string> read_binary_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const Result<OpenedFile> file = open_bounded(path, max_bytes);
    if (!file) return Error{file.error()};
    return read_rest(*file, max_bytes);
}

Result<std::string> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    Result<std::string> text = read_binary_file(path, max_bytes);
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
    // A short string keeps its characters inside the object, so moving it can change their
    // address: the pointer is taken again from this object's own string. A mapping stays where it
    // is, and its pointer is simply handed over.
    if (mapped_ == 0) data_ = small_.data();
}

FileText& FileText::operator=(FileText&& other) noexcept {
    if (this != &other) {
        // This object's mapping has to go before its pointer and length are overwritten, or
        // nothing could unmap it any more.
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
    // Only a mapping is freed here; `small_` frees its own memory.
    if (mapped_ != 0) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

Result<FileText> read_file_text(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const Result<OpenedFile> file = open_bounded(path, max_bytes);
    if (!file) return Error{file.error()};
    const int fd = file->fd;
    FileText text;
    if (file->size < OWN_MEMORY_FROM) {
        Result<std::string> small = read_rest(*file, max_bytes);
        if (small && !valid_utf8(*small)) return Error{"stream did not contain valid UTF-8"};
        if (!small) return Error{small.error()};
        text.small_ = std::move(*small);
        text.data_ = text.small_.data();
        text.size_ = text.small_.size();
        return text;
    }
    // One byte more than the file: reading it shows that the file grew.
    const std::size_t expected = static_cast<std::size_t>(file->size);
    // Room for the file and the extra byte, rounded up to whole large pages: a 1 MiB file gets 2
    // MiB, and one of exactly 2 MiB gets 4 MiB because of that byte.
    const std::size_t room = (expected + 1 + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    void* memory = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        const int err = errno;
        ::close(fd);
        return Error{os_error_text(err)};
    }
    (void)::madvise(memory, room, MADV_HUGEPAGE);
    // From here on `text` owns the mapping, so the error returns below release it through the
    // destructor.
    text.data_ = static_cast<char*>(memory);
    text.mapped_ = room;
    std::size_t got = 0;
    // Stops at the end of the file or once the extra byte has arrived; a read may deliver less
    // than asked, so `got` carries the position on.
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
        Result<std::string> whole = read_text_file(path, max_bytes);
        // The second reading applies the size limit and the UTF-8 check itself, so its text is
        // taken over as it is.
        if (!whole) return Error{whole.error()};
        FileText again;
        again.small_ = std::move(*whole);
        again.data_ = again.small_.data();
        again.size_ = again.small_.size();
        return again;
    }
    // The count read, not the size from fstat: a file that shrank meanwhile gives a shorter text,
    // without the zero bytes behind it.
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
    // unlink removes a symbolic link itself, not the file it points to.
    if (::unlink(path.c_str()) != 0) return Error{os_error_text(errno)};
    return {};
}

}  // namespace quill
