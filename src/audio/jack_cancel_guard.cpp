#include "audio/jack_cancel_guard.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "util/time_limits.hpp"

namespace quill {

// ---- the library's threads -----------------------------------------------------

// Whether a thread that the library created has begun the library's routine.
// The thread and its creator, which gives it up when it waited too long, race
// for the first change, once.
enum class JackThreadGate : int { Waiting, Entered, Refused };

// What a thread that the library created keeps of the guard. Only the thread
// itself changes `held`; a canceller only reads it. Both pairs of accesses
// are sequentially consistent: either the canceller sees the thread taking a
// mutex and waits, or the thread sees the cancel waiting and cancels itself.
struct JackThreadGuard {
    std::atomic<int> held{0};  // the library's mutexes it holds or is taking
    std::atomic<bool> cancel_waiting{false};
    std::atomic<JackThreadGate> gate{JackThreadGate::Waiting};
    // The library's routine returned, or the thread ended inside it
    // (pthread_exit, a cancel): it runs none of the library's code any more.
    std::atomic<bool> ended{false};
};

namespace {

thread_local JackThreadGuard* this_thread_guard = nullptr;

// The library's threads by handle. A handle that comes again (a new thread
// after one was joined) replaces the old one's entry.
struct Registry {
    std::mutex mutex;
    std::unordered_map<pthread_t, std::shared_ptr<JackThreadGuard>> threads;
};

// Never destroyed: the library's threads may still run while the process ends.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::shared_ptr<JackThreadGuard> guard_of(pthread_t thread) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto found = r.threads.find(thread);
    return found == r.threads.end() ? nullptr : found->second;
}

void release(JackThreadGuard& g) {
    if (g.held.load() > 0) g.held.fetch_sub(1);
}

}  // namespace

struct JackThreadsMade::Recording {
    struct Thread {
        pthread_t handle;
        std::shared_ptr<JackThreadGuard> guard;
    };
    std::vector<Thread> threads;
    bool complete = true;  // every thread created was recorded
    bool refused = false;  // one did not begin in time
    Recording* outer = nullptr;

    void record(pthread_t handle, std::shared_ptr<JackThreadGuard> guard) noexcept {
        try {
            threads.push_back({handle, std::move(guard)});
        } catch (const std::bad_alloc&) {
            complete = false;
        }
    }
};

namespace {

// ---- what the library calls instead ------------------------------------------------

// The thread begins a call that a cancel must not cut short (it takes a lock).
void enter_held(JackThreadGuard* g) {
    if (g && g->held.fetch_add(1) == 0 && g->cancel_waiting.load()) {
        // Holding nothing: the cancel that waits acts here. With cancellation
        // held off it acts later, and the call goes on as asked.
        g->held.fetch_sub(1);
        pthread_cancel(pthread_self());
        pthread_testcancel();
        g->held.fetch_add(1);
    }
}

int guarded_mutex_lock(pthread_mutex_t* mutex) {
    JackThreadGuard* g = this_thread_guard;
    enter_held(g);
    const int rc = pthread_mutex_lock(mutex);
    if (g && rc != 0) release(*g);
    return rc;
}

int guarded_mutex_trylock(pthread_mutex_t* mutex) {
    JackThreadGuard* g = this_thread_guard;
    if (g) g->held.fetch_add(1);
    const int rc = pthread_mutex_trylock(mutex);
    if (g && rc != 0) release(*g);
    return rc;
}

int guarded_mutex_unlock(pthread_mutex_t* mutex) {
    const int rc = pthread_mutex_unlock(mutex);
    if (JackThreadGuard* g = this_thread_guard; g && rc == 0) release(*g);
    return rc;
}

// The mutex is let go while the thread waits: a cancel may act there, as it
// did without the guard.
int guarded_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
    JackThreadGuard* g = this_thread_guard;
    if (g) release(*g);
    const int rc = pthread_cond_wait(cond, mutex);
    if (g) g->held.fetch_add(1);
    return rc;
}

