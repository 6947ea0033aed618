// Schema of the session record, beside those of the model's records.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "json/record.hpp"
#include "model/project_schema.hpp"
#include "model/record_schema.hpp"
#include "session/session.hpp"

namespace quill {

template <>
struct Schema<Session> {
    static constexpr std::string_view TYPE = "Session";
    static constexpr json::Field FIELDS[] = {
        {"project"},
        {"path", json::Need::Defaulted},
        {"track"},
        {"page"},
    };
    // Without the project's working tracks, which every reader replaces.
    static Session blank() {
#pragma GCC diagnostic push
// The designated initialisers below leave every other member at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
        return Session{.project = Schema<Project>::blank()};
#pragma GCC diagnostic pop
    }
    template <typename Rec, typename V>
    static bool visit(Rec& s, std::size_t f, V&& v) {
        switch (f) {
            case 0: return v(s.project);
            case 1: return v(session::PathField<std::remove_reference_t<decltype((s.path))>>{s.path});
            case 2: return v(s.track);
            default: return v(s.page);
        }
    }
};

}  // namespace quill
