// One description per stored record, shared by every text notation.
//
// Schema<R> names the record's type, lists its fields (name, whether a reader
// needs it, whether a writer leaves it out at its default) in field order, gives
// the record a reader starts from (`blank`: every defaulted field at its
// default) and visits field f of a record with a callable:
//
//     Schema<Trig>::visit(trig, 3, [](auto&& value) { ...; return true; });
//
// The JSON codec (json_codec.hpp) and any other notation read and write every
// record through these schemas, so field names, order, defaults and skip rules
// exist once. Some list fields carry rules of their own and are handed to the
// callable wrapped: a track's steps (StepsField: trailing empty trigs are not
// written, a read list becomes exactly STEP_COUNT trigs), the project's stored
// patterns (PatternsField: a pattern equal to the default one is written as an
// absent value, an absent value reads as the default pattern, and at most
// PATTERN_COUNT are kept) and the lists that normalisation cuts to a count
// (KeptField: written whole; a reader keeps the first `keep` elements and reads
// the others only for their errors, so that a text cannot make the reader hold
// more than the record it describes).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value_writer.hpp"
#include "model/small_vec.hpp"

namespace quill {

struct Trig;
struct Pattern;

template <typename R>
struct Schema;

template <typename R>
concept Described = requires(R& r) {
    { Schema<R>::TYPE } -> std::convertible_to<std::string_view>;
    std::span<const json::Field>(Schema<R>::FIELDS);
    { Schema<R>::blank() } -> std::same_as<R>;
};

// A track's steps (V = std::vector<Trig>, const for writing).
template <typename V>
struct StepsField {
    V& trigs;
};
template <typename V>
StepsField<V> steps_field(V& trigs) {
    return {trigs};
}

// The project's stored patterns (V = PatternList, const for writing).
template <typename V>
struct PatternsField {
    V& patterns;
};
template <typename V>
PatternsField<V> patterns_field(V& patterns) {
    return {patterns};
}

// A list of which normalisation keeps the first `keep` elements (V =
// std::vector<T>, const for writing).
template <typename V>
struct KeptField {
    V& list;
    std::size_t keep;
};
template <typename V>
KeptField<V> kept_field(V& list, std::size_t keep) {
    return {list, keep};
}

// ---- Skip rule: the empty value of a field's type ----

template <typename T>
bool is_default_value(const T&) {
    return false;  // types whose fields are never left out
}
inline bool is_default_value(bool v) { return !v; }
template <std::integral T>
bool is_default_value(const T& v) {
    return v == 0;
}
inline bool is_default_value(const std::string& v) { return v.empty(); }
template <typename T>
bool is_default_value(const std::optional<T>& v) {
    return !v.has_value();
}
template <typename T>
bool is_default_value(const std::vector<T>& v) {
    return v.empty();
}
template <typename T, std::size_t N>
bool is_default_value(const SmallVec<T, N>& v) {
    return v.empty();
}
template <typename V>
bool is_default_value(const KeptField<V>& v) {
    return is_default_value(v.list);
}

// ---- Steps and stored patterns ----

// How many of the trigs are written: all up to and including the last one that
// is not empty.
std::size_t written_step_count(const std::vector<Trig>& trigs);

// After reading: empty trigs appended up to STEP_COUNT, trigs after it dropped.
void fit_read_steps(std::vector<Trig>& trigs);

// Every absent pattern becomes a copy of the default pattern; order and length stay.
std::vector<Pattern> read_patterns(std::vector<std::optional<Pattern>> patterns);

// ---- Writing, for any notation ----

// Writes the record with its fields in order, leaving out the fields that its
// schema skips at their default. `write_value(w, value)` must exist for every
// field's type (found by argument-dependent lookup).
template <typename W, Described R>
    requires std::derived_from<W, json::ValueWriter>
void write_record(W& w, const R& rec) {
    using S = Schema<R>;
    const std::span<const json::Field> fields(S::FIELDS);
    w.begin_record(S::TYPE);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        S::visit(rec, f, [&](const auto& value) {
            if (fields[f].skip == json::Skip::AtDefault && is_default_value(value)) return true;
            w.field(fields[f].name);
            write_value(w, value);
            return true;
        });
    }
    w.end_record();
}

}  // namespace quill
