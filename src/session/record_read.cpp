/*
 * Reads stored values from notation text into the model's types. Plain records go through
 * read_record and their schemas; the readers written out here cover pairs, enumerations and the
 * two lists with a fixed capacity. They call each other by overload, so a pattern list reads
 * patterns, which lead through their schemas to the values inside. Results are built in locals and
 * moved out at the end, which leaves the target untouched when a read fails.
 */
#include "session/record_read.hpp"

#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project_schema.hpp"
#include "model/track_schemas.hpp"

namespace quill::session {

bool read_value(Reader& r, Trig& out) { return read_record(r, out); }
bool read_value(Reader& r, Track& out) { return read_record(r, out); }
bool read_value(Reader& r, SampleRef& out) { return read_record(r, out); }
bool read_value(Reader& r, Slice& out) { return read_record(r, out); }
bool read_value(Reader& r, Pattern& out) { return read_record(r, out); }
bool read_value(Reader& r, KbSetup& out) { return read_record(r, out); }
bool read_value(Reader& r, Quant& out) { return read_record(r, out); }
bool read_value(Reader& r, Euclid& out) { return read_record(r, out); }
bool read_value(Reader& r, Setup& out) { return read_record(r, out); }
bool read_value(Reader& r, Song& out) { return read_record(r, out); }
bool read_value(Reader& r, Row& out) { return read_record(r, out); }
bool read_value(Reader& r, Metronome& out) { return read_record(r, out); }
bool read_value(Reader& r, Project& out) { return read_record(r, out); }
bool read_value(Reader& r, Preset& out) { return read_record(r, out); }

bool read_value(Reader& r, Lock& out) {
    // The callback is given the position in the pair: (12,-5) sets id to 12 and value to -5.
    Lock lock;
    if (!r.read_tuple(2, "a tuple of size 2", [&](Reader& rr, std::size_t i) {
            return i == 0 ? rr.read_int(lock.id) : rr.read_int(lock.value);
        }))
        return false;
    out = lock;
    return true;
}

bool read_value(Reader& r, LockList& out) {
    LockList locks;
    if (!r.read_list([&](Reader& rr) {
            Lock lock;
            if (!read_value(rr, lock)) return false;
            locks.push_back(lock);
            return true;
        }))
        return false;
    out = std::move(locks);
    return true;
}

bool read_value(Reader& r, Machine& out) {
    std::size_t index = 0;
    if (!r.read_variant("Machine", MACHINE_NAMES, index)) return false;
    // The position of the name in MACHINE_NAMES becomes the enumerator's value, so table and
    // enumeration must keep the same order.
    out = static_cast<Machine>(index);
    return true;
}

bool read_value(Reader& r, Page& out) {
    std::size_t index = 0;
    if (!r.read_variant("Page", PAGE_NAMES, index)) return false;
    // PAGE_NAMES must follow the order of Page in the same way.
    out = static_cast<Page>(index);
    return true;
}

bool read_value(Reader& r, StepsField<std::vector<Trig>> steps) {
    std::vector<Trig> trigs;
    trigs.reserve(STEP_COUNT);
    if (!r.read_list([&](Reader& rr) {
            Trig trig;
            if (!read_value(rr, trig)) return false;
            // A trig past the limit has still been read in full, so an error inside it fails the
            // whole list.
            if (trigs.size() < STEP_COUNT) trigs.push_back(std::move(trig));
            return true;
        }))
        return false;
    fit_read_steps(trigs);
    steps.trigs = std::move(trigs);
    return true;
}

bool read_value(Reader& r, PatternsField<PatternList> patterns) {
    std::vector<Pattern> list;
    std::optional<Pattern> blank_pattern;  // made at the first None
    if (!r.read_list([&](Reader& rr) {
            bool present = false;
            // Taken before the element is read, as the callback below may itself lengthen the
            // list.
            const bool keep = list.size() < PATTERN_COUNT;
            const bool read = rr.read_option(present, [&](Reader& in) {
                // A successful read replaces p whole, so nothing of this starting value reaches
                // the list.
                Pattern p = Schema<Pattern>::blank();
                if (!read_value(in, p)) return false;
                if (keep) list.push_back(std::move(p));
                return true;
            });
            if (!read) return false;
            // None takes up a place, so later patterns keep their index: in
            // [Some(a),None,Some(b)], b stays at index 2.
            if (!present && keep) {
                if (!blank_pattern) blank_pattern.emplace();
                list.push_back(*blank_pattern);
            }
            return true;
        }))
        return false;
    patterns.patterns = PatternList(std::move(list));
    return true;
}

}  // namespace quill::session
