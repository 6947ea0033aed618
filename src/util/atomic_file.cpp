#include "util/atomic_file.hpp"

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quill {
namespace fs = std::filesystem;

namespace {

// Links followed before giving up, as the kernel does for path lookups.
constexpr int MAX_LINK_HOPS = 40;
// Attempts at a free temporary name before giving up.
constexpr int MAX_NAME_TRIES = 100;
// Bytes written between two hand-overs to the disk.
constexpr std::uint64_t DISK_STEP = std::uint64_t{8} << 20;
// Bytes of the target's name kept in the temporary name, so that the latter
// stays within the usual 255-byte limit of a name.
constexpr std::size_t MAX_NAME_PART = 200;

Error errno_error(int err) { return Error{std::generic_category().message(err)}; }

// The file that is really replaced: `path` itself, or for a symbolic link (also a
// dangling one, or a chain of links) the file at the end of the chain.
Result<fs::path> resolve_links(fs::path path) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        fs::path target = fs::read_symlink(path, ec);
        if (ec) return Error{ec.message()};
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return errno_error(ELOOP);
}

// Creates a new, empty temporary file in the target's folder. Returns its
// descriptor and fills `tmp` with its path.
Result<int> create_temporary(const fs::path& target, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = "." + target.filename().string().substr(0, MAX_NAME_PART) + ".tmp" +
                             std::to_string(static_cast<long>(::getpid())) + "-";
    for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
        tmp = target.parent_path() / (stem + std::to_string(counter.fetch_add(1)));
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return errno_error(errno);
    }
    return errno_error(EEXIST);
}

Status write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

// Syncs and closes the temporary file after `st`; the descriptor is closed in
// every case.
Status close_temporary(int fd, Status st) {
    if (st && ::fsync(fd) != 0) st = errno_error(errno);
    // close() must not be retried on Linux, even after EINTR.
    if (::close(fd) != 0 && st) st = errno_error(errno);
    return st;
}

// Keeps the permission bits of the file being replaced. Some file systems
// refuse permission changes; the save must not fail because of that.
void keep_permissions(int fd, const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)::fchmod(fd, old.st_mode & 07777);
    }
}

}  // namespace

void AtomicFileWriter::write(std::span<const std::byte> bytes) {
    if (!status_) return;
    status_ = write_all(fd_, bytes);
    written_ += bytes.size();
    // A large file starts going to the disk while the rest is still being
    // made, so that the final flush has little left to wait for.
    if (written_ - flushed_ >= DISK_STEP) {
        (void)::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                                SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
}

void AtomicFileWriter::rewrite(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (!status_) return;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            status_ = errno_error(errno);
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
}

Status write_file_atomic_with(const fs::path& path, const std::function<void(AtomicFileWriter&)>& produce) {
    Result<fs::path> target = resolve_links(path);
    if (!target) return Error{target.error()};

    fs::path tmp;
    Result<int> fd = create_temporary(*target, tmp);
    if (!fd) return Error{fd.error()};

    keep_permissions(*fd, *target);
    AtomicFileWriter file(*fd);
    produce(file);
    Status st = close_temporary(*fd, file.status_);
    if (st && ::rename(tmp.c_str(), target->c_str()) != 0) st = errno_error(errno);
    if (!st) ::unlink(tmp.c_str());
    return st;
}

Status write_file_atomic(const fs::path& path, std::span<const std::byte> bytes) {
    return write_file_atomic_with(path, [bytes](AtomicFileWriter& file) { file.write(bytes); });
}

Status write_file_atomic(const fs::path& path, std::string_view text) {
    return write_file_atomic(path, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace quill