int guarded_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* until) {
    JackThreadGuard* g = this_thread_guard;
    if (g) release(*g);
    const int rc = pthread_cond_timedwait(cond, mutex, until);
    if (g) g->held.fetch_add(1);
    return rc;
}

// The C library looks an error's text up in its message catalogue holding
// its locale lock. The library asks for one in a client's notification
// thread as the client's server goes away (the socket read that failed),
// just when the program closes the client and the library cancels that
// thread: cancelled there, the thread would leave the lock taken, and every
// later change of locale would wait for good, the C library's own at the end
// of the process among them.
char* guarded_strerror(int error) {
    JackThreadGuard* g = this_thread_guard;
    enter_held(g);
    char* text = std::strerror(error);
    if (g) release(*g);
    return text;
}

int guarded_cancel(pthread_t thread) {
    if (const std::shared_ptr<JackThreadGuard> g = guard_of(thread); g && !pthread_equal(thread, pthread_self())) {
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
    std::shared_ptr<JackThreadGuard> guard;
};

// How often a wait for a cancelled thread's end looks again.
constexpr std::chrono::milliseconds END_LOOK_AGAIN{1};

// Marks the thread's end when it leaves the library's routine, however it
// leaves it: a return, or pthread_exit or a cancel, which unwind the thread
// through here.
struct EndMark {
    JackThreadGuard& guard;
    ~EndMark() { guard.ended.store(true); }
};

void* start_guarded(void* p) {
    std::shared_ptr<JackThreadGuard> guard;  // kept while the thread runs
    void* (*routine)(void*) = nullptr;
    void* arg = nullptr;
    {
        const std::unique_ptr<Start> start(static_cast<Start*>(p));
        routine = start->routine;
        arg = start->arg;
        guard = std::move(start->guard);
    }
    JackThreadGate waiting = JackThreadGate::Waiting;
    if (!guard->gate.compare_exchange_strong(waiting, JackThreadGate::Entered)) {
        // Given up before it ran (its creator waited too long, and the
        // library never got it): no one joins it.
        pthread_detach(pthread_self());
        return nullptr;
    }
    const EndMark end{*guard};
    this_thread_guard = guard.get();
    return routine(arg);
}

// The library's call under way on this thread: the threads created meanwhile.
thread_local JackThreadsMade::Recording* recording = nullptr;

// How often the creator looks whether its new thread has begun: at first
// soon (a thread usually runs within microseconds), then less often.
constexpr std::chrono::microseconds FIRST_START_LOOK{20};
constexpr std::chrono::microseconds LONGEST_START_LOOK{1000};

// Waits (at most JACK_THREAD_START_WAIT) until the thread has begun. False
// when it had not: it is refused then, and will end at once when it runs.
bool wait_until_begun(JackThreadGuard& guard) {
    const auto until = std::chrono::steady_clock::now() + JACK_THREAD_START_WAIT;
    auto look = FIRST_START_LOOK;
    while (guard.gate.load() == JackThreadGate::Waiting && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(look);
        look = std::min(look * 2, LONGEST_START_LOOK);
    }
    JackThreadGate waiting = JackThreadGate::Waiting;
    return !guard.gate.compare_exchange_strong(waiting, JackThreadGate::Refused);
}

// The library's thread creator (jack_set_thread_creator): the thread is
// known by its handle before the library can cancel it, and the library gets
// it only once it has begun. One that does not begin in time is refused, and
// the library gets EAGAIN (no thread), with its own handle left as it was:
// it neither waits for nor joins a thread it was never given.
int create_guarded(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
    Start* start = nullptr;
    try {
        start = new Start{routine, arg, std::make_shared<JackThreadGuard>()};
    } catch (const std::bad_alloc&) {
        return EAGAIN;
    }
    std::shared_ptr<JackThreadGuard> guard = start->guard;
    Registry& r = registry();
    pthread_t handle{};
    {
        const std::lock_guard lock(r.mutex);
        const int rc = pthread_create(&handle, attr, &start_guarded, start);
        if (rc != 0) {
            delete start;
            return rc;
        }
        try {
            r.threads[handle] = guard;
        } catch (const std::bad_alloc&) {
            // Not known: its cancels go as the library makes them.
        }
    }
    if (!wait_until_begun(*guard)) {
        {
            const std::lock_guard lock(r.mutex);
            if (const auto found = r.threads.find(handle); found != r.threads.end() && found->second == guard)
                r.threads.erase(found);
        }
        for (JackThreadsMade::Recording* call = recording; call; call = call->outer) call->refused = true;
        return EAGAIN;
    }
    *thread = handle;
    if (recording) recording->record(handle, std::move(guard));
    return 0;
}

// The C library loads the unwinder that cancellation runs on (libgcc_s)
// the first time a thread of the process is cancelled or ends through
// pthread_exit, and it loads it in that thread, under the dynamic linker's
// lock. At a client's closing the library cancels the client's notification
// thread asynchronously while that thread may be ending through pthread_exit
// itself (its server hung up): when the cancel acts inside that first load,
// the thread dies holding the linker's lock, and the next library load of
// the process (the OpenGL driver of the window opening meanwhile, say) waits
// for good. A thread of ours ends through pthread_exit first, before the
// library has any thread: the unwinder is loaded once and for all then.
void* end_through_pthread_exit(void*) { pthread_exit(nullptr); }

void load_the_unwinder() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &end_through_pthread_exit, nullptr) == 0) pthread_join(thread, nullptr);
}

