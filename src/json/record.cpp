/*
 * Turns JSON values into records, arrays and enums on top of Reader, leaving the contents to
 * callbacks that receive an index. A record or enum is dispatched on its next token, since each
 * has two accepted spellings: object or array for a record, string or one-key object for an enum.
 * The callbacks must read exactly the value that stands at the reader, because the loops here
 * handle only brackets, keys and separators. Failures stay in the Reader, so a false return just
 * travels up.
 */
#include "json/record.hpp"

#include <bitset>
#include <cassert>
#include <string>

namespace quill::json {
namespace {

std::string struct_expected(std::string_view type) { return "struct " + std::string(type); }

std::string struct_array_expected(std::string_view type, std::size_t count) {
    return "struct " + std::string(type) + " with " + std::to_string(count) + " elements";
}

// One name gives `a`, two give `a` or `b`, and three give one of `a`, `b`, `c`, each name in
// backticks.
std::string one_of(std::span<const std::string_view> names) {
    std::string s;
    const auto tick = [&](std::string_view n) {
        s += '`';
        s += n;
        s += '`';
    };
    if (names.size() == 1) {
        tick(names[0]);
    } else if (names.size() == 2) {
        tick(names[0]);
        s += " or ";
        tick(names[1]);
    } else {
        s = "one of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) s += ", ";
            tick(names[i]);
        }
    }
    return s;
}

// Returns names.size() when nothing matches, which callers test as "unknown".
std::size_t find_name(std::span<const std::string_view> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

// Fields may come in any order. Unknown keys are read over, even when repeated; only a known key
// can be a duplicate.
bool read_struct_object(Reader& r, std::span<const Field> fields,
                        FunctionRef<bool(Reader&, std::size_t)> read_field) {
    std::bitset<MAX_FIELDS> seen;
    std::string_view key;
    bool first = true;
    while (r.next_key(first, key)) {
        // The key is matched before anything else is read, because on a streamed text the view
        // lasts only until the next read.
        std::size_t index = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == key) {
                index = i;
                break;
            }
        }
        if (index < fields.size() && seen[index]) return r.fail_duplicate_field(key);
        if (!r.read_colon()) return false;
        if (index == fields.size()) {
            if (!r.skip_value()) return false;
            continue;
        }
        seen[index] = true;
        if (!read_field(r, index)) return false;
    }
    if (!r.end_object()) return false;
    // Checked once the object is closed, in the order of the field list, so the first absent
    // required field is the one reported.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!seen[i] && fields[i].need == Need::Required) return r.fail_missing_field(fields[i].name);
    return true;
}

// Elements are matched to fields by position. With three fields and the text [1], the second field
// fails with "invalid length 1" unless it is Defaulted; being merely not Required, which is enough
// in the object form, does not do here.
bool read_struct_array(Reader& r, std::string_view type, std::span<const Field> fields,
                       FunctionRef<bool(Reader&, std::size_t)> read_field) {
    bool first = true;
    bool ended = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!ended) {
            ended = !r.next_element(first);
            if (!r.ok()) return false;
        }
        if (ended) {
            if (fields[i].need != Need::Defaulted)
                return r.fail_invalid_length(i, struct_array_expected(type, fields.size()));
            // The loop goes on after the end, since a later field may still be one that cannot be
            // left out.
            continue;
        }
        if (!read_field(r, i)) return false;
    }
    // Also rejects elements beyond the last field.
    return r.end_array();
}

// `expected` names the array in messages ("{expected} {count}"): made only
// for a failure.
bool read_array_exact(Reader& r, std::size_t count, std::string_view expected,
                      FunctionRef<bool(Reader&, std::size_t)> read_element) {
    const auto expected_text = [&] { return std::string(expected) + std::to_string(count); };
    if (r.peek_token() != '[') return r.begin_array(expected_text());
    if (!r.begin_array({})) return false;
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        // False means either an early ']' or a failure; ok() tells them apart, and i is the number
        // of elements already read.
        if (!r.next_element(first)) return r.ok() && r.fail_invalid_length(i, expected_text());
        if (!read_element(r, i)) return false;
    }
    return r.end_array();
}

}  // namespace

bool read_struct(Reader& r, std::string_view type, std::span<const Field> fields,
                 FunctionRef<bool(Reader&, std::size_t)> read_field) {
    // The set of seen fields has MAX_FIELDS bits and is indexed by field number.
    assert(fields.size() <= MAX_FIELDS && "read_struct handles at most 64 fields");
    switch (r.peek_token()) {
        case '{':
            return r.begin_object({}) && read_struct_object(r, fields, read_field);
        case '[':
            return r.begin_array({}) && read_struct_array(r, type, fields, read_field);
        default:
            // Fails with "EOF while parsing a value" or "invalid type".
            return r.begin_object(struct_expected(type));
    }
}

bool read_sequence(Reader& r, FunctionRef<bool(Reader&, std::size_t)> read_element) {
    if (!r.begin_array("a sequence")) return false;
    bool first = true;
    std::size_t i = 0;
    while (r.next_element(first))
        if (!read_element(r, i++)) return false;
    return r.ok() && r.end_array();
}

bool read_fixed_array(Reader& r, std::size_t count,
                      FunctionRef<bool(Reader&, std::size_t)> read_element) {
    return read_array_exact(r, count, "an array of length ", read_element);
}

bool read_tuple(Reader& r, std::size_t count, FunctionRef<bool(Reader&, std::size_t)> read_element) {
    return read_array_exact(r, count, "a tuple of size ", read_element);
}

bool fail_unknown_variant(Reader& r, std::string_view name, std::span<const std::string_view> names) {
    return r.fail("unknown variant `" + std::string(name) + "`, expected " + one_of(names));
}

// Accepts "Name" or {"Name": payload}. The last argument of read_variant says whether a payload
// follows, which the callback must then consume.
bool read_enum(Reader& r, std::span<const std::string_view> names,
               FunctionRef<bool(Reader&, std::size_t, bool)> read_variant) {
    std::string_view name;
    const int c = r.peek_token();
    if (c == '"') {
        if (!r.read_string(name)) return false;
        const std::size_t index = find_name(names, name);
        if (index == names.size()) return fail_unknown_variant(r, name, names);
        return read_variant(r, index, false);
    }
    if (c != '{') {
        if (c < 0) return r.read_unit();  // "EOF while parsing a value"
        return r.fail_next("expected value");
    }
    if (!r.begin_object({})) return false;
    const int k = r.peek_token();
    if (k == '}') return r.fail_next("expected value");
    if (k >= 0 && k != '"') {
        bool first = true;
        // Called only for its failure: the token is no quote, so no key can be read.
        return r.next_key(first, name);  // "key must be a string"
    }
    // Also reached at the end of the text, where this read fails.
    if (!r.read_string(name)) return false;
    const std::size_t index = find_name(names, name);
    if (index == names.size()) return fail_unknown_variant(r, name, names);
    if (!r.read_colon() || !read_variant(r, index, true)) return false;
    const int e = r.peek_token();
    if (e == '}') return r.end_object();
    if (e < 0) return r.end_object();  // "EOF while parsing an object"
    // A second key is refused too: after the payload only '}' may follow.
    return r.fail("expected value");
}

// Both "Name" and {"Name": null} are accepted. index is set before the payload is checked, so it
// may have changed even when the result is false.
bool read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& index) {
    return read_enum(r, names, [&](Reader& rr, std::size_t i, bool payload) {
        index = i;
        return !payload || rr.read_unit();
    });
}

}  // namespace quill::json
