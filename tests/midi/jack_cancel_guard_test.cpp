// The guard of the JACK library's thread cancels: the libraries it stays out
// of, by the lock functions they import, and, on the JACK library this
// program runs with, that the first opening puts it in place: the library's
// slots lead to the guard, and the pages that the dynamic linker made
// read-only are read-only again. Needs no JACK server.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "audio/jack_cancel_guard.hpp"
#include "audio/jack_openings.hpp"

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

}  // namespace jack_guard
}  // namespace quill
