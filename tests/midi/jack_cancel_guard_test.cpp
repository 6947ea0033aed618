// The guard of the JACK library's thread cancels: the libraries it stays out
// of, by the lock functions they import, and, on the JACK library this
// program runs with, that the first opening puts it in place: the library's
// slots lead to the guard, and the pages that the dynamic linker made
// read-only are read-only again; and that a cancel never leaves the C
// library's locale lock taken by a thread asking for an error's text.
// Needs no JACK server.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "audio/jack_cancel_guard.hpp"
#include "audio/jack_openings.hpp"
#include "support/poll.hpp"

namespace quill {
namespace jack_guard {

using Names = std::vector<std::string_view>;

TEST(JackCancelGuard, StaysOutOfALibraryThatTakesALockItDoesNotCount) {
    const std::pair<Names, Names> cases[] = {
        // What Debian 12's JACK 2 library imports of the thread library, and some more.
        {{"pthread_mutex_init", "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_unlock",
          "pthread_mutex_destroy", "pthread_mutexattr_settype", "pthread_cond_init", "pthread_cond_wait",
          "pthread_cond_timedwait", "pthread_cond_signal", "pthread_cond_broadcast", "pthread_cancel",
          "pthread_setcanceltype", "pthread_create", "pthread_join", "malloc", "syscall"},
         {}},
        {{"pthread_mutex_lock", "pthread_mutex_timedlock", "pthread_mutex_unlock"}, {"pthread_mutex_timedlock"}},
        {{"pthread_mutex_clocklock"}, {"pthread_mutex_clocklock"}},
        {{"pthread_rwlock_init", "pthread_rwlock_rdlock", "pthread_rwlock_timedwrlock", "pthread_rwlock_unlock",
          "pthread_rwlockattr_init"},
         {"pthread_rwlock_rdlock", "pthread_rwlock_timedwrlock", "pthread_rwlock_unlock"}},
        {{"pthread_spin_init", "pthread_spin_lock", "pthread_spin_trylock", "pthread_spin_unlock"},
         {"pthread_spin_lock", "pthread_spin_trylock", "pthread_spin_unlock"}},
        {{"pthread_cond_wait", "pthread_cond_clockwait"}, {"pthread_cond_clockwait"}},
        {{"mtx_init", "mtx_lock", "mtx_timedlock", "mtx_unlock", "cnd_wait"},
         {"mtx_lock", "mtx_timedlock", "mtx_unlock", "cnd_wait"}},
        // Another name of a counted function leads past the guard all the same.
        {{"pthread_mutex_lock", "__pthread_mutex_lock"}, {"__pthread_mutex_lock"}},
        {{"pthread_spin_lock", "pthread_spin_lock"}, {"pthread_spin_lock"}},  // named once
        {{}, {}},
    };
    for (const auto& [imports, unguarded] : cases)
        EXPECT_EQ(unguarded_lock_functions(imports), unguarded) << ::testing::PrintToString(imports);
}

// The pages of the loaded library whose file name starts with `name` that
// the dynamic linker made read-only after its relocations; empty when none.
struct PageRange {
    std::uintptr_t begin = 0, end = 0;
    std::string_view name;
};

int find_read_only_pages(dl_phdr_info* info, std::size_t, void* data) {
    auto& range = *static_cast<PageRange*>(data);
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    if (path.substr(path.rfind('/') + 1).rfind(range.name, 0) != 0) return 0;
    const auto page = static_cast<std::uintptr_t>(::getpagesize());
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_GNU_RELRO) continue;
        const std::uintptr_t start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
        range.begin = start / page * page;
        range.end = (start + info->dlpi_phdr[i].p_memsz) / page * page;
    }
    return 1;
}

// The mappings of the process that overlap `range` and can be written.
std::vector<std::string> writable_mappings(const PageRange& range) {
    std::vector<std::string> out;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long begin = 0, end = 0;
        char mode[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, mode) != 3) continue;
        if (begin < range.end && end > range.begin && mode[1] == 'w') out.push_back(line);
    }
    return out;
}