using SetThreadCreator = void (*)(JackThreadCreator);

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
    {"strerror", reinterpret_cast<void*>(&guarded_strerror)},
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

// Whether `name` takes, lets go of or waits on a lock of the thread library
// (a mutex, a read-write or spin lock, a C11 mutex, a condition wait), under
// any of its names.
bool is_lock_function(std::string_view name) {
    while (name.starts_with('_')) name.remove_prefix(1);
    const bool lock = name.starts_with("pthread_mutex_") || name.starts_with("pthread_rwlock_") ||
                      name.starts_with("pthread_spin_") || name.starts_with("mtx_");
    const bool wait = name.starts_with("pthread_cond_") || name.starts_with("cnd_");
    return (lock && name.ends_with("lock")) || (wait && name.find("wait") != std::string_view::npos);
}

#ifdef QUILL_JACK_GUARD_ELF
// A library in the process as the dynamic linker loaded it: its symbols and
// the relocations that filled its slots.
struct Library {
    bool readable = false;  // its tables are of a kind the guard reads
    ElfW(Addr) base = 0;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    std::span<const ElfW(Rela)> relocations[2];  // the function slots', the others'
    // The pages the dynamic linker made read-only after its relocations.
    ElfW(Addr) read_only_begin = 0, read_only_end = 0;
};

bool is_library(const char* path, std::string_view library) {
    std::string_view name(path);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.starts_with(library);
}

struct Search {
    std::string_view library;  // the start of its file name
    Library found;
};

int find_library(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    if (!info->dlpi_name || !is_library(info->dlpi_name, search.library)) return 0;
    Library& out = search.found;
    out.base = info->dlpi_addr;
    const ElfW(Dyn)* dynamic = nullptr;
    ElfW(Addr) relro_begin = 0, relro_end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(out.base + ph.p_vaddr);
        if (ph.p_type == PT_GNU_RELRO) {
            relro_begin = out.base + ph.p_vaddr;
            relro_end = relro_begin + ph.p_memsz;
        }
    }
    if (!dynamic) return 1;
    // The dynamic linker has made most of these absolute; some systems keep them relative.
    const auto address = [base = out.base](ElfW(Addr) a) { return a < base ? base + a : a; };
    const ElfW(Rela)* tables[2] = {};
    std::size_t bytes[2] = {};
    bool plt_is_rela = true;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB: out.symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr)); break;
            case DT_STRTAB: out.names = reinterpret_cast<const char*>(address(d->d_un.d_ptr)); break;
            case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(address(d->d_un.d_ptr)); break;
            case DT_PLTRELSZ: bytes[0] = d->d_un.d_val; break;
            case DT_PLTREL: plt_is_rela = d->d_un.d_val == DT_RELA; break;
            case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(address(d->d_un.d_ptr)); break;
            case DT_RELASZ: bytes[1] = d->d_un.d_val; break;
            default: break;
        }
    }
    if (!out.symbols || !out.names || !plt_is_rela) return 1;
    for (int t = 0; t < 2; ++t)
        if (tables[t]) out.relocations[t] = {tables[t], bytes[t] / sizeof(ElfW(Rela))};
    const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    out.read_only_begin = relro_begin & ~(page - 1);
    out.read_only_end = relro_end & ~(page - 1);
    out.readable = true;
    return 1;
}

