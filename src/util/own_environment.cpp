/*
 * Remembers which variables this process added to its own environment, so that the list built for
 * child programs leaves out just those; a variable that already had a value is not recorded and
 * still reaches them.
 */
#include "util/own_environment.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

extern char** environ;

namespace quill {

namespace {

std::mutex own_mutex;
std::vector<std::string>& own_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_for_this_process(const char* name, const char* value) {
    if (std::getenv(name)) return;
    if (::setenv(name, value, 0) != 0) return;
    std::lock_guard lock(own_mutex);
    own_names().emplace_back(name);
}

std::vector<char*> environment_for_children() {
    std::lock_guard lock(own_mutex);
    std::vector<char*> out;
    for (char** e = environ; e && *e; ++e) {
        bool own = false;
        // The '=' has to follow the name directly: with FOO recorded, "FOO=1" is dropped and
        // "FOOBAR=1" stays.
        for (const std::string& name : own_names())
            own = own || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
        if (!own) out.push_back(*e);
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace quill
