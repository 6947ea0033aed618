// Writers of every stored record, for any notation that implements
// json::ValueWriter (the JSON files and payloads, the session text).
//
// Each is built for the interface and for json::Writer itself, whose
// operations it then calls directly.
//
// Each writes the record's fields in schema order and leaves out the fields
// that its schema skips at their default; none of them can fail.
// Thread: UI
#pragma once

#include <vector>

#include "json/value_writer.hpp"
#include "json/writer.hpp"
#include "model/record_schema.hpp"
#include "model/project.hpp"
#include "params/machine.hpp"

namespace quill {

template <json::AValueWriter W>
void write_value(W& w, const Trig& trig);
template <json::AValueWriter W>
void write_value(W& w, const Track& track);
template <json::AValueWriter W>
void write_value(W& w, const SampleRef& ref);
template <json::AValueWriter W>
void write_value(W& w, const Slice& slice);
template <json::AValueWriter W>
void write_value(W& w, const Pattern& pattern);
template <json::AValueWriter W>
void write_value(W& w, const KbSetup& kb);
template <json::AValueWriter W>
void write_value(W& w, const Quant& quant);
template <json::AValueWriter W>
void write_value(W& w, const Euclid& euclid);
template <json::AValueWriter W>
void write_value(W& w, const Setup& setup);
template <json::AValueWriter W>
void write_value(W& w, const Song& song);
template <json::AValueWriter W>
void write_value(W& w, const Row& row);
template <json::AValueWriter W>
void write_value(W& w, const Metronome& metro);
template <json::AValueWriter W>
void write_value(W& w, const Project& project);
template <json::AValueWriter W>
void write_value(W& w, const Preset& preset);
template <json::AValueWriter W>
void write_value(W& w, const Kit& kit);
template <json::AValueWriter W>
void write_value(W& w, const KitTrack& track);

// A lock as the pair (parameter id, value); a trig's locks as a list of them.
template <json::AValueWriter W>
void write_value(W& w, const Lock& lock);
template <json::AValueWriter W>
void write_value(W& w, const LockList& locks);

// Enumerations by variant name ("Oneshot", "Trig").
template <json::AValueWriter W>
void write_value(W& w, Machine machine);
template <json::AValueWriter W>
void write_value(W& w, Page page);

// A track's steps: the trigs up to and including the last one that is not
// empty (an empty list when all are empty).
template <json::AValueWriter W>
void write_steps(const std::vector<Trig>& trigs, W& w);
template <json::AValueWriter W>
void write_value(W& w, StepsField<const std::vector<Trig>> steps);

// The stored patterns: one element per pattern, absent when the pattern equals
// the default pattern in every field.
template <json::AValueWriter W>
void write_patterns(const PatternList& patterns, W& w);
template <json::AValueWriter W>
void write_value(W& w, PatternsField<const PatternList> patterns);

// A list that normalisation cuts: written whole.
template <json::AValueWriter W, typename T>
void write_value(W& w, KeptField<const std::vector<T>> field);

}  // namespace quill
