// What the screen shows for a stored value: the text of a track parameter by its
// display kind, of a send-effect or mixer value, of a note length, a micro-timing
// offset, a sidechain source and an LFO destination.
// Pure functions of their arguments and the constant tables; none fails.
// Thread: UI (they build texts).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "params/fx_defs.hpp"

namespace quill {

// The text of value v of parameter id (0..195). sample_names holds the name of
// slot n at position n - 1 (an empty text for an empty slot); only SAMP reads it.
// An id outside the table shows v in decimal.
std::string param_value_text(int id, std::int16_t v, std::span<const std::string> sample_names);

// A trig's note length by its LEN value: "1/16", "INF", "0.125st" ...
std::string note_len_text(std::int16_t v);

// A micro-timing offset as a reduced signed fraction of the 16-step bar: "+1/384", "-1/3", "0".
std::string micro_text(std::int8_t micro);

// The text of value v of a send-effect or mixer row, by the row's display kind.
std::string send_value_text(const SendDef& row, std::int16_t v);

// The compressor's sidechain source: "CMIX", "MAIN", "TRK1" ... "IN R".
std::string sidechain_source_text(std::int16_t v);

// The long form for the compressor routing screen: "COMP MIX", "NOT COMP", else as above.
std::string comp_source_text(std::int16_t v);

struct LfoDestText {
    std::string label;  // the page the destination lives on: "LFO1", "SRC", "FLTR" ...; may be empty
    std::string name;   // its name without the page prefix
};

// The page label and short name of LFO destination dest (an LFO_DESTS index).
LfoDestText lfo_dest_text(std::int16_t dest);

}  // namespace quill
