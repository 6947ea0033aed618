// Process-wide choice of the demo kit's levels, set by --kit-mix while the command
// line is parsed and read each time the demo project is built.
#pragma once

namespace quill {

// On (the default): the demo kit's tracks get the balanced levels of the first demo
// kit. Off: every track keeps its default level. Never reset by a later parse.
// Thread: any (lock-free)
bool demo_kit_balanced() noexcept;
// Thread: any (lock-free)
void set_demo_kit_balanced(bool balanced) noexcept;

}  // namespace quill
