#include "util/atomic_file.hpp"

#include "util/rename_no_replace.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quill {
namespace fs = std::filesystem;

namespace {

// Links followed before giving up, as the kernel does for path lookups.
constexpr int MAX_LINK_HOPS = 40;
// Attempts at a free temporary name before giving up.
constexpr int MAX_NAME_TRIES = 100;
// Bytes of the target's name kept in the temporary name, so that the latter
// stays within the usual 255-byte limit of a name.
constexpr std::size_t MAX_NAME_PART = 200;

std::atomic<bool> unnamed_temporaries{true};
std::atomic<unsigned> name_counter{0};

std::string errno_text(int err) { return std::generic_category().message(err); }
Error errno_error(int err) { return Error{errno_text(err)}; }
Error path_error(const fs::path& path, const std::string& text) { return Error{path.string() + ": " + text}; }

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

// Whether the existing file at `target` may be replaced; `shown` names it in
// the error. A missing file may be created.
Status check_replaceable(const fs::path& target, const fs::path& shown) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return path_error(shown, errno_text(errno));
    }
    // A folder: the system's text alone, as the rename over it would give.
    if (S_ISDIR(st.st_mode)) return errno_error(EISDIR);
    if (!S_ISREG(st.st_mode)) return path_error(shown, "not a regular file");
    // The superuser may write anything; a file that nobody may write is still
    // left alone.
    if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
        return path_error(shown, errno_text(EACCES));
    return {};
}

