// The shapes that the record readers are built of: records (object or array
// form), lists, fixed arrays, tuples and enumerations, each with the texts of
// its failures.
//
// A record reader sets its defaults first and then lets read_struct call it
// back once per field present (object form: per known key; array form: per
// element, in field order):
//
//     bool read_value(json::Reader& r, Metronome& out) {
//         static constexpr json::Field FIELDS[] = {
//             {"on"}, {"vol"}, {"sig_n", json::Need::Defaulted},
//             {"sig_d", json::Need::Defaulted}, {"preroll", json::Need::Defaulted}};
//         Metronome m;  // the defaults: sig_n 4, sig_d 4, preroll 0
//         if (!json::read_struct(r, "Metronome", FIELDS, [&](json::Reader& r, std::size_t f) {
//                 switch (f) {
//                     case 0: return read_value(r, m.on);
//                     case 1: return read_value(r, m.vol);
//                     ...
//                 }
//             }))
//             return false;
//         out = m;
//         return true;
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "json/function_ref.hpp"
#include "json/reader.hpp"

namespace quill::json {

enum class Need : std::uint8_t {
    Required,   // missing key: "missing field"; missing element: "invalid length"
    Defaulted,  // missing key or element keeps the default
    Nullable,   // an optional value without a default: a missing key leaves it
                // absent, a missing element is "invalid length"
};

// Whether a writer leaves a field out. AtDefault: the field is not written
// while it holds its type's empty value (false, 0, an empty text or list, an
// absent optional value); the reader then takes its default.
enum class Skip : std::uint8_t { Never, AtDefault };

struct Field {
    std::string_view name;
    Need need = Need::Required;
    Skip skip = Skip::Never;
};

// The most fields a record may have: its readers mark the fields they have
// seen in a set of this many.
inline constexpr std::size_t MAX_FIELDS = 64;

// Reads one record named `type` with the given fields (at most MAX_FIELDS), as an
// object ("{...}", keys in any order, unknown keys read over, duplicates
// refused) or as an array of the field values in field order. `read_field` is
// called with the field's index and must read exactly that value. The
// messages name the record "struct {type}" and "struct {type} with {n}
// elements" (a record inside an enumeration passes e.g. "variant Action::Turn").
bool read_struct(Reader& r, std::string_view type, std::span<const Field> fields,
                 FunctionRef<bool(Reader&, std::size_t)> read_field);

// A list of any length: "a sequence". `read_element` gets the element index.
bool read_sequence(Reader& r, FunctionRef<bool(Reader&, std::size_t)> read_element);

// An array of exactly `count` elements: "an array of length {count}".
bool read_fixed_array(Reader& r, std::size_t count,
                      FunctionRef<bool(Reader&, std::size_t)> read_element);

// A tuple of exactly `count` elements: "a tuple of size {count}".
bool read_tuple(Reader& r, std::size_t count, FunctionRef<bool(Reader&, std::size_t)> read_element);

// An enumeration: a string naming a variant, or an object with exactly one
// entry whose key names the variant and whose value is the variant's payload.
// `read_variant` gets the variant index and whether a payload stands at the
// reader (object form); for a variant without payload it calls r.read_unit().
bool read_enum(Reader& r, std::span<const std::string_view> names,
               FunctionRef<bool(Reader&, std::size_t, bool)> read_variant);

// An enumeration whose variants carry no payload ("Oneshot", {"Grid": null}).
bool read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& index);

// "unknown variant `{name}`, expected {one of `a`, `b`, ...}" at the reader.
bool fail_unknown_variant(Reader& r, std::string_view name, std::span<const std::string_view> names);

}  // namespace quill::json
