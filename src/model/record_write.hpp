// Writers of every stored record, for any notation that implements
// json::ValueWriter (the JSON files and payloads, the session text).
//
// Each writes the record's fields in schema order and leaves out the fields
// that its schema skips at their default; none of them can fail.
// Thread: UI
#pragma once

#include <vector>

#include "json/value_writer.hpp"
#include "model/record_schema.hpp"
#include "model/project.hpp"
#include "params/machine.hpp"

namespace quill {

void write_value(json::ValueWriter& w, const Trig& trig);
void write_value(json::ValueWriter& w, const Track& track);
void write_value(json::ValueWriter& w, const SampleRef& ref);
void write_value(json::ValueWriter& w, const Slice& slice);
void write_value(json::ValueWriter& w, const Pattern& pattern);
void write_value(json::ValueWriter& w, const KbSetup& kb);
void write_value(json::ValueWriter& w, const Quant& quant);
void write_value(json::ValueWriter& w, const Euclid& euclid);
void write_value(json::ValueWriter& w, const Setup& setup);
void write_value(json::ValueWriter& w, const Song& song);
void write_value(json::ValueWriter& w, const Row& row);
void write_value(json::ValueWriter& w, const Metronome& metro);
void write_value(json::ValueWriter& w, const Project& project);
void write_value(json::ValueWriter& w, const Preset& preset);
void write_value(json::ValueWriter& w, const Kit& kit);
void write_value(json::ValueWriter& w, const KitTrack& track);

// A lock as the pair (parameter id, value); a trig's locks as a list of them.
void write_value(json::ValueWriter& w, const Lock& lock);
void write_value(json::ValueWriter& w, const LockList& locks);

// Enumerations by variant name ("Oneshot", "Trig").
void write_value(json::ValueWriter& w, Machine machine);
void write_value(json::ValueWriter& w, Page page);

// A track's steps: the trigs up to and including the last one that is not
// empty (an empty list when all are empty).
void write_steps(const std::vector<Trig>& trigs, json::ValueWriter& w);
void write_value(json::ValueWriter& w, StepsField<const std::vector<Trig>> steps);

// The stored patterns: one element per pattern, absent when the pattern equals
// the default pattern in every field.
void write_patterns(const std::vector<Pattern>& patterns, json::ValueWriter& w);
void write_value(json::ValueWriter& w, PatternsField<const std::vector<Pattern>> patterns);

// A list that normalisation cuts: written whole.
template <typename T>
void write_value(json::ValueWriter& w, KeptField<const std::vector<T>> field);

}  // namespace quill
