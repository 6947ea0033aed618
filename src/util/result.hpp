// Result types for operations that can fail.
//
// Result<T> holds either the value or the text of the failure; Status is the
// same for operations that produce no value. A failure is made from Error:
//
//     Result<int> parse(...) { if (bad) return Error{"not a number"}; return 42; }
//     if (auto r = parse(...)) use(*r); else show(r.error());
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quill {

// The text of a failure, as shown to the user (callers may put a prefix before it).
// `not_answering`: what was asked (a sound server, an audio or MIDI system)
// did not answer within its limit. `unreachable`: a sound server took no
// connection (none runs, or it refused): one may be started later. Nothing
// failed for good then: a caller that wants what it asked for tries again.
// `no_device`: a sound server answered, but has no device of the kind asked
// (a PulseAudio server without an output device): one may come later. Only
// the layer that gave up on the answer, found no server or heard the server
// say so sets them; the words are never looked at to tell.
struct Error {
    std::string text;
    bool not_answering = false;
    bool unreachable = false;
    bool no_device = false;

    // The server was silent or absent: the same asking may succeed later.
    bool transient() const noexcept { return not_answering || unreachable; }
};

// A failure of a system that did not answer in time, in `text`'s words.
inline Error not_answering_error(std::string text) { return Error{std::move(text), true}; }
// A failure of a sound server that took no connection, in `text`'s words.
inline Error unreachable_error(std::string text) { return Error{std::move(text), false, true}; }
// A failure of a sound server that answered without a device of the kind
// asked, in `text`'s words.
inline Error no_device_error(std::string text) { return Error{std::move(text), false, false, true}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Accessing the value of a failure (or the error of a success) is a programmer
    // error and throws std::bad_variant_access.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(v_).text; }
    // The whole failure, to pass on as it is.
    const Error& failure() const { return std::get<1>(v_); }
    // A failure because what was asked did not answer in time.
    bool not_answering() const noexcept { return !ok() && std::get<1>(v_).not_answering; }
    // A failure that may not last (Error::transient).
    bool transient() const noexcept { return !ok() && std::get<1>(v_).transient(); }

private:
    std::variant<T, Error> v_;
};

// Success, or the text of a failure.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return ok(); }
    const std::string& error() const noexcept { return error_.text; }
    const Error& failure() const noexcept { return error_; }
    bool not_answering() const noexcept { return failed_ && error_.not_answering; }
    bool transient() const noexcept { return failed_ && error_.transient(); }

private:
    Error error_;
    bool failed_ = false;
};

}  // namespace quill
