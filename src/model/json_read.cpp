/*
 * Reads stored records from JSON, driven by their schemas. A record's read_value goes through
 * read_record, which calls read_value again for each field, so nesting is followed by overload
 * choice alone. Lists with a limit take a second path: elements past the limit go to the read_over
 * templates, which check them by the same rules but store nothing. Results are built in locals and
 * moved out at the end, so a failed read leaves the target as it was.
 */
#include "model/json_read.hpp"

#include "json/record.hpp"
#include "json/values.hpp"
#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project_schema.hpp"
#include "model/track_schemas.hpp"
#include "params/counts.hpp"

#include <array>
#include <optional>
#include <type_traits>
#include <vector>

namespace quill {

namespace {

// ---- Reading over a value by its type's rules, keeping nothing ----
//
// read_over(r, Tag<T>{}) fails exactly where reading a T would, with the same
// message and position, but holds at most one scalar or text at a time: lists
// are walked element by element and records field by field.

template <typename T>
struct Tag {};

// These overloads call one another for nested types. Described records have their own; among the
// rest, a vector, array, optional or field wrapper matches its more specialised overload, and only
// what remains comes here.
template <typename T>
    requires(!Described<T>)
bool read_over(json::Reader& r, Tag<T>);
template <Described R>
bool read_over(json::Reader& r, Tag<R>);
template <typename T>
bool read_over(json::Reader& r, Tag<std::vector<T>>);
template <typename T, std::size_t N>
bool read_over(json::Reader& r, Tag<SmallVec<T, N>>);
template <typename T, std::size_t N>
bool read_over(json::Reader& r, Tag<std::array<T, N>>);
template <typename T>
bool read_over(json::Reader& r, Tag<std::optional<T>>);
template <typename V>
bool read_over(json::Reader& r, Tag<StepsField<V>>);
template <typename V>
bool read_over(json::Reader& r, Tag<PatternsField<V>>);
template <typename V>
bool read_over(json::Reader& r, Tag<KeptField<V>>);

// Flags, numbers, texts, enumerations and lock pairs: small enough to read.
template <typename T>
    requires(!Described<T>)
bool read_over(json::Reader& r, Tag<T>) {
    using json::read_value;
    T value{};
    return read_value(r, value);
}

template <Described R>
bool read_over(json::Reader& r, Tag<R>) {
    using S = Schema<R>;
    R fields = S::blank();  // only names the fields' types; nothing is stored
    // read_struct passes the index of the field it has met. visit turns that index into the
    // field's static type, and the type picks the next overload.
    return json::read_struct(r, S::TYPE, S::FIELDS, [&](json::Reader& rr, std::size_t f) {
        return S::visit(fields, f, [&](auto&& field) {
            return read_over(rr, Tag<std::remove_cvref_t<decltype(field)>>{});
        });
    });
}

template <typename T>
bool read_over(json::Reader& r, Tag<std::vector<T>>) {
    return json::read_sequence(r, [](json::Reader& rr, std::size_t) { return read_over(rr, Tag<T>{}); });
}

template <typename T, std::size_t N>
bool read_over(json::Reader& r, Tag<SmallVec<T, N>>) {
    // Read over as a plain vector, with N playing no part: it is not a limit on how many elements
    // the text may hold.
    return read_over(r, Tag<std::vector<T>>{});
}

template <typename T, std::size_t N>
bool read_over(json::Reader& r, Tag<std::array<T, N>>) {
    return json::read_fixed_array(r, N, [](json::Reader& rr, std::size_t) { return read_over(rr, Tag<T>{}); });
}

template <typename T>
bool read_over(json::Reader& r, Tag<std::optional<T>>) {
    // A taken null is a valid value only if the reader holds no error afterwards.
    if (r.take_null()) return r.ok();
    return read_over(r, Tag<T>{});
}

template <typename V>
bool read_over(json::Reader& r, Tag<StepsField<V>>) {
    // The wrapper's V may be const, while the tag must name the plain list type. No step limit
    // matters here, since nothing is kept.
    return read_over(r, Tag<std::remove_const_t<V>>{});
}

template <typename V>
bool read_over(json::Reader& r, Tag<PatternsField<V>>) {
    // The elements are optional because the stored list may hold null in place of a pattern.
    return read_over(r, Tag<std::vector<std::optional<Pattern>>>{});
}

template <typename V>
bool read_over(json::Reader& r, Tag<KeptField<V>>) {
    return read_over(r, Tag<std::remove_const_t<V>>{});
}

// The value a reader starts an element from.
template <typename T>
T blank_of() {
    if constexpr (Described<T>) return Schema<T>::blank();
    else return T{};
}

// The first `keep` elements of a list, each read by its own reader; the others
// are read over.
template <typename T>
bool read_kept(json::Reader& r, std::vector<T>& out, std::size_t keep) {
    // With keep = 2 and five elements, 0 and 1 are stored and 2 to 4 are only checked; an error in
    // element 4 still fails the whole list and leaves out untouched.
    std::vector<T> list;
    if (!json::read_sequence(r, [&](json::Reader& rr, std::size_t i) {
            if (i >= keep) return read_over(rr, Tag<T>{});
            using json::read_value;
            T element = blank_of<T>();
            if (!read_value(rr, element)) return false;
            // Room for all that is kept at once: no element is moved again.
            if (list.empty()) list.reserve(keep);
            list.push_back(std::move(element));
            return true;
        }))
        return false;
    out = std::move(list);
    return true;
}

}  // namespace

// The header only declares this template. Code in another source file can link against it only for
// a list type that is instantiated here.
template <typename T>
bool read_value(json::Reader& r, KeptField<std::vector<T>> field) {
    return read_kept(r, field.list, field.keep);
}

// A record type used as a field or list element needs its own overload, because the templates find
// the reader by argument type. Each one goes back into read_record with its own schema.
bool read_value(json::Reader& r, Trig& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Track& out) { return read_record(r, out); }
bool read_value(json::Reader& r, SampleRef& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Slice& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Pattern& out) { return read_record(r, out); }
bool read_value(json::Reader& r, KbSetup& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Quant& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Euclid& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Setup& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Song& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Row& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Metronome& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Project& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Preset& out) { return read_record(r, out); }
bool read_value(json::Reader& r, Kit& out) { return read_record(r, out); }
bool read_value(json::Reader& r, KitTrack& out) { return read_record(r, out); }

// Locks are the bulk of a full project: read element by element here, by the
// rules of read_tuple and read_sequence.
bool read_value(json::Reader& r, Lock& out) {
    constexpr std::string_view PAIR = "a tuple of size 2";
    if (!r.begin_array(PAIR)) return false;
    Lock lock;
    bool first = true;
    // next_element returns false both at the closing bracket and on an error. ok() tells them
    // apart, so an earlier error is not replaced by the length message: [] reports length 0 and
    // [5] reports length 1.
    if (!r.next_element(first)) return r.ok() && r.fail_invalid_length(0, PAIR);
    if (!r.read_int(lock.id)) return false;
    if (!r.next_element(first)) return r.ok() && r.fail_invalid_length(1, PAIR);
    // The array has to end right after the second number; the pair is copied to out only then.
    if (!r.read_int(lock.value) || !r.end_array()) return false;
    out = lock;
    return true;
}

bool read_value(json::Reader& r, LockList& out) {
    if (!r.begin_array("a sequence")) return false;
    LockList locks;
    bool first = true;
    while (r.next_element(first)) {
        Lock lock;
        if (!read_value(r, lock)) return false;
        locks.push_back(lock);
    }
    // The loop also stops when the reader fails, so ok() is checked before the closing bracket is
    // accepted.
    if (!r.ok() || !r.end_array()) return false;
    out = std::move(locks);
    return true;
}

bool read_value(json::Reader& r, Machine& out) {
    std::size_t index = 0;
    if (!json::read_unit_enum(r, MACHINE_NAMES, index)) return false;
    // The index in MACHINE_NAMES becomes the enumerator's value, so the names must stand in the
    // enum's order.
    out = static_cast<Machine>(index);
    return true;
}

bool read_value(json::Reader& r, Page& out) {
    std::size_t index = 0;
    if (!json::read_unit_enum(r, PAGE_NAMES, index)) return false;
    // PAGE_NAMES is tied to the values of Page in the same way.
    out = static_cast<Page>(index);
    return true;
}

bool read_steps(json::Reader& r, std::vector<Trig>& out) {
    std::vector<Trig> trigs;
    if (!read_kept(r, trigs, STEP_COUNT)) return false;
    // read_kept has already dropped everything past STEP_COUNT, so a list that is too short is the
    // case left for this call.
    fit_read_steps(trigs);
    out = std::move(trigs);
    return true;
}

bool read_value(json::Reader& r, StepsField<std::vector<Trig>> steps) { return read_steps(r, steps.trigs); }

bool read_value(json::Reader& r, PatternsField<PatternList> patterns) {
    std::vector<Pattern> list;
    std::optional<Pattern> blank_pattern;  // built at the first null
    if (!json::read_sequence(r, [&](json::Reader& rr, std::size_t i) {
            // Nulls are as valid past the limit as before it, hence the optional tag.
            if (i >= PATTERN_COUNT) return read_over(rr, Tag<std::optional<Pattern>>{});
            if (rr.take_null()) {
                if (!rr.ok()) return false;
                if (!blank_pattern) blank_pattern.emplace();
                if (list.empty()) list.reserve(PATTERN_COUNT);
                // A null still takes a place, so later patterns keep their index: in [null, {...}]
                // the object becomes pattern 1, not 0. Later nulls copy the same blank instead of
                // building another.
                list.push_back(*blank_pattern);
                return true;
            }
            Pattern p = Schema<Pattern>::blank();
            if (!read_value(rr, p)) return false;
            if (list.empty()) list.reserve(PATTERN_COUNT);
            list.push_back(std::move(p));
            return true;
        }))
        return false;
    // The list is wrapped and assigned only after the closing bracket, so a bad pattern anywhere
    // leaves the field's old patterns in place.
    patterns.patterns = PatternList(std::move(list));
    return true;
}

}  // namespace quill
