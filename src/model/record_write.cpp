#include "model/record_write.hpp"

#include "json/values.hpp"
#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project_schema.hpp"
#include "model/track_schemas.hpp"

namespace quill {

template <typename T>
void write_value(json::ValueWriter& w, KeptField<const std::vector<T>> field) {
    using json::write_value;
    write_value(w, field.list);
}

void write_value(json::ValueWriter& w, const Trig& trig) { write_record(w, trig); }
void write_value(json::ValueWriter& w, const Track& track) { write_record(w, track); }
void write_value(json::ValueWriter& w, const SampleRef& ref) { write_record(w, ref); }
void write_value(json::ValueWriter& w, const Slice& slice) { write_record(w, slice); }
void write_value(json::ValueWriter& w, const Pattern& pattern) { write_record(w, pattern); }
void write_value(json::ValueWriter& w, const KbSetup& kb) { write_record(w, kb); }
void write_value(json::ValueWriter& w, const Quant& quant) { write_record(w, quant); }
void write_value(json::ValueWriter& w, const Euclid& euclid) { write_record(w, euclid); }
void write_value(json::ValueWriter& w, const Setup& setup) { write_record(w, setup); }
void write_value(json::ValueWriter& w, const Song& song) { write_record(w, song); }
void write_value(json::ValueWriter& w, const Row& row) { write_record(w, row); }
void write_value(json::ValueWriter& w, const Metronome& metro) { write_record(w, metro); }
void write_value(json::ValueWriter& w, const Project& project) { write_record(w, project); }
void write_value(json::ValueWriter& w, const Preset& preset) { write_record(w, preset); }
void write_value(json::ValueWriter& w, const Kit& kit) { write_record(w, kit); }
void write_value(json::ValueWriter& w, const KitTrack& track) { write_record(w, track); }

void write_value(json::ValueWriter& w, const Lock& lock) {
    w.begin_tuple();
    w.integer(lock.id);
    w.integer(lock.value);
    w.end_tuple();
}

void write_value(json::ValueWriter& w, const LockList& locks) {
    w.begin_list();
    for (const Lock& lock : locks) write_value(w, lock);
    w.end_list();
}

void write_value(json::ValueWriter& w, Machine machine) { w.variant(machine_name(machine)); }

void write_value(json::ValueWriter& w, Page page) {
    w.variant(PAGE_NAMES[static_cast<std::size_t>(page) % PAGE_NAMES.size()]);
}

void write_steps(const std::vector<Trig>& trigs, json::ValueWriter& w) {
    const std::size_t n = written_step_count(trigs);
    w.begin_list();
    for (std::size_t i = 0; i < n; ++i) write_value(w, trigs[i]);
    w.end_list();
}

void write_value(json::ValueWriter& w, StepsField<const std::vector<Trig>> steps) { write_steps(steps.trigs, w); }

void write_patterns(const std::vector<Pattern>& patterns, json::ValueWriter& w) {
    const Pattern blank_pattern;
    w.begin_list();
    for (const Pattern& p : patterns) {
        if (p == blank_pattern) {
            w.none();
            continue;
        }
        w.begin_some();
        write_value(w, p);
        w.end_some();
    }
    w.end_list();
}

void write_value(json::ValueWriter& w, PatternsField<const std::vector<Pattern>> patterns) {
    write_patterns(patterns.patterns, w);
}

}  // namespace quill