fs::path folder_of(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The process id in a temporary name of ours for `target`, or 0.
long temporary_owner(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    long pid = 0;
    auto [p, ec] = std::from_chars(begin, end, pid);
    if (ec != std::errc() || p == begin || p == end || *p != '-' || pid <= 0) return 0;
    unsigned n = 0;
    auto [q, ec2] = std::from_chars(p + 1, end, n);
    if (ec2 != std::errc() || q != end || q == p + 1) return 0;
    return pid;
}

// Removes the named temporary files for `target` that processes of ours which
// no longer run left behind (killed while writing).
void remove_stale_temporaries(const fs::path& target) {
    const std::string full = detail::temporary_name(target, 0, 0);
    const std::string prefix = full.substr(0, full.size() - 3);  // ".{name}.tmp"
    const fs::path folder = folder_of(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const long pid = temporary_owner(name, prefix);
        if (pid == 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still runs, or unknown
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// A new named temporary file in `folder` for `target`; fills `tmp`.
Result<int> create_named(const fs::path& folder, const fs::path& target, fs::path& tmp) {
    for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
        tmp = folder / detail::temporary_name(target, static_cast<long>(::getpid()), name_counter.fetch_add(1));
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return errno_error(errno);
    }
    return errno_error(EEXIST);
}

// A new temporary file without a name in `folder`, or -1 (with errno) when
// the file system does not offer that.
int create_unnamed(const fs::path& folder) {
    if (!unnamed_temporaries.load()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool unnamed_refused(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file `fd` the name `to`; fails with EEXIST when taken.
int link_unnamed(int fd, const fs::path& to) {
    return ::linkat(AT_FDCWD, fd_path(fd).c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
}

Status write_all(int fd, std::span<const std::byte> bytes, std::uint64_t offset, bool at_offset) {
    while (!bytes.empty()) {
        const ssize_t n = at_offset ? ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset))
                                    : ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

// The name that temporary files of a file started in a folder are named after.
constexpr const char* NEW_FILE = "new";

}  // namespace

namespace detail {

void set_unnamed_temporaries(bool on) noexcept { unnamed_temporaries.store(on); }

std::string temporary_name(const fs::path& target, long pid, unsigned n) {
    return "." + target.filename().string().substr(0, MAX_NAME_PART) + ".tmp" + std::to_string(pid) + "-" +
           std::to_string(n);
}

}  // namespace detail

Error cannot_write(const fs::path& path, const std::string& reason) {
    const std::string named = path.string() + ": ";
    if (reason.starts_with(named)) return Error{"Cannot write " + reason};
    return Error{"Cannot write " + named + reason};
}

Result<AtomicFileWriter> AtomicFileWriter::replacing(const fs::path& path) {
    Result<fs::path> target = resolve_links(path);
    if (!target) return Error{target.error()};
    if (Status ok = check_replaceable(*target, path); !ok) return Error{ok.error()};
    return start(folder_of(*target), *target);
}

Result<AtomicFileWriter> AtomicFileWriter::in_folder(const fs::path& folder) {
    return start(folder, folder / NEW_FILE);
}

Result<AtomicFileWriter> AtomicFileWriter::start(const fs::path& folder, const fs::path& target) {
    AtomicFileWriter w;
    w.folder_ = folder;
    w.target_ = target;
    w.fd_ = create_unnamed(folder);
    if (w.fd_ < 0) {
        if (!unnamed_refused(errno)) return errno_error(errno);
        Result<int> fd = create_named(folder, target, w.temporary_);
        if (!fd) return Error{fd.error()};
        w.fd_ = *fd;
    }
    return w;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      temporary_(std::move(other.temporary_)),
      size_(other.size_),
      flushed_(other.flushed_) {
    other.temporary_.clear();
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        target_ = std::move(other.target_);
        folder_ = std::move(other.folder_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        size_ = other.size_;
        flushed_ = other.flushed_;
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

Status AtomicFileWriter::write(std::span<const std::byte> bytes) {
    if (fd_ < 0) return errno_error(EBADF);
    Status st = write_all(fd_, bytes, size_, false);
    if (st) size_ += bytes.size();
    flushed_ = false;
    return st;
}

Status AtomicFileWriter::write_at(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (fd_ < 0) return errno_error(EBADF);
    flushed_ = false;
    return write_all(fd_, bytes, offset, true);
}

Status AtomicFileWriter::flush() {
    if (fd_ < 0) return errno_error(EBADF);
    if (flushed_) return {};
    if (::fsync(fd_) != 0) return errno_error(errno);
    flushed_ = true;
    return {};
}

Status AtomicFileWriter::commit() {
    Status st = flush();
    if (st) {
        // Keep the permission bits of the file being replaced. Some file systems
        // refuse permission changes; the save must not fail because of that.
        struct stat old {};
        if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd_, old.st_mode & 07777);
        remove_stale_temporaries(target_);
    }
    if (st && temporary_.empty()) {
        // A name only now, just before the rename.
        fs::path named;
        int e = EEXIST;
        for (int attempt = 0; attempt < MAX_NAME_TRIES && e == EEXIST; ++attempt) {
            named = folder_ / detail::temporary_name(target_, static_cast<long>(::getpid()), name_counter.fetch_add(1));
            e = link_unnamed(fd_, named) == 0 ? 0 : errno;
        }
        if (e != 0) st = errno_error(e);
        else temporary_ = named;
    }
    if (st && ::rename(temporary_.c_str(), target_.c_str()) != 0) st = errno_error(errno);
    if (st) temporary_.clear();  // it is the target now
    // close() must not be retried on Linux, even after EINTR.
    if (fd_ >= 0 && ::close(fd_) != 0 && st) st = errno_error(errno);
    fd_ = -1;
    discard();
    return st;
}

std::error_code AtomicFileWriter::commit_new(const fs::path& path) {
    if (fd_ < 0) return {EBADF, std::generic_category()};
    if (!flushed_) {
        if (::fsync(fd_) != 0) return {errno, std::generic_category()};
        flushed_ = true;
        remove_stale_temporaries(target_);
    }
    std::error_code ec;
    if (temporary_.empty()) {
        if (link_unnamed(fd_, path) != 0) ec = {errno, std::generic_category()};
    } else {
        ec = rename_no_replace(temporary_, path);
        if (!ec) temporary_.clear();
    }
    if (!ec) discard();
    return ec;
}

Status write_file_atomic(const fs::path& path, std::span<const std::byte> bytes) {
    Result<AtomicFileWriter> file = AtomicFileWriter::replacing(path);
    if (!file) return Error{file.error()};
    if (Status st = file->write(bytes); !st) return st;
    return file->commit();
}

Status write_file_atomic(const fs::path& path, std::string_view text) {
    return write_file_atomic(path, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace quill
