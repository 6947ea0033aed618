// Readers of every stored record in the session notation, by the records'
// schemas (model/*_schemas.hpp): field names, required fields and defaults
// exist there once. Lists, optional values and fixed arrays of any of these
// read through the templates below.
//
// Each reader takes the reader placed at the first character of the value and
// leaves it after the value; on failure the reader holds the error and `out`
// is left unchanged.
// Thread: UI
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "model/record_schema.hpp"
#include "params/machine.hpp"
#include "session/notation_reader.hpp"

namespace quill::session {

inline bool read_value(Reader& r, bool& v) { return r.read_bool(v); }
template <std::integral T>
    requires(!std::same_as<T, bool>)
bool read_value(Reader& r, T& v) {
    return r.read_int(v);
}
inline bool read_value(Reader& r, float& v) { return r.read_f32(v); }
inline bool read_value(Reader& r, std::string& v) { return r.read_string(v); }

bool read_value(Reader& r, Trig& out);
bool read_value(Reader& r, Track& out);
bool read_value(Reader& r, SampleRef& out);
bool read_value(Reader& r, Slice& out);
bool read_value(Reader& r, Pattern& out);
bool read_value(Reader& r, KbSetup& out);
bool read_value(Reader& r, Quant& out);
bool read_value(Reader& r, Euclid& out);
bool read_value(Reader& r, Setup& out);
bool read_value(Reader& r, Song& out);
bool read_value(Reader& r, Row& out);
bool read_value(Reader& r, Metronome& out);
bool read_value(Reader& r, Project& out);
bool read_value(Reader& r, Preset& out);

// A lock as the pair (parameter id, value); a trig's locks as a list of them.
bool read_value(Reader& r, Lock& out);
bool read_value(Reader& r, LockList& out);

// Enumerations by their bare variant name.
bool read_value(Reader& r, Machine& out);
bool read_value(Reader& r, Page& out);

// A track's steps: a list of trigs of any length, made exactly STEP_COUNT long
// (trigs past it are read and dropped at once).
bool read_value(Reader& r, StepsField<std::vector<Trig>> steps);

// The stored patterns: a list of Some(pattern) or None, None being the default
// pattern; patterns past PATTERN_COUNT are read and dropped at once.
bool read_value(Reader& r, PatternsField<PatternList> patterns);

// None, or Some(value).
template <typename T>
bool read_value(Reader& r, std::optional<T>& v) {
    bool present = false;
    T value{};
    if (!r.read_option(present, [&](Reader& rr) { return read_value(rr, value); })) return false;
    if (present)
        v = std::move(value);
    else
        v.reset();
    return true;
}

template <typename T>
bool read_value(Reader& r, std::vector<T>& v) {
    std::vector<T> list;
    if (!r.read_list([&](Reader& rr) {
            T element{};
            if (!read_value(rr, element)) return false;
            list.push_back(std::move(element));
            return true;
        }))
        return false;
    v = std::move(list);
    return true;
}

// A list that normalisation cuts to `keep` elements: those are kept; every
// further one is read by the same reader, so that it fails where it would, and
// dropped at once.
template <typename T>
bool read_value(Reader& r, KeptField<std::vector<T>> field) {
    std::vector<T> list;
    if (!r.read_list([&](Reader& rr) {
            T element{};
            if (!read_value(rr, element)) return false;
            if (list.size() < field.keep) list.push_back(std::move(element));
            return true;
        }))
        return false;
    field.list = std::move(list);
    return true;
}

template <typename T, std::size_t N>
bool read_value(Reader& r, std::array<T, N>& v) {
    static const std::string expected = "an array of length " + std::to_string(N);
    std::array<T, N> values{};
    if (!r.read_tuple(N, expected, [&](Reader& rr, std::size_t i) { return read_value(rr, values[i]); })) return false;
    v = values;
    return true;
}

// Reads one record by its schema, starting from the schema's blank record.
template <Described R>
bool read_record(Reader& r, R& out) {
    using S = Schema<R>;
    R rec = S::blank();
    if (!r.read_record(S::TYPE, S::FIELDS, [&](Reader& rr, std::size_t f) {
            return S::visit(rec, f, [&](auto&& value) { return read_value(rr, value); });
        }))
        return false;
    out = std::move(rec);
    return true;
}

}  // namespace quill::session
