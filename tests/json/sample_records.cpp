/*
 * Reads and writes the sample records as JSON text. A record reader gives json::read_struct a
 * table of fields and a callback that takes a position in that table and fills a local record,
 * which reaches the out parameter only after the whole read has succeeded. The writers emit their
 * keys in table order. Doc's codec builds on the others, since its metro, rows and machine go
 * through the overloads for those types.
 */
#include "sample_records.hpp"

#include <string_view>

namespace quill::json_test {

using json::Field;
using json::Need;
using json::Reader;
using json::ValueWriter;

namespace {
// Indexed by the numeric value of Machine for both reading and writing, so the order must follow
// the enumerators: "Grid" is entry 3 and Machine::Grid is 3.
constexpr std::string_view MACHINE_NAMES[] = {"Oneshot", "Treska", "Repitch", "Grid",
                                              "Slice",   "Stretch", "Werp",   "Midi"};
}

bool read_value(Reader& r, Metro& out) {
    static constexpr Field FIELDS[] = {{"on"},
                                       {"vol"},
                                       {"sig_n", Need::Defaulted},
                                       {"sig_d", Need::Defaulted},
                                       {"preroll", Need::Defaulted}};
    Metro m;
    if (!json::read_struct(r, "Metronome", FIELDS, [&](Reader& rr, std::size_t f) {
            // The case numbers are positions in FIELDS, so moving an entry means renumbering here;
            // default takes the last one, preroll at 4.
            switch (f) {
                case 0: return rr.read_bool(m.on);
                case 1: return rr.read_int(m.vol);
                case 2: return rr.read_int(m.sig_n);
                case 3: return rr.read_int(m.sig_d);
                default: return rr.read_int(m.preroll);
            }
        }))
        return false;
    out = m;
    return true;
}

bool read_value(Reader& r, Row& out) {
    static constexpr Field FIELDS[] = {
        {"label"}, {"pattern"}, {"bpm", Need::Nullable}, {"swing", Need::Defaulted}};
    Row row;
    if (!json::read_struct(r, "Row", FIELDS, [&](Reader& rr, std::size_t f) {
            switch (f) {
                case 0: return read_value(rr, row.label);
                case 1: return read_value(rr, row.pattern);
                case 2: return read_value(rr, row.bpm);
                default: return read_value(rr, row.swing);
            }
        }))
        return false;
    out = row;
    return true;
}

bool read_value(Reader& r, Machine& out) {
    std::size_t index = 0;
    if (!json::read_unit_enum(r, MACHINE_NAMES, index)) return false;
    // The index is a position among the eight names, which line up with the eight enumerators, so
    // the cast yields a named value.
    out = static_cast<Machine>(index);
    return true;
}

bool read_value(Reader& r, Doc& out) {
    static constexpr Field FIELDS[] = {
        {"version"},
        {"metro", Need::Defaulted},
        {"rows", Need::Defaulted},
        {"tlen", Need::Defaulted},
        {"locks", Need::Defaulted},
        {"machine", Need::Defaulted},
        {"name", Need::Defaulted},
        {"kit_slot", Need::Defaulted},
    };
    Doc d;
    // The member initialiser leaves tlen all zero, so the fallback of 16 per entry has to be set
    // before the read; values from the text then replace it.
    d.tlen.fill(16);
    if (!json::read_struct(r, "Doc", FIELDS, [&](Reader& rr, std::size_t f) {
            switch (f) {
                case 0: return read_value(rr, d.version);
                case 1: return read_value(rr, d.metro);
                case 2: return read_value(rr, d.rows);
                case 3: return read_value(rr, d.tlen);
                case 4: return read_value(rr, d.locks);
                case 5: return read_value(rr, d.machine);
                case 6: return read_value(rr, d.name);
                default: return read_value(rr, d.kit_slot);
            }
        }))
        return false;
    out = std::move(d);
    return true;
}

void write_value(ValueWriter& w, const Metro& m) {
    w.begin_record("Metronome");
    json::write_field(w, "on", m.on);
    json::write_field(w, "vol", m.vol);
    json::write_field(w, "sig_n", m.sig_n);
    json::write_field(w, "sig_d", m.sig_d);
    json::write_field(w, "preroll", m.preroll);
    w.end_record();
}

void write_value(ValueWriter& w, const Row& row) {
    w.begin_record("Row");
    json::write_field(w, "label", row.label);
    json::write_field(w, "pattern", row.pattern);
    json::write_field(w, "bpm", row.bpm);
    // An empty swing is still written, as null, so the key is present in every row.
    json::write_field(w, "swing", row.swing);
    w.end_record();
}

void write_value(ValueWriter& w, Machine m) { w.variant(MACHINE_NAMES[static_cast<std::size_t>(m)]); }

void write_value(ValueWriter& w, const Doc& d) {
    w.begin_record("Doc");
    json::write_field(w, "version", d.version);
    json::write_field(w, "metro", d.metro);
    json::write_field(w, "rows", d.rows);
    json::write_field(w, "tlen", d.tlen);
    json::write_field(w, "locks", d.locks);
    json::write_field(w, "machine", d.machine);
    json::write_field(w, "name", d.name);
    // Tests presence, not value: a slot of 0 is written, while an empty one leaves out the key
    // altogether instead of giving null.
    if (d.kit_slot) json::write_field(w, "kit_slot", d.kit_slot);
    w.end_record();
}

}  // namespace quill::json_test
