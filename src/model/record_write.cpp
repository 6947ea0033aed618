/*
 * Turns stored records into calls on a value writer, which decides the notation. Plain records go
 * through write_record, which walks the schema's fields and calls write_value again for each
 * value, so a project descends into its tracks, their steps and their locks by overload lookup.
 * Locks, enumerations, steps and stored patterns have shapes a schema cannot express and are
 * written by hand. The template bodies exist only here, so the instantiations at the end are what
 * other sources link against.
 */
#include "model/record_write.hpp"

#include "json/values.hpp"
#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project_schema.hpp"
#include "model/track_schemas.hpp"

namespace quill {

// Ignores `keep`, so a list longer than its limit is still written in full; the cut belongs to
// reading. Project's writers below instantiate this template themselves, which is why the macro
// does not list it.
template <json::AValueWriter W, typename T>
void write_value(W& w, KeptField<const std::vector<T>> field) {
    using json::write_value;
    write_value(w, field.list);
}

// This overload and its one-line siblings give write_record a write_value to find by argument type
// when a record sits inside another record or a list.
template <json::AValueWriter W>
void write_value(W& w, const Trig& trig) { write_record(w, trig); }
template <json::AValueWriter W>
void write_value(W& w, const Track& track) { write_record(w, track); }
template <json::AValueWriter W>
void write_value(W& w, const SampleRef& ref) { write_record(w, ref); }
template <json::AValueWriter W>
void write_value(W& w, const Slice& slice) { write_record(w, slice); }
template <json::AValueWriter W>
void write_value(W& w, const Pattern& pattern) { write_record(w, pattern); }
template <json::AValueWriter W>
void write_value(W& w, const KbSetup& kb) { write_record(w, kb); }
template <json::AValueWriter W>
void write_value(W& w, const Quant& quant) { write_record(w, quant); }
template <json::AValueWriter W>
void write_value(W& w, const Euclid& euclid) { write_record(w, euclid); }
template <json::AValueWriter W>
void write_value(W& w, const Setup& setup) { write_record(w, setup); }
template <json::AValueWriter W>
void write_value(W& w, const Song& song) { write_record(w, song); }
template <json::AValueWriter W>
void write_value(W& w, const Row& row) { write_record(w, row); }
template <json::AValueWriter W>
void write_value(W& w, const Metronome& metro) { write_record(w, metro); }
template <json::AValueWriter W>
void write_value(W& w, const Project& project) { write_record(w, project); }
template <json::AValueWriter W>
void write_value(W& w, const Preset& preset) { write_record(w, preset); }
template <json::AValueWriter W>
void write_value(W& w, const Kit& kit) { write_record(w, kit); }
template <json::AValueWriter W>
void write_value(W& w, const KitTrack& track) { write_record(w, track); }

template <json::AValueWriter W>
void write_value(W& w, const Lock& lock) {
    // The pair has no field names, so the order, id before value, is all that tells a reader which
    // is which.
    w.begin_tuple();
    json::write_value(w, lock.id);
    json::write_value(w, lock.value);
    w.end_tuple();
}

template <json::AValueWriter W>
void write_value(W& w, const LockList& locks) {
    w.begin_list();
    for (const Lock& lock : locks) write_value(w, lock);
    w.end_list();
}

template <json::AValueWriter W>
void write_value(W& w, Machine machine) { w.variant(machine_name(machine)); }

template <json::AValueWriter W>
void write_value(W& w, Page page) {
    // The remainder keeps the index inside the table even for a Page value past the last name;
    // with four names, 5 would give the name at 1.
    w.variant(PAGE_NAMES[static_cast<std::size_t>(page) % PAGE_NAMES.size()]);
}

template <json::AValueWriter W>
void write_steps(const std::vector<Trig>& trigs, W& w) {
    // Empty trigs before the last set one stay, since an element's position is its step number:
    // with only trigs 0 and 4 set, five elements are written.
    const std::size_t n = written_step_count(trigs);
    w.begin_list();
    for (std::size_t i = 0; i < n; ++i) write_value(w, trigs[i]);
    w.end_list();
}

template <json::AValueWriter W>
void write_value(W& w, StepsField<const std::vector<Trig>> steps) { write_steps(steps.trigs, w); }

template <json::AValueWriter W>
void write_patterns(const PatternList& patterns, W& w) {
    // Built once and compared with every stored pattern, so what counts as default follows
    // Pattern's own member defaults.
    const Pattern blank_pattern;
    w.begin_list();
    for (const Pattern& p : patterns) {
        // An absent value holds the pattern's place, so later patterns keep their index. Default,
        // edited, default becomes none, some, none; trailing defaults are not trimmed as empty
        // steps are. read_patterns turns each absent value back into a default pattern.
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

template <json::AValueWriter W>
void write_value(W& w, PatternsField<const PatternList> patterns) {
    write_patterns(patterns.patterns, w);
}

// Built for the interface and for the JSON writer.
#define QUILL_RECORD_WRITERS(W)                                                        \
    template void write_value(W&, const Trig&);                                        \
    template void write_value(W&, const Track&);                                       \
    template void write_value(W&, const SampleRef&);                                   \
    template void write_value(W&, const Slice&);                                       \
    template void write_value(W&, const Pattern&);                                     \
    template void write_value(W&, const KbSetup&);                                     \
    template void write_value(W&, const Quant&);                                       \
    template void write_value(W&, const Euclid&);                                      \
    template void write_value(W&, const Setup&);                                       \
    template void write_value(W&, const Song&);                                        \
    template void write_value(W&, const Row&);                                         \
    template void write_value(W&, const Metronome&);                                   \
    template void write_value(W&, const Project&);                                     \
    template void write_value(W&, const Preset&);                                      \
    template void write_value(W&, const Kit&);                                         \
    template void write_value(W&, const KitTrack&);                                    \
    template void write_value(W&, const Lock&);                                        \
    template void write_value(W&, const LockList&);                                    \
    template void write_value(W&, Machine);                                            \
    template void write_value(W&, Page);                                               \
    template void write_steps(const std::vector<Trig>&, W&);                           \
    template void write_value(W&, StepsField<const std::vector<Trig>>);                \
    template void write_patterns(const PatternList&, W&);                              \
    template void write_value(W&, PatternsField<const PatternList>);
// A new overload must be added to the macro, and a further writer type needs a line of its own
// here; otherwise sources that call it through the header compile but do not link.
QUILL_RECORD_WRITERS(json::ValueWriter)
QUILL_RECORD_WRITERS(json::Writer)
#undef QUILL_RECORD_WRITERS

}  // namespace quill