TEST(JackCancelGuard, TheFirstOpeningPutsItInPlaceOnTheJackLibrary) {
    { const JackOpening opening; }
    ASSERT_TRUE(jack_cancellation_guarded()) << "the JACK library's thread cancels could not be guarded";

    Names functions;
    for (const JackGuardSlot& s : jack_guard_slots()) {
        functions.push_back(s.function);
        EXPECT_EQ(*s.slot, s.guard) << s.function << " leads past the guard";
        EXPECT_NE(s.guard, ::dlsym(RTLD_DEFAULT, std::string(s.function).c_str())) << s.function;
    }
    for (const std::string_view needed : {"pthread_cancel", "pthread_mutex_lock", "pthread_mutex_unlock"})
        EXPECT_NE(std::find(functions.begin(), functions.end(), needed), functions.end()) << needed;

    PageRange read_only{.name = "libjack.so"};
    ::dl_iterate_phdr(&find_read_only_pages, &read_only);
    ASSERT_LT(read_only.begin, read_only.end) << "the JACK library has no pages made read-only";
    EXPECT_EQ(writable_mappings(read_only), std::vector<std::string>{});
}

// A thread of the library's (made by the guard's creator, as the library
// makes them, and cancellable at any instruction, as the library sets its
// threads) that asks the library's way for an error's text without pause.
struct TextAsker {
    char* (*ask)(int) = nullptr;
    std::atomic<bool> asking{false};
};

void* ask_for_texts(void* arg) {
    auto& asker = *static_cast<TextAsker*>(arg);
    ::pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    for (;;) {
        asker.ask(EIO);
        asker.asking.store(true);
    }
    return nullptr;
}

// Whether a process started from this one can take the C library's locale
// lock (a copy of the global locale takes it) within 10 s. A child is asked,
// so that a lock left taken keeps no thread of the test waiting.
bool locale_lock_free() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::duplocale(LC_GLOBAL_LOCALE) ? 0 : 2);
    if (child < 0) return false;
    int status = 0;
    if (!test_support::poll_until(std::chrono::steady_clock::now() + std::chrono::seconds(10),
                                  [&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(JackCancelGuard, ACancelNeverCutsShortTheLibrarysAskingForAnErrorText) {
    { const JackOpening opening; }
    ASSERT_TRUE(jack_cancellation_guarded()) << "the JACK library's thread cancels could not be guarded";
    void* ask = nullptr;
    void* cancel = nullptr;
    for (const JackGuardSlot& s : jack_guard_slots()) {
        if (s.function == "strerror") ask = *s.slot;
        if (s.function == "pthread_cancel") cancel = *s.slot;
    }
    ASSERT_NE(cancel, nullptr);
    EXPECT_NE(ask, nullptr) << "the library's strerror leads past the guard";
    if (!ask) ask = ::dlsym(RTLD_DEFAULT, "strerror");
    const auto cancel_as_the_library = reinterpret_cast<int (*)(pthread_t)>(cancel);

    // The text is asked for most of each moment: cancelled unguarded, nearly
    // every thread leaves the lock taken.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TextAsker asker;
        asker.ask = reinterpret_cast<char* (*)(int)>(ask);
        pthread_t thread{};
        ASSERT_EQ(jack_guard_thread_creator()(&thread, nullptr, &ask_for_texts, &asker), 0);
        ASSERT_TRUE(test_support::poll_until(std::chrono::steady_clock::now() + std::chrono::seconds(10),
                                             [&] { return asker.asking.load(); }))
            << "the thread did not begin asking within 10 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ASSERT_EQ(cancel_as_the_library(thread), 0);
        timespec limit{};
        ::clock_gettime(CLOCK_REALTIME, &limit);
        limit.tv_sec += 10;
        ASSERT_EQ(::pthread_timedjoin_np(thread, nullptr, &limit), 0) << "the cancelled thread did not end within 10 s";
        ASSERT_TRUE(locale_lock_free()) << "the cancelled thread left the C library's locale lock taken";
    }
}

}  // namespace jack_guard
}  // namespace quill
