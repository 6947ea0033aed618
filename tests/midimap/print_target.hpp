// Readable test output for control targets and NRPN numbers.
#pragma once

#include <ostream>

#include "midimap/midi_target.hpp"

namespace quill {

inline void PrintTo(const MidiTarget& t, std::ostream* os) {
    static constexpr const char* KINDS[] = {"param", "src knob", "fltr knob", "level", "mute"};
    const auto k = static_cast<unsigned>(t.kind);
    *os << (k < 5 ? KINDS[k] : "?") << " " << int(t.value);
}

inline void PrintTo(const Nrpn& n, std::ostream* os) { *os << "(" << int(n.msb) << ", " << int(n.lsb) << ")"; }

}  // namespace quill
