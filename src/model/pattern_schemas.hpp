// Schemas of the pattern-level records: Pattern, KbSetup, Quant, Euclid, Setup,
// Song and Row.
#pragma once

#include "json/record.hpp"
#include "model/pattern.hpp"
#include "model/pattern_setup.hpp"
#include "model/record_schema.hpp"
#include "params/counts.hpp"
#include "model/song.hpp"
#include "model/track_schemas.hpp"

namespace quill {

// FIELDS and visit form a pair: the position of a name in FIELDS is the number that visit takes
// for its member. A new field needs the same place in both, or a value would go under another
// field's name.
template <>
struct Schema<Pattern> {
    static constexpr std::string_view TYPE = "Pattern";
    // The last four entries carry Skip::AtDefault, and their members start out empty in a default
    // Pattern. tracks and length are the two without Defaulted.
    static constexpr json::Field FIELDS[] = {
        {"tracks"},
        {"length"},
        {"kb", json::Need::Defaulted},
        {"fx", json::Need::Defaulted},
        {"quant", json::Need::Defaulted},
        {"euc", json::Need::Defaulted},
        {"setup", json::Need::Defaulted},
        {"name", json::Need::Defaulted, json::Skip::AtDefault},
        {"kit_slot", json::Need::Defaulted, json::Skip::AtDefault},
        {"bpm", json::Need::Defaulted, json::Skip::AtDefault},
        {"swing", json::Need::Defaulted, json::Skip::AtDefault},
    };
    // The default pattern without its tracks, which every reader replaces.
    static Pattern blank() {
#pragma GCC diagnostic push
// The designated initialisers below leave every other member at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
        return Pattern{.tracks = {}};
#pragma GCC diagnostic pop
    }
    // Rec is deduced, so one visit serves a const record and one being filled. The bool that v
    // returns is passed straight on.
    template <typename Rec, typename V>
    static bool visit(Rec& p, std::size_t f, V&& v) {
        switch (f) {
            // Capped at the count that fit_tracks keeps when the project is normalised.
            case 0: return v(kept_field(p.tracks, TRACK_COUNT));
            case 1: return v(p.length);
            case 2: return v(p.kb);
            case 3: return v(kept_field(p.fx, FX_COUNT));
            case 4: return v(p.quant);
            case 5: return v(p.euc);
            case 6: return v(p.setup);
            case 7: return v(p.name);
            case 8: return v(p.kit_slot);
            case 9: return v(p.bpm);
            // Takes index 10, the last of the eleven fields, but also any larger number, so
            // callers have to stay within FIELDS.
            default: return v(p.swing);
        }
    }
};

// The three fields have neither a Need nor a Skip mark. Ranges are not handled here:
// Project::normalize lowers scale to LAST_SCALE and reduces only the working pattern's root to
// 0..11.
template <>
struct Schema<KbSetup> {
    static constexpr std::string_view TYPE = "KbSetup";
    static constexpr json::Field FIELDS[] = {{"scale"}, {"root"}, {"fold"}};
    static KbSetup blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& k, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(k.scale);
            case 1: return v(k.root);
            default: return v(k.fold);
        }
    }
};

// Both members are handed over as they stand; values above 127 are lowered later by clamp_quant.
template <>
struct Schema<Quant> {
    static constexpr std::string_view TYPE = "Quant";
    static constexpr json::Field FIELDS[] = {{"trk"}, {"ptn"}};
    static Quant blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& q, std::size_t f, V&& v) {
        return f == 0 ? v(q.trk) : v(q.ptn);
    }
};

// One generator, an element of the pattern's EuclidArray. An op of 9 is passed on as 9 here and
// becomes 3 in clamp_euclids.
template <>
struct Schema<Euclid> {
    static constexpr std::string_view TYPE = "Euclid";
    static constexpr json::Field FIELDS[] = {{"on"}, {"pl1"}, {"pl2"}, {"ro1"}, {"ro2"}, {"tro"}, {"op"}};
    static Euclid blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& e, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(e.on);
            case 1: return v(e.pl1);
            case 2: return v(e.pl2);
            case 3: return v(e.ro1);
            case 4: return v(e.ro2);
            case 5: return v(e.tro);
            // Index 6, op, the last of seven.
            default: return v(e.op);
        }
    }
};

// Each field is marked Defaulted, and blank() gives the Setup defaults to start from. Limits come
// later in clamp_setup, where a speed of 9 becomes 6 and a track length of 0 becomes 1.
template <>
struct Schema<Setup> {
    static constexpr std::string_view TYPE = "Setup";
    static constexpr json::Field FIELDS[] = {
        {"per_track", json::Need::Defaulted}, {"speed", json::Need::Defaulted},  {"tlen", json::Need::Defaulted},
        {"tspeed", json::Need::Defaulted},    {"change", json::Need::Defaulted}, {"reset", json::Need::Defaulted},
    };
    static Setup blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(s.per_track);
            case 1: return v(s.speed);
            case 2: return v(s.tlen);
            case 3: return v(s.tspeed);
            case 4: return v(s.change);
            default: return v(s.reset);
        }
    }
};

// Here too the fields are all marked Defaulted, but none has a Skip mark, unlike name and bpm in
// the Pattern schema.
template <>
struct Schema<Song> {
    static constexpr std::string_view TYPE = "Song";
    static constexpr json::Field FIELDS[] = {
        {"name", json::Need::Defaulted},
        {"rows", json::Need::Defaulted},
        {"end_loop", json::Need::Defaulted},
        {"bpm", json::Need::Defaulted},
    };
    static Song blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(s.name);
            // The cap equals the one in fit_songs, so rows beyond MAX_SONG_ROWS would be cut there
            // anyway.
            case 1: return v(kept_field(s.rows, MAX_SONG_ROWS));
            case 2: return v(s.end_loop);
            default: return v(s.bpm);
        }
    }
};

// Unlike bpm in Pattern and Song, a row's bpm is marked Nullable, not Defaulted; swing is the only
// Defaulted field. clamp_row later brings count, len and any tempo or swing into range, so a count
// of 0 becomes 1.
template <>
struct Schema<Row> {
    static constexpr std::string_view TYPE = "Row";
    static constexpr json::Field FIELDS[] = {
        {"label"}, {"pattern"}, {"count"}, {"len"}, {"bpm", json::Need::Nullable}, {"mutes"},
        {"swing", json::Need::Defaulted},
    };
    static Row blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& r, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(r.label);
            case 1: return v(r.pattern);
            case 2: return v(r.count);
            case 3: return v(r.len);
            case 4: return v(r.bpm);
            case 5: return v(r.mutes);
            // Index 6, swing; mutes comes before it at 5, so the order differs from Pattern, where
            // swing directly follows bpm.
            default: return v(r.swing);
        }
    }
};

}  // namespace quill
