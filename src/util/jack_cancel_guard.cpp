#include "util/jack_cancel_guard.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "util/jack_openings.hpp"
#include "util/time_limits.hpp"

namespace quill {

namespace {

// ---- the library's threads -----------------------------------------------------

// What a thread that the library created keeps of the guard. Only the thread
// itself changes `held`; a canceller only reads it. Both pairs of accesses
// are sequentially consistent: either the canceller sees the thread taking a
// mutex and waits, or the thread sees the cancel waiting and cancels itself.
struct ThreadGuard {
    std::atomic<int> held{0};  // the library's mutexes it holds or is taking
    std::atomic<bool> cancel_waiting{false};
};

thread_local ThreadGuard* this_thread_guard = nullptr;

// The library's threads by handle. A handle that comes again (a new thread
// after one was joined) replaces the old one's entry.
struct Registry {
    std::mutex mutex;
    std::unordered_map<pthread_t, std::shared_ptr<ThreadGuard>> threads;
};

// Never destroyed: the library's threads may still run while the process ends.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::shared_ptr<ThreadGuard> guard_of(pthread_t thread) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto found = r.threads.find(thread);
    return found == r.threads.end() ? nullptr : found->second;
}

void release(ThreadGuard& g) {
    if (g.held.load() > 0) g.held.fetch_sub(1);
}

// ---- what the library calls instead ------------------------------------------------

int guarded_mutex_lock(pthread_mutex_t* mutex) {
    ThreadGuard* g = this_thread_guard;
    if (g && g->held.fetch_add(1) == 0 && g->cancel_waiting.load()) {
        // Holding nothing: the cancel that waits acts here. With cancellation
        // held off it acts later, and the mutex is taken as asked.
        g->held.fetch_sub(1);
        pthread_cancel(pthread_self());
        pthread_testcancel();
        g->held.fetch_add(1);
    }
    const int rc = pthread_mutex_lock(mutex);
    if (g && rc != 0) release(*g);
    return rc;
}

int guarded_mutex_trylock(pthread_mutex_t* mutex) {
    ThreadGuard* g = this_thread_guard;
    if (g) g->held.fetch_add(1);
    const int rc = pthread_mutex_trylock(mutex);
    if (g && rc != 0) release(*g);
    return rc;
}

int guarded_mutex_unlock(pthread_mutex_t* mutex) {
    const int rc = pthread_mutex_unlock(mutex);
    if (ThreadGuard* g = this_thread_guard; g && rc == 0) release(*g);
    return rc;
}

// The mutex is let go while the thread waits: a cancel may act there, as it
// did without the guard.
int guarded_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
    ThreadGuard* g = this_thread_guard;
    if (g) release(*g);
    const int rc = pthread_cond_wait(cond, mutex);
    if (g) g->held.fetch_add(1);
    return rc;
}

int guarded_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* until) {
    ThreadGuard* g = this_thread_guard;
    if (g) release(*g);
    const int rc = pthread_cond_timedwait(cond, mutex, until);
    if (g) g->held.fetch_add(1);
    return rc;
}

