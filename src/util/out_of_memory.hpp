// Operations on outside input (sample files, dumps, project, preset, kit and
// settings files, the stored session, SysEx) whose sizes drive allocations: a
// failure to allocate ends only that operation, as its error, and the program
// goes on. Never on the audio thread, which does not allocate.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "util/result.hpp"

namespace quill {

inline constexpr const char* OUT_OF_MEMORY = "out of memory";
inline constexpr const char* UNKNOWN_ERROR = "unknown error";

// The text of the error being handled (call it in a catch block only): "out
// of memory" for a failed allocation, the error's own text for another
// std::exception, "unknown error" for anything else.
inline std::string caught_error_text() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        return OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return UNKNOWN_ERROR;
    }
}

// The result of `op`, or Error{prefix + "out of memory"} when it could not
// allocate. `op` returns a Result or a Status.
template <typename Op>
auto or_out_of_memory(const char* prefix, Op&& op) -> decltype(std::forward<Op>(op)()) {
    try {
        return std::forward<Op>(op)();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return Error{std::string(prefix) + OUT_OF_MEMORY};
}

// Runs `op`; true when it stopped because it could not allocate.
template <typename Op>
bool ran_out_of_memory(Op&& op) {
    try {
        std::forward<Op>(op)();
        return false;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return true;
}

}  // namespace quill