// The library whose file name starts with `library`, as it is loaded.
Library find(std::string_view library) {
    Search search{library, {}};
    dl_iterate_phdr(&find_library, &search);
    return search.found;
}

// Calls `f(name, relocation)` for each relocation of the library that fills a
// slot with a function or object of another library: its imports.
template <class F>
void for_each_import(const Library& library, F f) {
    for (const std::span<const ElfW(Rela)> table : library.relocations) {
        for (const ElfW(Rela)& r : table) {
            const auto index = ELF64_R_SYM(r.r_info);
            if (index == 0 || library.symbols[index].st_shndx != SHN_UNDEF) continue;
            f(std::string_view(library.names + library.symbols[index].st_name), r);
        }
    }
}

std::vector<std::string_view> imports_of(const Library& library) {
    std::vector<std::string_view> out;
    for_each_import(library, [&](std::string_view name, const ElfW(Rela)&) { out.push_back(name); });
    return out;
}

// Calls `f(hook, slot)` for each slot of the library that the dynamic linker
// filled with one of the functions of `hooks`.
template <class F>
void for_each_hooked_slot(const Library& library, std::span<const Hook> hooks, F f) {
    for_each_import(library, [&](std::string_view name, const ElfW(Rela)& r) {
        const auto type = ELF64_R_TYPE(r.r_info);
        if (type != RELOC_JUMP_SLOT && type != RELOC_GLOB_DAT) return;
        for (const Hook& hook : hooks)
            if (hook.name == name) f(hook, reinterpret_cast<void**>(library.base + r.r_offset));
    });
}

// What became of one library's calls put through the guard.
struct Patched {
    bool failed = false;  // a slot could not be written
    std::vector<std::string_view> calls;  // the functions whose slots now lead to the guard
    bool has(std::string_view name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
};

// Rewrites the library's slots for the functions of `hooks`, as the dynamic
// linker filled them, to the guard's functions. Pages that the linker made
// read-only after its relocations are made so again.
Patched patch(const Library& library, std::span<const Hook> hooks) {
    Patched out;
    const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    for_each_hooked_slot(library, hooks, [&](const Hook& hook, void** slot) {
        const ElfW(Addr) slot_page = reinterpret_cast<ElfW(Addr)>(slot) & ~(page - 1);
        auto* const page_start = reinterpret_cast<void*>(slot_page);
        if (mprotect(page_start, page, PROT_READ | PROT_WRITE) != 0) {
            out.failed = true;
            return;
        }
        __atomic_store_n(slot, hook.replacement, __ATOMIC_RELEASE);
        if (slot_page >= library.read_only_begin && slot_page < library.read_only_end)
            mprotect(page_start, page, PROT_READ);
        try {
            out.calls.push_back(hook.name);
        } catch (const std::bad_alloc&) {
            out.failed = true;
        }
    });
    return out;
}

constexpr std::string_view JACK_LIBRARY = "libjack.so";
#endif

std::atomic<bool> guarded{false};

}  // namespace