int guarded_cancel(pthread_t thread) {
    if (const std::shared_ptr<ThreadGuard> g = guard_of(thread); g && !pthread_equal(thread, pthread_self())) {
        g->cancel_waiting.store(true);
        const auto until = std::chrono::steady_clock::now() + JACK_CANCEL_WAIT;
        while (g->held.load() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return pthread_cancel(thread);
}

// ---- the library's thread creation -------------------------------------------------

struct Start {
    void* (*routine)(void*);
    void* arg;
    std::shared_ptr<ThreadGuard> guard;
};

void* start_guarded(void* p) {
    std::shared_ptr<ThreadGuard> guard;  // kept while the thread runs
    void* (*routine)(void*) = nullptr;
    void* arg = nullptr;
    {
        const std::unique_ptr<Start> start(static_cast<Start*>(p));
        routine = start->routine;
        arg = start->arg;
        guard = std::move(start->guard);
    }
    this_thread_guard = guard.get();
    return routine(arg);
}

// The library's thread creator (jack_set_thread_creator): the thread is
// known by its handle before the library can cancel it.
int create_guarded(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    Start* start = nullptr;
    try {
        start = new Start{routine, arg, std::make_shared<ThreadGuard>()};
    } catch (const std::bad_alloc&) {
        return EAGAIN;
    }
    std::shared_ptr<ThreadGuard> guard = start->guard;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const int rc = pthread_create(thread, attr, &start_guarded, start);
    if (rc != 0) {
        delete start;
        return rc;
    }
    try {
        r.threads[*thread] = std::move(guard);
    } catch (const std::bad_alloc&) {
        // Not known: its cancels go as the library makes them.
    }
    return 0;
}

using ThreadCreator = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using SetThreadCreator = void (*)(ThreadCreator);

// ---- the audio library's shutdown callbacks ---------------------------------------

// The audio library's JACK streams learn that their server went away through
// a shutdown callback, which the JACK library calls on the client's
// notification thread: there the audio library starts the stream's closing
// on a thread of its own and writes a line to the standard error. That
// closing cancels the notification thread, and a cancel acting inside the
// write would end the program (a destructor of the output stream is on the
// stack). The callback therefore counts as a held mutex: the cancel waits
// until it has returned. It also tells the openings that a server went away
// (util/jack_openings.hpp).
using ShutdownCallback = void (*)(void*);
using OnShutdown = void (*)(void*, ShutdownCallback, void*);

struct ShutdownForward {
    ShutdownCallback callback;
    void* arg;
};

void forward_shutdown(void* p) {
    const auto& forward = *static_cast<const ShutdownForward*>(p);
    jack_server_gone_seen();
    ThreadGuard* g = this_thread_guard;
    if (g) g->held.fetch_add(1);
    forward.callback(forward.arg);
    if (g) release(*g);
}

// One forward for each callback and argument the audio library registers,
// kept for the life of the process: a client may call it until it closes.
const ShutdownForward* forward_for(ShutdownCallback callback, void* arg) {
    static auto* mutex = new std::mutex;
    static auto* forwards = new std::vector<std::unique_ptr<ShutdownForward>>;
    const std::lock_guard lock(*mutex);
    for (const auto& f : *forwards)
        if (f->callback == callback && f->arg == arg) return f.get();
    try {
        forwards->push_back(std::make_unique<ShutdownForward>(ShutdownForward{callback, arg}));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return forwards->back().get();
}

void guarded_on_shutdown(void* client, ShutdownCallback callback, void* arg) {
    static const auto real = reinterpret_cast<OnShutdown>(dlsym(RTLD_DEFAULT, "jack_on_shutdown"));
    if (!real) return;
    const ShutdownForward* forward = callback ? forward_for(callback, arg) : nullptr;
    if (forward) real(client, &forward_shutdown, const_cast<ShutdownForward*>(forward));
    else real(client, callback, arg);
}

// ---- putting the libraries' calls through the guard --------------------------------

struct Hook {
    std::string_view name;
    void* replacement;
};

const Hook HOOKS[] = {
    {"pthread_mutex_lock", reinterpret_cast<void*>(&guarded_mutex_lock)},
    {"pthread_mutex_trylock", reinterpret_cast<void*>(&guarded_mutex_trylock)},
    {"pthread_mutex_unlock", reinterpret_cast<void*>(&guarded_mutex_unlock)},
    {"pthread_cond_wait", reinterpret_cast<void*>(&guarded_cond_wait)},
    {"pthread_cond_timedwait", reinterpret_cast<void*>(&guarded_cond_timedwait)},
    {"pthread_cancel", reinterpret_cast<void*>(&guarded_cancel)},
};
constexpr int HOOK_COUNT = int(std::size(HOOKS));

const Hook AUDIO_LIBRARY_HOOKS[] = {
    {"jack_on_shutdown", reinterpret_cast<void*>(&guarded_on_shutdown)},
};

// The relocation types of the slots the dynamic linker fills, by machine.
#if defined(__x86_64__)
#define QUILL_RELOCATION(type) R_X86_64_##type
#elif defined(__aarch64__)
#define QUILL_RELOCATION(type) R_AARCH64_##type
#endif
#ifdef QUILL_RELOCATION
#define QUILL_JACK_GUARD_ELF 1
constexpr unsigned RELOC_JUMP_SLOT = QUILL_RELOCATION(JUMP_SLOT);
constexpr unsigned RELOC_GLOB_DAT = QUILL_RELOCATION(GLOB_DAT);
#endif

bool is_library(const char* path, std::string_view library) {
    std::string_view name(path);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.starts_with(library);
}

// One library's calls to put through the guard, and what became of them.
struct Patched {
    std::string_view library;  // the start of its file name
    const Hook* hooks;
    int hook_count;
    bool found = false;
    bool failed = false;  // a slot could not be written
    bool calls_seen[HOOK_COUNT] = {};
};

#ifdef QUILL_JACK_GUARD_ELF
// Rewrites the library's slots for the functions above, as the dynamic
// linker filled them, to the guard's functions. Pages that the linker made
// read-only after its relocations are made so again.
int patch_library(dl_phdr_info* info, std::size_t, void* data) {
    auto& out = *static_cast<Patched*>(data);
    if (!info->dlpi_name || !is_library(info->dlpi_name, out.library)) return 0;
    out.found = true;
    const ElfW(Addr) base = info->dlpi_addr;
    const ElfW(Dyn)* dynamic = nullptr;
    ElfW(Addr) relro_begin = 0, relro_end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + ph.p_vaddr);
        if (ph.p_type == PT_GNU_RELRO) {
            relro_begin = base + ph.p_vaddr;
            relro_end = relro_begin + ph.p_memsz;
        }
    }
    if (!dynamic) return 1;
    // The dynamic linker has made most of these absolute; some systems keep them relative.
    const auto address = [base](ElfW(Addr) a) { return a < base ? base + a : a; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* plt = nullptr;
    std::size_t plt_bytes = 0;
    const ElfW(Rela)* other = nullptr;
    std::size_t other_bytes = 0;
    bool plt_is_rela = true;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr)); break;
            case DT_STRTAB: names = reinterpret_cast<const char*>(address(d->d_un.d_ptr)); break;
            case DT_JMPREL: plt = reinterpret_cast<const ElfW(Rela)*>(address(d->d_un.d_ptr)); break;
            case DT_PLTRELSZ: plt_bytes = d->d_un.d_val; break;
            case DT_PLTREL: plt_is_rela = d->d_un.d_val == DT_RELA; break;
            case DT_RELA: other = reinterpret_cast<const ElfW(Rela)*>(address(d->d_un.d_ptr)); break;
            case DT_RELASZ: other_bytes = d->d_un.d_val; break;
            default: break;
        }
    }
    if (!symbols || !names || !plt_is_rela) return 1;
    const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    const ElfW(Addr) read_only_begin = relro_begin & ~(page - 1);
    const ElfW(Addr) read_only_end = relro_end & ~(page - 1);
    const auto patch = [&](const ElfW(Rela)* table, std::size_t bytes) {
        if (!table) return;
        for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& r = table[i];
            const auto type = ELF64_R_TYPE(r.r_info);
            if (type != RELOC_JUMP_SLOT && type != RELOC_GLOB_DAT) continue;
            const std::string_view name(names + symbols[ELF64_R_SYM(r.r_info)].st_name);
            for (int h = 0; h < out.hook_count; ++h) {
                if (out.hooks[h].name != name) continue;
                const ElfW(Addr) slot = base + r.r_offset;
                const ElfW(Addr) slot_page = slot & ~(page - 1);
                auto* const page_start = reinterpret_cast<void*>(slot_page);
                if (mprotect(page_start, page, PROT_READ | PROT_WRITE) != 0) {
                    out.failed = true;
                    continue;
                }
                __atomic_store_n(reinterpret_cast<void**>(slot), out.hooks[h].replacement, __ATOMIC_RELEASE);
                if (slot_page >= read_only_begin && slot_page < read_only_end) mprotect(page_start, page, PROT_READ);
                out.calls_seen[h] = true;
            }
        }
    };
    patch(plt, plt_bytes);
    patch(other, other_bytes);
    return 1;
}
#endif

