// Schemas of the library records: Preset, Kit and KitTrack.
#pragma once

#include "json/record.hpp"
#include "model/preset.hpp"
#include "model/record_schema.hpp"
#include "model/track_schemas.hpp"

namespace quill {

// Presets and kits read without "version" are version-1 records.
inline constexpr std::uint32_t UNVERSIONED_RECORD = 1;

template <>
struct Schema<Preset> {
    static constexpr std::string_view TYPE = "Preset";
    // The position in this list is the index `f` that visit switches on: "tags" is entry 5 and
    // case 5. Inserting or moving an entry means renumbering the cases.
    static constexpr json::Field FIELDS[] = {
        {"name"},
        {"version", json::Need::Defaulted},
        {"machine"},
        {"values"},
        {"sample", json::Need::Defaulted},
        {"tags", json::Need::Defaulted, json::Skip::AtDefault},
        {"slices", json::Need::Defaulted, json::Skip::AtDefault},
        {"protected", json::Need::Defaulted, json::Skip::AtDefault},
    };
    static Preset blank() {
        Preset p;
        // A default Preset carries MODEL_VERSION, 3, so without this line an old record lacking
        // "version" would pass as current and upgraded() would not renumber its LFO destinations
        // from version 1.
        p.version = UNVERSIONED_RECORD;
        return p;
    }
    // Rec is left open so that one switch can serve both const and mutable records; the visitor's
    // bool is passed back unchanged.
    template <typename Rec, typename V>
    static bool visit(Rec& p, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(p.name);
            case 1: return v(p.version);
            case 2: return v(p.machine);
            case 3: return v(p.values);
            case 4: return v(p.sample);
            case 5: return v(p.tags);
            case 6: return v(p.slices);
            // Takes index 7, but also anything higher: a ninth field without its own case would
            // silently be visited as `protected_`.
            default: return v(p.protected_);
        }
    }
};

template <>
struct Schema<KitTrack> {
    static constexpr std::string_view TYPE = "KitTrack";
    // There is no "version" here: the values follow the numbering of the enclosing Kit, whose
    // version apply_kit hands to upgrade_param_values.
    static constexpr json::Field FIELDS[] = {
        {"name"},
        {"machine"},
        {"values"},
        {"level"},
        {"sample", json::Need::Nullable},
        {"slices", json::Need::Defaulted, json::Skip::AtDefault},
    };
    // With no version to lower, the plain defaults serve, among them level 100.
    static KitTrack blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& t, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(t.name);
            case 1: return v(t.machine);
            case 2: return v(t.values);
            case 3: return v(t.level);
            case 4: return v(t.sample);
            default: return v(t.slices);
        }
    }
};

template <>
struct Schema<Kit> {
    static constexpr std::string_view TYPE = "Kit";
    static constexpr json::Field FIELDS[] = {
        {"name"},
        {"version", json::Need::Defaulted},
        {"tracks"},
        {"fx"},
        {"protected", json::Need::Defaulted, json::Skip::AtDefault},
    };
    static Kit blank() {
        Kit k;
        // As for Preset, the version starts at 1 instead of 3. It counts for all tracks of the
        // kit, since track_presets copies it into every preset it makes.
        k.version = UNVERSIONED_RECORD;
        return k;
    }
    template <typename Rec, typename V>
    static bool visit(Rec& k, std::size_t f, V&& v) {
        // The cases follow FIELDS above, from "name" at 0 to "protected" at 4.
        switch (f) {
            case 0: return v(k.name);
            case 1: return v(k.version);
            case 2: return v(k.tracks);
            case 3: return v(k.fx);
            default: return v(k.protected_);
        }
    }
};

}  // namespace quill
