// Makes new threads fail to start, as in a process at its memory limit: while
// a NoNewThreads lives, a thread started with the default attributes (every
// std::thread) asks for a stack larger than any address space, and its start
// fails with "Resource temporarily unavailable". Threads that run already go
// on, and those that start afterwards get the usual stack again.
#pragma once

#include <cstddef>

#include <pthread.h>

namespace quill::test_support {

class NoNewThreads {
public:
    NoNewThreads() {
        saved_ok_ = ::pthread_getattr_default_np(&saved_) == 0;
        pthread_attr_t huge;
        if (!saved_ok_ || ::pthread_attr_init(&huge) != 0) return;
        ok_ = ::pthread_attr_setstacksize(&huge, STACK_BEYOND_ANY_ADDRESS_SPACE) == 0 &&
              ::pthread_setattr_default_np(&huge) == 0;
        ::pthread_attr_destroy(&huge);
    }
    ~NoNewThreads() {
        if (ok_) ::pthread_setattr_default_np(&saved_);
        if (saved_ok_) ::pthread_attr_destroy(&saved_);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

    // Whether new threads are refused now.
    bool ok() const noexcept { return ok_; }

private:
    static constexpr std::size_t STACK_BEYOND_ANY_ADDRESS_SPACE = std::size_t{1} << 50;
    pthread_attr_t saved_{};
    bool saved_ok_ = false;
    bool ok_ = false;
};

}  // namespace quill::test_support
