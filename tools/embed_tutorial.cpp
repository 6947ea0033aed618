// Turns the tutorial folder of the sources into a C++ source file that carries
// every file (its bytes through the assembler's .incbin, so the build stays
// quick) and the set's stamp, a 64-bit FNV-1a hash of the paths and bytes.
//
//   embed_tutorial FOLDER OUT.cpp
//
// Order: index.html, the files of shared/, then per tutorial folder its
// assets/ (by name), episode.js and index.html. Any other file is an error, so
// nothing stray is shipped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where a relative path goes in the order, or -1 when it does not belong.
int rank(const std::string& p) {
    if (p == "index.html") return 0;
    if (p.starts_with("shared/") && p.find('/', 7) == std::string::npos) return 1;
    if (p.size() > 6 && p.starts_with("tut") && p[5] == '/') {
        const std::string rest = p.substr(6);
        if (rest.starts_with("assets/") && rest.find('/', 7) == std::string::npos) return 2;
        if (rest == "episode.js") return 3;
        if (rest == "index.html") return 4;
    }
    return -1;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_tutorial FOLDER OUT.cpp\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    struct Entry {
        std::string rel;
        std::string dir;  // "" for the top level and shared/, else "tutNN"
        int rank;
    };
    std::vector<Entry> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), folder).generic_string();
        const int r = rank(rel);
        if (r < 0) {
            std::fprintf(stderr, "embed_tutorial: %s does not belong in the tutorial folder\n", rel.c_str());
            return 1;
        }
        entries.push_back({rel, r >= 2 ? rel.substr(0, 5) : std::string(), r});
    }
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        if (a.dir != b.dir) return a.dir < b.dir;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.rel < b.rel;
    });

    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](const std::string& bytes) {
        for (const unsigned char c : bytes) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
    };
    std::string out =
        "// Made by tools/embed_tutorial.cpp from the tutorial folder; not to be edited.\n"
        "#include \"help/tutorial_files.hpp\"\n\n#include <array>\n\n";
    std::string table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const fs::path file = folder / entries[i].rel;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "embed_tutorial: cannot read %s\n", file.c_str());
            return 1;
        }
        mix(entries[i].rel);
        mix(std::string(1, '\0'));
        mix(std::to_string(bytes.size()));
        mix(std::string(1, '\0'));
        mix(bytes);
        out += "asm(\".section .rodata\\n.balign 16\\nquill_tutorial_" + std::to_string(i) + ":\\n.incbin \\\"" +
               escaped(escaped(file.string())) + "\\\"\\n.byte 0\\n.previous\");\n";
        out += "extern \"C\" const char quill_tutorial_" + std::to_string(i) + "[];\n";
        table += "    {\"" + escaped(entries[i].rel) + "\", {quill_tutorial_" + std::to_string(i) + ", " +
                 std::to_string(bytes.size()) + "}},\n";
    }
    char stamp[17];
    std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(hash));
    out += "\nnamespace quill {\nnamespace {\nconst std::array<TutorialFile, " + std::to_string(entries.size()) +
           "> FILES{{\n" + table + "}};\n}  // namespace\n\n"
           "std::span<const TutorialFile> tutorial_files() { return FILES; }\n\n"
           "const std::string_view TUTORIAL_STAMP = \"" + stamp + "\";\n\n}  // namespace quill\n";

    // Written only when it changes, so that an unchanged set compiles nothing.
    const fs::path target = argv[2];
    std::ifstream old(target, std::ios::binary);
    const std::string previous{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
    if (previous != out) {
        std::ofstream o(target, std::ios::binary | std::ios::trunc);
        o << out;
        if (!o) {
            std::fprintf(stderr, "embed_tutorial: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
