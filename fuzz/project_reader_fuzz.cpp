// libFuzzer target: arbitrary bytes into the project reader, as a project file
// would reach it (UTF-8 check, parse, normalise). Every input must give a
// project or an error text with its position; a crash or a hang is a fault.
// Built outside the main build with clang; see run_project_fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/project.hpp"
#include "util/utf8.hpp"

namespace {

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = quill::utf8_sequence_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!valid_utf8(text)) return 0;  // the file reader refuses these before parsing
    quill::Result<quill::Project> p = quill::Project::from_json(text);
    if (p) {
        p->normalize();
        // What was read and normalised writes a text that reads back and
        // writes the same text again (a tempo that is not finite is written
        // as null and so reads back absent).
        const std::string written = p->to_json_compact();
        const quill::Result<quill::Project> again = quill::Project::from_json(written);
        if (!again || again->to_json_compact() != written) std::abort();
    } else if (p.error().find(" at line ") == std::string::npos) {
        std::abort();
    }
    return 0;
}
