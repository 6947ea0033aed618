// A test hook, preloaded into a program the tests start (LD_PRELOAD): the
// threads that the JACK library creates during the process's first client
// activation (jack_activate, its process thread) start late, as on a machine
// that does not run a new thread within a second: only once that activation
// has returned (the library's own wait for them, 1000 x 1 ms, is over) and
// AFTER_THE_WAIT after it, and at the latest LATEST_START after they were
// created. Every other thread starts as it is asked to. Standard error says
// how late each such thread started.
//
// A program under the address sanitizer takes it with
// ASAN_OPTIONS=verify_asan_link_order=0 (the sanitizer's runtime then no
// longer comes first).
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "support/late_jack_threads.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds AFTER_THE_WAIT{300};
constexpr std::chrono::seconds LATEST_START{60};

std::atomic<bool> activated_once{false};
std::atomic<bool> first_activation_over{false};
thread_local bool in_first_activation = false;

struct Late {
    void* (*routine)(void*);
    void* arg;
    Clock::time_point created;
};

void* start_late(void* p) {
    const Late late = *static_cast<Late*>(p);
    delete static_cast<Late*>(p);
    const auto latest = late.created + LATEST_START;
    while (!first_activation_over.load() && Clock::now() < latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(AFTER_THE_WAIT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - late.created).count();
    std::fprintf(stderr, "%s%lld ms late\n", quill::test_support::LATE_JACK_THREAD_LINE, static_cast<long long>(ms));
    return late.routine(late.arg);
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The library's client, as its header names it (jack_client_t).
struct _jack_client;

extern "C" int jack_activate(_jack_client* client) {
    static const auto real = next<int (*)(_jack_client*)>("jack_activate");
    const bool first = !activated_once.exchange(true);
    in_first_activation = first;
    const int rc = real(client);
    in_first_activation = false;
    if (first) first_activation_over.store(true);
    return rc;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = next<Create>("pthread_create");
    if (!in_first_activation) return real(thread, attr, routine, arg);
    auto* late = new (std::nothrow) Late{routine, arg, Clock::now()};
    if (!late) return EAGAIN;
    const int rc = real(thread, attr, &start_late, late);
    if (rc != 0) delete late;
    return rc;
}