std::atomic<bool> guarded{false};

}  // namespace

void guard_jack_cancellation() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef QUILL_JACK_GUARD_ELF
        const auto set_creator = reinterpret_cast<SetThreadCreator>(dlsym(RTLD_DEFAULT, "jack_set_thread_creator"));
        if (!set_creator) return;
        Patched patched{"libjack.so", HOOKS, HOOK_COUNT};
        dl_iterate_phdr(&patch_library, &patched);
        // Without the cancel and the mutexes guarded together, nothing is: the
        // library's own calls go on as they were.
        const auto seen = [&](std::string_view name) {
            for (int h = 0; h < HOOK_COUNT; ++h)
                if (HOOKS[h].name == name) return patched.calls_seen[h];
            return false;
        };
        if (!patched.found || patched.failed || !seen("pthread_cancel") || !seen("pthread_mutex_lock") ||
            !seen("pthread_mutex_unlock"))
            return;
        set_creator(&create_guarded);
        guarded.store(true);
        // The audio library's streams, when it is there.
        Patched audio{"librtaudio.so", AUDIO_LIBRARY_HOOKS, int(std::size(AUDIO_LIBRARY_HOOKS))};
        dl_iterate_phdr(&patch_library, &audio);
#endif
    });
}

bool jack_cancellation_guarded() { return guarded.load(); }

}  // namespace quill
