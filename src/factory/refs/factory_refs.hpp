// "factory:" sample references: the sound names that stand for library paths,
// the file a reference names inside the installed FACTORY folder, and the +Rivur
// locations of the library and of its web page.
//
// A reference is "factory:" followed either by a library path (parts separated by
// "/", no ".wav" ending, e.g. "drums/kicks/round-kick") or by a sound name without
// "/" ("KICK", "P01 VA VCF"). Nothing here reports an error: a reference that does
// not resolve gives none.
// Thread: any (reads the environment and the file system; never the audio thread)
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

struct Project;

struct FactoryAlias {
    std::string_view name;  // exact, case-sensitive sound name
    std::size_t row;        // 1-based row of DEMO_KIT whose path the name stands for
};

// Sound names that stand for a demo-kit sample other than the LEAD. Every other
// name of FACTORY_SOUNDS stands for the LEAD sample (row 10).
inline constexpr std::array<FactoryAlias, 21> FACTORY_ALIASES{{
    {"KICK", 1},         {"CAJON", 1},        {"P22 BD", 1},
    {"SNARE", 2},        {"P23 SD", 2},
    {"TOM", 3},
    {"RIM", 5},
    {"CL HAT", 6},       {"P24 HH", 6},
    {"OP HAT", 7},
    {"BASS", 9},
    {"STR MCH", 11},     {"CHORD MAJ", 11},   {"CHORD MIN", 11},
    {"CHORD M7", 11},    {"EP CHORD MAJ", 11}, {"EP CHORD MIN", 11},
    {"STRING", 12},
    {"WTABLE", 13},
    {"SPEECH", 15},
    {"NOISE", 16},
}};

// The demo-kit row a sound name without an alias stands for.
inline constexpr std::size_t FACTORY_DEFAULT_ROW = 10;

// The library path a reference names: the text after "factory:" when it holds a
// "/", the demo-kit path of a sound name (FACTORY_ALIASES, then FACTORY_SOUNDS),
// otherwise the text after the prefix as it is. None without the prefix.
std::optional<std::string> resolve_factory_name(std::string_view reference);

// The installed factory library: the folder "FACTORY" in the +Rivur root (the
// parent of recorded_dir), or the relative "FACTORY" when that has no parent.
std::filesystem::path factory_dir();

// The file a reference names: factory_dir joined with the parts of its library
// path, ".wav" appended to the last part. None when the reference does not
// resolve, or when a part is empty, "." or ".." (so a reference never leaves the
// folder).
std::optional<std::filesystem::path> factory_sample_path(std::string_view reference);

// "factory-samples.html" beside factory_dir; empty when factory_dir has no parent.
std::filesystem::path samples_page_path();

// Whether the installed library holds the demo kit's first sample (its metadata
// can be read).
bool factory_library_present();

// Whether a present sample slot of the project names a factory sound by name:
// a path "factory:" with no "/" after the prefix (an empty name counts).
bool uses_named_factory_samples(const Project& project);

}  // namespace quill
