// The tempo mode: one tempo for the project, or each pattern its own.
#include "model/project.hpp"

namespace quill {

void Project::set_ptn_tempo(bool on) {
    if (on && !ptn_tempo) {
        if (!pbpm) pbpm = bpm;
        if (!pswing) pswing = swing;
    }
    ptn_tempo = on;
}

}  // namespace quill
