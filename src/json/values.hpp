// Generic readers and writers for the value types of the records: flags,
// integers of every width, 32-bit floats, texts, optional values (null),
// lists (std::vector), fixed arrays (std::array) and pairs (std::pair).
//
// A record codec adds `bool read_value(json::Reader&, Rec&)` and
// `void write_value(json::ValueWriter&, const Rec&)` in the record's namespace;
// lists, optionals and arrays of it then work through these templates, and
// read_text / write_text turn it into a whole text and back.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"
#include "json/writer.hpp"

namespace quill::json {

// ---- Reading ----

inline bool read_value(Reader& r, bool& v) { return r.read_bool(v); }
template <std::integral T>
    requires(!std::same_as<T, bool>)
bool read_value(Reader& r, T& v) {
    return r.read_int(v);
}
inline bool read_value(Reader& r, float& v) { return r.read_f32(v); }
inline bool read_value(Reader& r, std::string& v) { return r.read_string(v); }
template <typename T>
bool read_value(Reader& r, std::optional<T>& v);
template <typename T>
bool read_value(Reader& r, std::vector<T>& v);
template <typename T, std::size_t N>
bool read_value(Reader& r, std::array<T, N>& v);
template <typename A, typename B>
bool read_value(Reader& r, std::pair<A, B>& v);

// null or a value.
template <typename T>
bool read_value(Reader& r, std::optional<T>& v) {
    if (r.take_null()) {
        v.reset();
        return r.ok();
    }
    T value{};
    if (!read_value(r, value)) return false;
    v = std::move(value);
    return true;
}

// A list of any length ("a sequence").
template <typename T>
bool read_value(Reader& r, std::vector<T>& v) {
    v.clear();
    return read_sequence(r, [&](Reader& rr, std::size_t) {
        T element{};
        if (!read_value(rr, element)) return false;
        v.push_back(std::move(element));
        return true;
    });
}

// Exactly N elements ("an array of length N").
template <typename T, std::size_t N>
bool read_value(Reader& r, std::array<T, N>& v) {
    return read_fixed_array(r, N, [&](Reader& rr, std::size_t i) { return read_value(rr, v[i]); });
}

// Exactly two elements ("a tuple of size 2").
template <typename A, typename B>
bool read_value(Reader& r, std::pair<A, B>& v) {
    return read_tuple(r, 2, [&](Reader& rr, std::size_t i) {
        return i == 0 ? read_value(rr, v.first) : read_value(rr, v.second);
    });
}

template <typename T>
struct ReadResult {
    std::optional<T> value;  // set when the read succeeded
    std::string error;       // the error text otherwise
};

// Reads a whole text as one T: one value with only white space around it.
// A failed read returns no value at all.
template <typename T>
ReadResult<T> read_text(std::string_view text) {
    Reader r(text);
    T value{};
    if (read_value(r, value) && r.finish()) return {std::move(value), {}};
    return {std::nullopt, r.error_text()};
}

// ---- Writing (through any ValueWriter) ----
//
// Every writer function takes the writer's own type, so that writing through
// the final json::Writer calls its operations directly rather than through
// the interface.

template <AValueWriter W>
void write_value(W& w, bool v) {
    w.boolean(v);
}
template <AValueWriter W, std::integral T>
    requires(!std::same_as<T, bool>)
void write_value(W& w, T v) {
    if constexpr (std::is_signed_v<T>)
        w.signed_integer(v);
    else
        w.unsigned_integer(v);
}
template <AValueWriter W>
void write_value(W& w, float v) {
    w.f32(v);
}
template <AValueWriter W>
void write_value(W& w, std::string_view v) {
    w.string(v);
}
template <AValueWriter W>
void write_value(W& w, const std::string& v) {
    w.string(v);
}
template <AValueWriter W>
void write_value(W& w, const char* v) {
    w.string(v);
}
template <AValueWriter W, typename T>
void write_value(W& w, const std::optional<T>& v);
template <AValueWriter W, typename T>
void write_value(W& w, const std::vector<T>& v);
template <AValueWriter W, typename T, std::size_t N>
void write_value(W& w, const std::array<T, N>& v);
template <AValueWriter W, typename A, typename B>
void write_value(W& w, const std::pair<A, B>& v);

template <AValueWriter W, typename T>
void write_value(W& w, const std::optional<T>& v) {
    if (!v) {
        w.none();
        return;
    }
    w.begin_some();
    write_value(w, *v);
    w.end_some();
}

template <AValueWriter W, typename T>
void write_value(W& w, const std::vector<T>& v) {
    w.begin_list();
    for (const auto& e : v) write_value(w, e);
    w.end_list();
}

template <AValueWriter W, typename T, std::size_t N>
void write_value(W& w, const std::array<T, N>& v) {
    w.begin_tuple();
    for (const auto& e : v) write_value(w, e);
    w.end_tuple();
}

template <AValueWriter W, typename A, typename B>
void write_value(W& w, const std::pair<A, B>& v) {
    w.begin_tuple();
    write_value(w, v.first);
    write_value(w, v.second);
    w.end_tuple();
}

// One record field: its name, then its value.
template <AValueWriter W, typename T>
void write_field(W& w, std::string_view name, const T& v) {
    w.field(name);
    write_value(w, v);
}

// A whole JSON text holding one value.
template <typename T>
std::string write_text(const T& v, Form form) {
    Writer w(form);
    write_value(w, v);
    return w.take();
}

}  // namespace quill::json
