/*
 * Maps "factory:" references to files in two steps: resolve_factory_name turns the text into a
 * library path, and factory_sample_path checks that path part by part and joins it to factory_dir.
 * The folder is worked out from recorded_dir on each call, and nothing is kept between calls.
 */
#include "factory/refs/factory_refs.hpp"

#include <algorithm>
#include <system_error>

#include "factory/factory_sounds.hpp"
#include "model/demo.hpp"
#include "model/folders.hpp"
#include "model/project.hpp"
#include "model/sample_ref.hpp"

namespace quill {

namespace fs = std::filesystem;

// kit_path subtracts 1 without a range check, so row 0 would wrap round to a huge index. These
// assertions stop such a row at compile time.
static_assert(FACTORY_DEFAULT_ROW >= 1 && FACTORY_DEFAULT_ROW <= DEMO_KIT.size());
static_assert(std::all_of(FACTORY_ALIASES.begin(), FACTORY_ALIASES.end(),
                          [](const FactoryAlias& a) { return a.row >= 1 && a.row <= DEMO_KIT.size(); }));

namespace {

std::string kit_path(std::size_t row) { return std::string(DEMO_KIT[row - 1].path); }

bool is_factory_sound_name(std::string_view name) {
    return std::any_of(FACTORY_SOUNDS.begin(), FACTORY_SOUNDS.end(),
                       [&](const FactorySound& s) { return name == s.name; });
}

}  // namespace

std::optional<std::string> resolve_factory_name(std::string_view reference) {
    if (!reference.starts_with(FACTORY_PREFIX)) return std::nullopt;
    const std::string_view rest = reference.substr(FACTORY_PREFIX.size());
    if (rest.find('/') != std::string_view::npos) return std::string(rest);
    // The aliases come before the general list because a name found in both would otherwise get
    // the default row. "factory:SNARE" has row 2 and gives DEMO_KIT[1].path.
    for (const FactoryAlias& alias : FACTORY_ALIASES)
        if (rest == alias.name) return kit_path(alias.row);
    if (is_factory_sound_name(rest)) return kit_path(FACTORY_DEFAULT_ROW);
    // An unknown name stays as a one-part path: "factory:foo" gives "foo", which
    // factory_sample_path turns into foo.wav directly in the folder.
    return std::string(rest);
}

fs::path factory_dir() {
    const fs::path root = recorded_dir().parent_path();
    return root.empty() ? fs::path(FACTORY_FOLDER) : root / FACTORY_FOLDER;
}

std::optional<fs::path> factory_sample_path(std::string_view reference) {
    const std::optional<std::string> rel = resolve_factory_name(reference);
    if (!rel) return std::nullopt;
    fs::path path = factory_dir();
    std::string_view rest = *rel;
    // Each turn takes one part: "drums/kicks/round-kick" adds drums, then kicks, then
    // round-kick.wav. A part holds no slash, so appending it cannot replace the path with an
    // absolute one. A bare "factory:" fails on its empty first part.
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (slash == std::string_view::npos) {
            path /= std::string(part) + ".wav";
            return path;
        }
        path /= part;
        rest.remove_prefix(slash + 1);
    }
}

fs::path samples_page_path() {
    const fs::path parent = factory_dir().parent_path();
    return parent.empty() ? fs::path() : parent / LIBRARY_PAGE_FILE;
}

bool factory_library_present() {
    const auto path = factory_sample_path(std::string(FACTORY_PREFIX) + kit_path(1));
    if (!path) return false;
    std::error_code ec;
    return fs::exists(*path, ec) && !ec;
}

bool uses_named_factory_samples(const Project& project) {
    return std::any_of(project.samples.begin(), project.samples.end(), [](const std::optional<SampleRef>& slot) {
        return slot && slot->is_factory() &&
               slot->path.find('/', FACTORY_PREFIX.size()) == std::string::npos;
    });
}

}  // namespace quill
