#include "model/json_read.hpp"

#include "json/record.hpp"
#include "json/values.hpp"
#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project_schema.hpp"
#include "model/track_schemas.hpp"

namespace quill {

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

bool read_value(json::Reader& r, Lock& out) {
    Lock lock;
    if (!json::read_tuple(r, 2, [&](json::Reader& rr, std::size_t i) {
            return i == 0 ? rr.read_int(lock.id) : rr.read_int(lock.value);
        }))
        return false;
    out = lock;
    return true;
}

bool read_value(json::Reader& r, LockList& out) {
    LockList locks;
    if (!json::read_sequence(r, [&](json::Reader& rr, std::size_t) {
            Lock lock;
            if (!read_value(rr, lock)) return false;
            locks.push_back(lock);
            return true;
        }))
        return false;
    out = std::move(locks);
    return true;
}

bool read_value(json::Reader& r, Machine& out) {
    std::size_t index = 0;
    if (!json::read_unit_enum(r, MACHINE_NAMES, index)) return false;
    out = static_cast<Machine>(index);
    return true;
}

bool read_value(json::Reader& r, Page& out) {
    std::size_t index = 0;
    if (!json::read_unit_enum(r, PAGE_NAMES, index)) return false;
    out = static_cast<Page>(index);
    return true;
}

bool read_steps(json::Reader& r, std::vector<Trig>& out) {
    std::vector<Trig> trigs;
    if (!json::read_value(r, trigs)) return false;
    fit_read_steps(trigs);
    out = std::move(trigs);
    return true;
}

bool read_value(json::Reader& r, StepsField<std::vector<Trig>> steps) { return read_steps(r, steps.trigs); }

bool read_value(json::Reader& r, PatternsField<std::vector<Pattern>> patterns) {
    std::vector<Pattern> list;
    std::optional<Pattern> blank_pattern;  // built at the first null
    if (!json::read_sequence(r, [&](json::Reader& rr, std::size_t) {
            if (rr.take_null()) {
                if (!rr.ok()) return false;
                if (!blank_pattern) blank_pattern.emplace();
                list.push_back(*blank_pattern);
                return true;
            }
            Pattern p = Schema<Pattern>::blank();
            if (!read_value(rr, p)) return false;
            list.push_back(std::move(p));
            return true;
        }))
        return false;
    patterns.patterns = std::move(list);
    return true;
}

}  // namespace quill