std::vector<std::string_view> unguarded_lock_functions(const std::vector<std::string_view>& imports) {
    std::vector<std::string_view> out;
    for (const std::string_view name : imports) {
        const bool wrapped =
            std::any_of(std::begin(HOOKS), std::end(HOOKS), [&](const Hook& hook) { return hook.name == name; });
        if (!wrapped && is_lock_function(name) && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

void guard_jack_cancellation() {
    static std::once_flag once;
    std::call_once(once, [] {
        load_the_unwinder();
#ifdef QUILL_JACK_GUARD_ELF
        const auto set_creator = reinterpret_cast<SetThreadCreator>(dlsym(RTLD_DEFAULT, "jack_set_thread_creator"));
        if (!set_creator) return;
        const Library jack = find(JACK_LIBRARY);
        if (!jack.readable) return;
        // A lock the guard does not count would let a cancel act while the
        // thread holds it: then the library stays as it is.
        try {
            if (const auto unguarded = unguarded_lock_functions(imports_of(jack)); !unguarded.empty()) {
                std::string names;
                for (const std::string_view name : unguarded) {
                    if (!names.empty()) names += ", ";
                    names += name;
                }
                std::fprintf(stderr,
                             "Warning: this JACK library uses %s, which Quillbeat's guard for it does not know, so "
                             "the guard is off: should the sound or the MIDI ports stop coming back after a JACK "
                             "server or another JACK program ended, start Quillbeat again.\n",
                             names.c_str());
                return;
            }
        } catch (const std::bad_alloc&) {
            return;  // not read: not guarded
        }
        const Patched patched = patch(jack, HOOKS);
        // Without the cancel and the mutexes guarded together, nothing is: the
        // library's own calls go on as they were.
        if (patched.failed || !patched.has("pthread_cancel") || !patched.has("pthread_mutex_lock") ||
            !patched.has("pthread_mutex_unlock"))
            return;
        set_creator(&create_guarded);
        guarded.store(true);
#endif
    });
}

std::vector<JackGuardSlot> jack_guard_slots() {
    std::vector<JackGuardSlot> out;
#ifdef QUILL_JACK_GUARD_ELF
    for_each_hooked_slot(find(JACK_LIBRARY), HOOKS, [&](const Hook& hook, void** slot) {
        out.push_back({hook.name, slot, hook.replacement});
    });
#endif
    return out;
}

bool jack_cancellation_guarded() { return guarded.load(); }

JackThreadCreator jack_guard_thread_creator() { return &create_guarded; }

JackThreadsMade::JackThreadsMade() : recording_(std::make_unique<Recording>()) {
    recording_->outer = recording;
    recording = recording_.get();
}

JackThreadsMade::~JackThreadsMade() { recording = recording_->outer; }

bool JackThreadsMade::refused() const noexcept { return recording_->refused; }

bool JackThreadsMade::end(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    bool all = recording_->complete;
    for (const Recording::Thread& t : recording_->threads) {
        JackThreadGuard& g = *t.guard;
        // Each has begun (the creator hands the library no other). Ended: the
        // library joined it (a client it took as active), or it ended on its
        // own.
        if (g.ended.load()) continue;
        guarded_cancel(t.handle);
        while (!g.ended.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(END_LOOK_AGAIN);
        if (g.ended.load()) pthread_detach(t.handle);
        else all = false;
    }
    return all;
}

JackThreadsMade::Left JackThreadsMade::left() const {
    Left out;
    out.unknown_ = !recording_->complete;
    try {
        for (const Recording::Thread& t : recording_->threads)
            if (t.guard->gate.load() == JackThreadGate::Entered && !t.guard->ended.load()) out.threads_.push_back(t.guard);
    } catch (const std::bad_alloc&) {
        out.unknown_ = true;
    }
    return out;
}

bool JackThreadsMade::Left::still_running() const noexcept {
    return unknown_ || std::any_of(threads_.begin(), threads_.end(),
                                   [](const std::shared_ptr<const JackThreadGuard>& g) { return !g->ended.load(); });
}

}  // namespace quill
