// A test hook, preloaded into a program the tests start (LD_PRELOAD): threads
// that the JACK library makes start late, as on a machine that does not run a
// new thread for a second or more. The file that QUILL_LATE_JACK_THREADS
// names says which, a line each: "N MS", the library's Nth thread of the
// process (counted from 1, in the order the library asks the program's
// thread creator for them) starts MS ms after it was made; "A K MS", the
// first thread the library makes after the process's Kth client activation
// (jack_activate) has returned. The file is read anew at each thread, so a
// test may add lines while the program runs.
//
// The hook stands between the library and the program's thread creator
// (jack_set_thread_creator): the thread is made as the program makes it, but
// begins late, before any code of the program's creator runs in it. Standard
// error gets a line for each thread the library makes, with what made it (a
// client's opening, its activation), and one when a late thread begins.
//
// A program under the address sanitizer takes it with
// ASAN_OPTIONS=verify_asan_link_order=0 (the sanitizer's runtime then no
// longer comes first).
#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/thread.h>
#include <pthread.h>

#include <cstdarg>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "support/late_jack_threads.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Creator = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::atomic<Creator> program_creator{nullptr};
std::atomic<int> made{0};
// The activations that have returned, and the threads made by the end of each.
constexpr int MAX_ACTIVATIONS = 256;
std::atomic<int> activations{0};
std::atomic<int> made_by_activation_end[MAX_ACTIVATIONS + 1]{};
// What the library does on this thread now, and how late the thread that the
// program's creator makes for it starts (0: on time).
thread_local const char* doing = "another call";
thread_local int start_late_ms = 0;

// Whether the library's Nth thread is the first made after the Kth activation returned.
bool first_after_activation(int n, int k) {
    return k >= 1 && k <= MAX_ACTIVATIONS && activations.load() >= k && made_by_activation_end[k].load() + 1 == n;
}

// How late the library's Nth thread starts, as the file says now.
int late_ms(int n) {
    const char* path = std::getenv(quill::test_support::LATE_JACK_THREADS_VARIABLE);
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return 0;
    int ms = 0;
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        int index = 0, k = 0, value = 0;
        if (std::sscanf(line, "A %d %d", &k, &value) == 2) {
            if (first_after_activation(n, k)) ms = value;
        } else if (std::sscanf(line, "%d %d", &index, &value) == 2 && index == n) {
            ms = value;
        }
    }
    std::fclose(f);
    return ms;
}

struct Late {
    void* (*routine)(void*);
    void* arg;
    int n;
    int ms;
    Clock::time_point made;
};

void* start_late(void* p) {
    const Late late = *static_cast<Late*>(p);
    delete static_cast<Late*>(p);
    std::this_thread::sleep_until(late.made + std::chrono::milliseconds(late.ms));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - late.made).count();
    std::fprintf(stderr, "%s%d began %lld ms late\n", quill::test_support::LATE_JACK_THREAD_LINE, late.n,
                 static_cast<long long>(ms));
    return late.routine(late.arg);
}

// Stands between the library and the program's creator.
int hook_creator(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    const int n = ++made;
    const int ms = late_ms(n);
    std::fprintf(stderr, "%s%d made at %s%s\n", quill::test_support::LATE_JACK_THREAD_LINE, n, doing,
                 ms > 0 ? ", to begin late" : "");
    const Creator creator = program_creator.load();
    start_late_ms = ms;
    const int rc = creator ? creator(thread, attr, routine, arg) : next<Creator>("pthread_create")(thread, attr, routine, arg);
    start_late_ms = 0;
    return rc;
}

}  // namespace

extern "C" void jack_set_thread_creator(jack_thread_creator_t creator) {
    static const auto real = next<void (*)(jack_thread_creator_t)>("jack_set_thread_creator");
    program_creator = creator;
    real(creator ? &hook_creator : nullptr);
}

extern "C" int jack_activate(jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_activate");
    doing = "an activation";
    const int rc = real(client);
    doing = "another call";
    const int k = activations.load() + 1;
    if (k <= MAX_ACTIVATIONS) made_by_activation_end[k] = made.load();
    activations = k;
    return rc;
}

// Of the further arguments, the one the program's callers may pass: a
// server's name (JackServerName).
extern "C" jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status, ...) {
    static const auto real = next<jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...)>("jack_client_open");
    const char* server = nullptr;
    if ((options & JackServerName) != 0) {
        va_list ap;
        va_start(ap, status);
        server = va_arg(ap, const char*);
        va_end(ap);
    }
    doing = "an opening";
    jack_client_t* client = server ? real(name, options, status, server) : real(name, options, status);
    doing = "another call";
    return client;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    static const auto real = next<Creator>("pthread_create");
    if (start_late_ms <= 0) return real(thread, attr, routine, arg);
    auto* late = new (std::nothrow) Late{routine, arg, made.load(), start_late_ms, Clock::now()};
    if (!late) return EAGAIN;
    const int rc = real(thread, attr, &start_late, late);
    if (rc != 0) delete late;
    return rc;
}
