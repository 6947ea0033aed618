// Rendering allocates nothing: a replaced global operator new counts the
// allocations made on this thread while the counting flag is up.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>

#include "treska/voice.hpp"

namespace {

// The rendering tests build and initialise the voice first, then raise this flag, render, lower it
// and read the count. The replaced operators serve the whole program, so whatever else allocates
// on this thread while the flag is up is counted too; that is why it comes down before each
// EXPECT. Both variables are per thread, so other threads cannot disturb a count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would be taken here for a lack of memory, so a size of 0
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace quill {
namespace {

TEST(VoiceAllocation, RenderingEveryModelAndSwitchingAllocatesNothing) {
    Voice voice(24, 48000.0f);
    voice.init();
    std::array<float, 24> out{}, aux{};

    counting = true;
    allocations = 0;
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (unsigned model = 0; model < SYNTH_MODEL_COUNT; ++model) {
            Patch patch;
            patch.model = model;
            patch.note = 30.0f + static_cast<float>(model);
            patch.timbre = pass == 0 ? 0.9f : 0.1f;
            for (int b = 0; b < 12; ++b) {
                const float gate = b < 9 ? 1.0f : 0.0f;
                voice.render(patch, gate, gate, out, aux);
            }
        }
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
}

TEST(VoiceAllocation, SwitchingSixOperatorModelsUnpacksBanksWithoutAllocating) {
    Voice voice(24, 48000.0f);
    voice.init();
    std::array<float, 24> out{}, aux{};
    Patch patch;
    counting = true;
    allocations = 0;
    for (unsigned model : {2u, 3u, 4u, 2u, 4u, 3u}) {
        patch.model = model;
        // The first level drops to 0 on blocks 0, 5, 10 and 15, so it rises four times for each
        // model.
        for (int b = 0; b < 20; ++b) voice.render(patch, b % 5 == 0 ? 0.0f : 1.0f, 1.0f, out, aux);
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
}

// A control for the tests above: if the counter missed allocations, their count of 0 would prove
// nothing.
TEST(VoiceAllocation, CounterSeesAnAllocation) {
    counting = true;
    allocations = 0;
    auto* p = new int(3);
    counting = false;
    delete p;
    EXPECT_EQ(allocations, 1u);
}

}  // namespace
}  // namespace quill
