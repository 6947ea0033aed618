/*
 * Keeps one process-wide flag in a relaxed atomic: a reader sees a whole value, but no ordering of
 * other writes.
 */
#include "cli/kit_mix.hpp"

#include <atomic>

namespace quill {
namespace {
std::atomic<bool> g_demo_kit_balanced{true};
}

bool demo_kit_balanced() noexcept { return g_demo_kit_balanced.load(std::memory_order_relaxed); }

void set_demo_kit_balanced(bool balanced) noexcept {
    g_demo_kit_balanced.store(balanced, std::memory_order_relaxed);
}

}  // namespace quill
