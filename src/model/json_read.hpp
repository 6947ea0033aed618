// JSON readers of every stored record.
//
// Each reads one record at the reader's position in the object form (keys in
// any order, unknown keys read over, duplicates refused, required keys checked
// at the closing brace) or the array form (field values in order), by the
// record's schema. On failure the reader holds the error with its position and
// `out` is left unchanged. Lists of these records, optional ones and fixed
// arrays of them read through the templates of json/values.hpp.
// Thread: UI
#pragma once

#include <vector>

#include "json/reader.hpp"
#include "json/record.hpp"
#include "model/project.hpp"
#include "model/record_schema.hpp"
#include "params/machine.hpp"

namespace quill {

// Reads one record by its schema, starting from the schema's blank record;
// `read_value(reader, field)` must exist for every field's type.
template <Described R>
bool read_record(json::Reader& r, R& out) {
    using S = Schema<R>;
    R rec = S::blank();
    const bool ok = json::read_struct(r, S::TYPE, S::FIELDS, [&](json::Reader& rr, std::size_t f) {
        return S::visit(rec, f, [&](auto&& value) { return read_value(rr, value); });
    });
    if (!ok) return false;
    out = std::move(rec);
    return true;
}

bool read_value(json::Reader& r, Trig& out);
bool read_value(json::Reader& r, Track& out);
bool read_value(json::Reader& r, SampleRef& out);
bool read_value(json::Reader& r, Slice& out);
bool read_value(json::Reader& r, Pattern& out);
bool read_value(json::Reader& r, KbSetup& out);
bool read_value(json::Reader& r, Quant& out);
bool read_value(json::Reader& r, Euclid& out);
bool read_value(json::Reader& r, Setup& out);
bool read_value(json::Reader& r, Song& out);
bool read_value(json::Reader& r, Row& out);
bool read_value(json::Reader& r, Metronome& out);
bool read_value(json::Reader& r, Project& out);
bool read_value(json::Reader& r, Preset& out);
bool read_value(json::Reader& r, Kit& out);
bool read_value(json::Reader& r, KitTrack& out);

// A lock pair [id, value] ("a tuple of size 2"); a list of them.
bool read_value(json::Reader& r, Lock& out);
bool read_value(json::Reader& r, LockList& out);

// A variant name, or an object with the name as its only key and null as its
// value.
bool read_value(json::Reader& r, Machine& out);
bool read_value(json::Reader& r, Page& out);

// A track's steps: a list of trigs of any length, then cut or filled with empty
// trigs to exactly STEP_COUNT.
bool read_steps(json::Reader& r, std::vector<Trig>& out);
bool read_value(json::Reader& r, StepsField<std::vector<Trig>> steps);

// The stored patterns: a list of patterns or nulls, each null read as the
// default pattern; only the first PATTERN_COUNT are kept.
bool read_value(json::Reader& r, PatternsField<PatternList> patterns);

// A list that normalisation cuts to `keep` elements: those are read and kept,
// every further one is read by the same rules (so it fails where it would)
// and kept nowhere.
template <typename T>
bool read_value(json::Reader& r, KeptField<std::vector<T>> field);

}  // namespace quill
