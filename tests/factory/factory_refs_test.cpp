// "factory:" references: sound names, library paths, confinement to the FACTORY
// folder and the +Rivur locations.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "factory/refs/factory_refs.hpp"
#include "model/demo.hpp"
#include "model/project.hpp"
#include "model/data_folder_fixture.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Checks how "factory:" references become library paths, and which of them count as sound names. A
// reference is first resolved to a path relative to the library, then confined to the library
// folder and given its ".wav" ending. Expected paths come from the demo kit table through a helper
// whose rows start at 1; row 0 would wrap around and read outside the table.
std::string kit(std::size_t row) { return std::string(DEMO_KIT[row - 1].path); }

// Without the exact prefix there is no result. With it, a known name or alias gives its kit path,
// and anything else comes back as the text after the prefix, so a bare "factory:" gives an empty
// string, not nullopt.
TEST(ResolveFactoryName, NamesAliasesAndPaths) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"factory:KICK", kit(1)},
        {"factory:CAJON", kit(1)},
        {"factory:P22 BD", kit(1)},
        {"factory:P24 HH", kit(6)},
        {"factory:EP CHORD MIN", kit(11)},
        {"factory:NOISE", kit(16)},
        {"factory:P01 VA VCF", kit(10)},  // a sound without an alias: the LEAD
        {"factory:FM", kit(10)},
        {"factory:kick", "kick"},          // names are case-sensitive
        {"factory:KICK/x", "KICK/x"},      // a "/" makes it a path, never a name
        {"factory:", ""},
        {"KICK", std::nullopt},
        {"/home/me/kick.wav", std::nullopt},
        {"Factory:KICK", std::nullopt},
    };
    for (const auto& [ref, want] : cases) EXPECT_EQ(resolve_factory_name(ref), want) << ref;
}

class FactoryPaths : public testing::DataFolderTest {};

TEST_F(FactoryPaths, LocationsFollowTheDataFolder) {
    const fs::path drive = root_ / "Quillbeat" / "drive";
    EXPECT_EQ(factory_dir(), drive / "FACTORY");
    EXPECT_EQ(samples_page_path(), drive / "factory-samples.html");
}

// Names are resolved before the path is checked. An empty path, a leading or trailing "/", an
// empty segment and the segments "." and ".." are refused, even where "a/../b" would still end up
// inside. "..." is an ordinary file name and passes.
TEST_F(FactoryPaths, SamplePathsStayInsideTheLibrary) {
    const fs::path lib = factory_dir();
    const std::pair<const char*, std::optional<fs::path>> cases[] = {
        {"factory:KICK", lib / (kit(1) + ".wav")},
        {"factory:P01 VA VCF", lib / (kit(10) + ".wav")},
        {"factory:kick", lib / "kick.wav"},
        {"factory:a/b.wav", lib / "a" / "b.wav.wav"},  // ".wav" is always appended
        {"factory:a/ b", lib / "a" / " b.wav"},
        {"factory:...", lib / "....wav"},
        {"factory:", std::nullopt},
        {"factory:/x", std::nullopt},
        {"factory:/etc/passwd", std::nullopt},
        {"factory:a//b", std::nullopt},
        {"factory:a/../b", std::nullopt},
        {"factory:../x", std::nullopt},
        {"factory:..", std::nullopt},
        {"factory:./a", std::nullopt},
        {"factory:a/.", std::nullopt},
        {"factory:a/", std::nullopt},
        {"drums/kicks/x", std::nullopt},
    };
    for (const auto& [ref, want] : cases) EXPECT_EQ(factory_sample_path(ref), want) << ref;
}

TEST_F(FactoryPaths, LibraryPresentWhenTheKickSampleExists) {
    EXPECT_FALSE(factory_library_present());
    // Dereferencing is fine here, as KICK resolves to a valid path in the test above.
    const fs::path kick = *factory_sample_path("factory:KICK");
    touch(kick, "not even audio");  // presence only looks at the file's metadata
    EXPECT_TRUE(factory_library_present());
}

TEST(UsesNamedFactorySamples, OnlySoundNamesCount) {
    Project project;
    EXPECT_FALSE(uses_named_factory_samples(project));
    // None of these three counts: a full library path, a file outside the library, and a reference
    // whose "/" rules out a name although it is no valid path either.
    project.set_sample(1, SampleRef{"k", "factory:" + kit(1)});
    project.set_sample(3, SampleRef{"f", "/home/me/BASS"});
    project.set_sample(4, SampleRef{"x", "factory:a/"});
    EXPECT_FALSE(uses_named_factory_samples(project));

    for (const char* named : {"factory:BASS", "factory:", "factory:kick"}) {
        // A fresh copy for each reference, so that this one alone decides the answer. Unknown
        // names count as well: "factory:" and "factory:kick" match no sound but have no "/".
        Project with = project;
        with.set_sample(7, SampleRef{"n", named});
        EXPECT_TRUE(uses_named_factory_samples(with)) << named;
    }
}

}  // namespace
}  // namespace quill
