/*
 * Ties an flock on the folder itself to the object's lifetime; only a lock found taken clears
 * held_, other errors leave it true.
 */
#include "ui/session_store/instance_lock.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quill {

InstanceLock::InstanceLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // O_CLOEXEC: a child program that inherited the descriptor would keep the lock after this
    // process ends.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc = 0;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) held_ = false;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // lets the lock go
}

}  // namespace quill
