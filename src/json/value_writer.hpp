// The operations a record writer needs, independent of the text notation.
//
// The record codecs write through this interface, so that one codec serves
// every notation that implements it (the JSON writer's pretty and compact
// forms, see writer.hpp). Skip rules stay in the codecs: a field that is left
// out at its default is simply not written.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace quill::json {

class ValueWriter {
public:
    virtual ~ValueWriter() = default;

    // A record (named `type`): field(name) before each value, in field order.
    virtual void begin_record(std::string_view type) = 0;
    virtual void field(std::string_view name) = 0;
    virtual void end_record() = 0;

    // A list of any length.
    virtual void begin_list() = 0;
    virtual void end_list() = 0;

    // A fixed array or a pair.
    virtual void begin_tuple() = 0;
    virtual void end_tuple() = 0;

    // An optional value: none(), or begin_some(), the value, end_some().
    virtual void none() = 0;
    virtual void begin_some() = 0;
    virtual void end_some() = 0;

    // An enumeration value without payload, by its variant name.
    virtual void variant(std::string_view name) = 0;

    virtual void boolean(bool value) = 0;
    virtual void signed_integer(std::int64_t value) = 0;
    virtual void unsigned_integer(std::uint64_t value) = 0;
    virtual void f32(float value) = 0;
    virtual void string(std::string_view text) = 0;

    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void integer(T value) {
        if constexpr (std::is_signed_v<T>)
            signed_integer(value);
        else
            unsigned_integer(value);
    }

protected:
    ValueWriter() = default;
    ValueWriter(const ValueWriter&) = default;
    ValueWriter& operator=(const ValueWriter&) = default;
};

// The interface itself or a writer that implements it (json::Writer): the
// record writers are built for both.
template <typename W>
concept AValueWriter = std::derived_from<W, ValueWriter>;

}  // namespace quill::json
