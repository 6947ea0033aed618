/*
 * Moves files and folders so that a taken target name is an error, and uses this to set unreadable
 * files aside under numbered names. The kernel's no-replace rename comes first; only when it is
 * refused as unsupported does the hard-link route run, which leaves folders and file systems
 * without links to a check and a plain rename. Errors keep their errno value, so the numbering
 * loop can tell a taken name from another failure.
 */
#include "util/rename_no_replace.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/text_file.hpp"

namespace quill {

namespace {

std::error_code errno_code(int e) { return {e, std::system_category()}; }

bool flag_refused(int e) { return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP; }

// Hard links are refused by some file systems (EPERM on FAT, for instance).
bool link_refused(int e) { return e == EPERM || e == EOPNOTSUPP || e == ENOTSUP || e == ENOSYS; }

// lstat does not follow links, so a dangling link at `to` counts as taken. Only ENOENT lets the
// rename go ahead; another lstat failure, such as EACCES, is returned as it is.
std::error_code check_then_rename(const char* from, const char* to) {
    struct stat st {};
    if (::lstat(to, &st) == 0) return errno_code(EEXIST);
    if (errno != ENOENT) return errno_code(errno);
    if (std::rename(from, to) != 0) return errno_code(errno);
    return {};
}

}  // namespace

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int e = errno;
    if (!flag_refused(e)) return errno_code(e);
    return detail::rename_no_replace_by_link(from, to);
}

std::error_code detail::rename_no_replace_by_link(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno_code(errno);
    if (S_ISDIR(st.st_mode)) return check_then_rename(from.c_str(), to.c_str());

    // link() fails with EEXIST when the new name is taken, so the file needs no check beforehand.
    // Until the unlink it has both names.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return {};
        // Kept before the second unlink, which may overwrite errno.
        const int unlink_error = errno;
        ::unlink(to.c_str());  // leave things as they were: only the old name
        return errno_code(unlink_error);
    }
    const int link_error = errno;
    if (!link_refused(link_error)) return errno_code(link_error);
    return check_then_rename(from.c_str(), to.c_str());
}

namespace {

constexpr int ASIDE_NAMES = 999;

// "{path}.unreadable" for n = 1, else "{path}.unreadable-{n}".
std::filesystem::path aside_name(const std::filesystem::path& path, int n) {
    std::filesystem::path aside = path;
    aside += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
    return aside;
}

}  // namespace

Result<std::filesystem::path> set_file_aside(const std::filesystem::path& path) {
    for (int n = 1; n <= ASIDE_NAMES; ++n) {
        std::filesystem::path aside = aside_name(path, n);
        const std::error_code moved = rename_no_replace(path, aside);
        if (!moved) return aside;
        // Only a taken name moves on to the next number; another error would be the same for every
        // name.
        if (moved != std::errc::file_exists) return Error{os_error_text(moved)};
    }
    return Error{"no free name to keep the unreadable file"};
}

std::filesystem::path file_aside_name(const std::filesystem::path& path) {
    for (int n = 1; n < ASIDE_NAMES; ++n) {
        std::filesystem::path aside = aside_name(path, n);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) return aside;
    }
    // Reached when the first 998 names are taken; the last one is returned without a look.
    return aside_name(path, ASIDE_NAMES);
}

}  // namespace quill
