// Schemas of the track-level records: Trig, Track, SampleRef and Slice.
#pragma once

#include "json/record.hpp"
#include "model/record_schema.hpp"
#include "model/sample_ref.hpp"
#include "model/track.hpp"
#include "model/trig.hpp"

namespace quill {

// Maps four record types to JSON field tables. An entry's position in FIELDS is the index f that
// visit receives, so the table and the visitor must be extended or reordered together; nothing
// else links a key to its member. visit passes the chosen member to v and returns what v returns.
// Because the record type is a template parameter, one visitor can serve both const and mutable
// records.
template <>
struct Schema<Trig> {
    static constexpr std::string_view TYPE = "Trig";
    static constexpr json::Field FIELDS[] = {
        {"on"},
        {"lock_trig", json::Need::Defaulted, json::Skip::AtDefault},
        {"locks", json::Need::Defaulted, json::Skip::AtDefault},
        {"micro", json::Need::Defaulted, json::Skip::AtDefault},
        {"preset", json::Need::Defaulted, json::Skip::AtDefault},
    };
    static Trig blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& t, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(t.on);
            case 1: return v(t.lock_trig);
            case 2: return v(t.locks);
            case 3: return v(t.micro);
            // Takes index 4 and anything above it, so a sixth field added without its own case
            // would land in preset.
            default: return v(t.preset);
        }
    }
};

template <>
struct Schema<Track> {
    static constexpr std::string_view TYPE = "Track";
    // Only slices departs from the Field defaults; the first six keys are declared by name alone.
    static constexpr json::Field FIELDS[] = {
        {"name"},  {"machine"}, {"values"}, {"level"}, {"muted"}, {"steps"},
        {"slices", json::Need::Defaulted, json::Skip::AtDefault},
    };
    static Track blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& t, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(t.name);
            case 1: return v(t.machine);
            case 2: return v(t.values);
            case 3: return v(t.level);
            case 4: return v(t.muted);
            // The steps go through steps_field instead of being passed directly, so v must accept
            // what that returns.
            case 5: return v(steps_field(t.steps));
            default: return v(t.slices);
        }
    }
};

template <>
struct Schema<SampleRef> {
    static constexpr std::string_view TYPE = "SampleRef";
    static constexpr json::Field FIELDS[] = {{"name"}, {"path"}};
    static SampleRef blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        // Index 0 is the name; any other index gives the path.
        return f == 0 ? v(s.name) : v(s.path);
    }
};

template <>
struct Schema<Slice> {
    static constexpr std::string_view TYPE = "Slice";
    static constexpr json::Field FIELDS[] = {{"start"}, {"end"}, {"loop"}};
    static Slice blank() { return {}; }
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(s.start);
            case 1: return v(s.end);
            default: return v(s.loop);
        }
    }
};

}  // namespace quill
