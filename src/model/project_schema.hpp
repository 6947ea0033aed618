// Schemas of the project record and its metronome.
#pragma once

#include "json/record.hpp"
#include "model/pattern_schemas.hpp"
#include "model/preset_schemas.hpp"
#include "model/project.hpp"
#include "model/record_schema.hpp"
#include "params/counts.hpp"

namespace quill {

// FIELDS and visit are tied by position alone: entry f of FIELDS names the member that case f
// hands over, so f = 2 is "sig_n" and m.sig_n. A field added, removed or moved in one must change
// the same way in the other, or values land under the wrong key.
template <>
struct Schema<Metronome> {
    static constexpr std::string_view TYPE = "Metronome";
    static constexpr json::Field FIELDS[] = {
        {"on"},
        {"vol"},
        {"sig_n", json::Need::Defaulted},
        {"sig_d", json::Need::Defaulted},
        {"preroll", json::Need::Defaulted},
    };
    static Metronome blank() { return {}; }
    // Rec is deduced, so a const record hands out const members for writing and a mutable one
    // hands out references a reader can fill. The result is whatever the callable returns.
    template <typename Rec, typename V>
    static bool visit(Rec& m, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(m.on);
            case 1: return v(m.vol);
            case 2: return v(m.sig_n);
            case 3: return v(m.sig_d);
            // Takes f = 4 and any larger index too, so callers must stay below the size of FIELDS,
            // as write_record's loop does.
            default: return v(m.preroll);
        }
    }
};

template <>
struct Schema<Project> {
    static constexpr std::string_view TYPE = "Project";
    // List order is the order of the written keys. The last six are left out when is_default_value
    // holds, so an unprotected project has no "protected" key. Reading then falls back on blank(),
    // whose value must equal that empty value for a round trip to keep it. "name" has no such mark
    // and is written even when empty.
    static constexpr json::Field FIELDS[] = {
        {"version"},
        {"bpm"},
        {"swing"},
        {"length"},
        {"master"},
        {"tracks"},
        {"samples"},
        {"patterns", json::Need::Defaulted},
        {"current", json::Need::Defaulted},
        {"metro", json::Need::Defaulted},
        {"kb", json::Need::Defaulted},
        {"fx", json::Need::Defaulted},
        {"quant", json::Need::Defaulted},
        {"euc", json::Need::Defaulted},
        {"setup", json::Need::Defaulted},
        {"songs", json::Need::Defaulted},
        {"song", json::Need::Defaulted},
        {"pool", json::Need::Defaulted},
        {"name", json::Need::Defaulted},
        {"protected", json::Need::Defaulted, json::Skip::AtDefault},
        {"pname", json::Need::Defaulted, json::Skip::AtDefault},
        {"kit_slot", json::Need::Defaulted, json::Skip::AtDefault},
        {"ptn_tempo", json::Need::Defaulted, json::Skip::AtDefault},
        {"pbpm", json::Need::Defaulted, json::Skip::AtDefault},
        {"pswing", json::Need::Defaulted, json::Skip::AtDefault},
    };
    // Every field at its default, without the working tracks, which every
    // reader replaces.
    static Project blank() {
#pragma GCC diagnostic push
// The designated initialisers below leave every other member at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
        return Project{.tracks = {}};
#pragma GCC diagnostic pop
    }
    template <typename Rec, typename V>
    static bool visit(Rec& p, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(p.version);
            case 1: return v(p.bpm);
            case 2: return v(p.swing);
            case 3: return v(p.length);
            case 4: return v(p.master);
            // The wrapper carries the list by reference together with its limit; nothing is cut
            // here, so visiting a longer list leaves it as it is.
            case 5: return v(kept_field(p.tracks, TRACK_COUNT));
            case 6: return v(p.samples);
            case 7: return v(patterns_field(p.patterns));
            case 8: return v(p.current);
            case 9: return v(p.metro);
            case 10: return v(p.kb);
            case 11: return v(kept_field(p.fx, FX_COUNT));
            case 12: return v(p.quant);
            case 13: return v(p.euc);
            case 14: return v(p.setup);
            case 15: return v(kept_field(p.songs, SONG_COUNT));
            case 16: return v(p.song);
            case 17: return v(kept_field(p.pool, POOL_SIZE));
            case 18: return v(p.name);
            case 19: return v(p.protected_);
            case 20: return v(p.pname);
            case 21: return v(p.kit_slot);
            case 22: return v(p.ptn_tempo);
            case 23: return v(p.pbpm);
            default: return v(p.pswing);
        }
    }
};

}  // namespace quill
