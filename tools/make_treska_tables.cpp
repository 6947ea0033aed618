// Writes the synthesis models' tables that follow from a rule:
// treska/utils/dsp_tables.cpp (pitch ratios and the sine) and
// treska/engine/fm_ratio_table.cpp (the FM models' ratios).
//
//   make_treska_tables TRESKA_DIR           writes both files
//   make_treska_tables --check TRESKA_DIR   exits 1 when a file differs from
//                                           what this program writes
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A float as the tables print it: nine significant digits (enough to read
// back the same float), with a point.
std::string float_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(value)));
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

// `count` floats, six to a line.
std::string float_rows(std::size_t count, const std::function<double(std::size_t)>& value) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += i % 6 == 0 ? "    " : " ";
        out += float_text(value(i)) + ",";
        if (i % 6 == 5 || i + 1 == count) out += "\n";
    }
    return out;
}

constexpr std::string_view HEADER = "// Written by tools/make_treska_tables.cpp; do not edit by hand.\n//\n";

std::string dsp_tables() {
    std::ostringstream out;
    out << HEADER
        << "// PITCH_RATIO_HIGH[i] = 2^((i - 128) / 12), whole semitones from -128 to +127.\n"
           "// PITCH_RATIO_LOW[j]  = 2^(j / 3072), 256 fine steps inside one semitone.\n"
           "// SINE_TABLE[i]       = sin(2 pi i / 512), one and a quarter periods.\n"
           "#include \"treska/utils/dsp_tables.hpp\"\n\nnamespace quill::treska {\n\n"
           "const std::array<float, PITCH_TABLE_SIZE> PITCH_RATIO_HIGH = {\n"
        << float_rows(256, [](std::size_t i) { return std::pow(2.0, (double(i) - 128.0) / 12.0); })
        << "};\n\nconst std::array<float, PITCH_TABLE_SIZE> PITCH_RATIO_LOW = {\n"
        << float_rows(256, [](std::size_t j) { return std::pow(2.0, double(j) / 3072.0); })
        << "};\n\nconst std::array<float, SINE_TABLE_SIZE> SINE_TABLE = {\n"
        << float_rows(641,
                      [](std::size_t i) {
                          const double v = std::sin(2.0 * std::numbers::pi * double(i % 512) / 512.0);
                          return std::fabs(v) < 1e-9 ? 0.0 : v;  // sin(pi) in doubles is not quite zero
                      })
        << "};\n\n}  // namespace quill::treska\n";
    return out.str();
}

// The FM ratios' plateaus: the entry where each starts (it holds for three
// entries) and its interval in semitones. Straight ramps join them; the last
// plateau runs to entry 128 and entry 129 repeats it for the interpolation.
std::vector<std::pair<std::size_t, double>> fm_plateaus() {
    const auto semis = [](double ratio) { return 12.0 * std::log2(ratio); };
    constexpr double pi = std::numbers::pi;
    return {{0, -12.0},          {3, -11.84},         {13, -6.0},          {19, semis(pi / 4.0)},
            {29, 0.0},           {32, 0.16},          {42, 6.0},           {48, semis(pi / 2.0)},
            {54, semis(1.75)},   {60, 12.0},          {63, 12.16},         {69, semis(2.25)},
            {75, semis(2.75)},   {78, 18.0},          {82, semis(3.0)},    {85, semis(pi)},
            {89, semis(2.0 * std::sqrt(3.0))},        {95, 24.0},          {99, semis(3.0 * std::sqrt(2.0))},
            {105, semis(1.5 * pi)},                   {109, semis(5.0)},   {115, 30.0},
            {125, 36.0}};
}

std::string fm_ratio_table() {
    const auto plateaus = fm_plateaus();
    std::vector<double> v(130);
    for (std::size_t p = 0; p < plateaus.size(); ++p) {
        const auto [start, value] = plateaus[p];
        const std::size_t end = p + 1 < plateaus.size() ? start + 2 : v.size() - 1;
        for (std::size_t i = start; i <= end; ++i) v[i] = value;
        if (p + 1 == plateaus.size()) break;
        const auto [next, next_value] = plateaus[p + 1];
        for (std::size_t i = end + 1; i < next; ++i)
            v[i] = value + (next_value - value) * double(i - end) / double(next - end);
    }
    std::ostringstream out;
    out << HEADER
        << "// Modulator-to-carrier intervals in semitones, read with linear interpolation\n"
           "// at HARM x 128. Each useful ratio holds for three entries; straight ramps join\n"
           "// them. The last entry repeats the one before it, as the interpolation guard.\n"
           "#include \"treska/engine/fm_ratio_table.hpp\"\n\nnamespace quill::treska {\n\n"
           "const std::array<float, FM_RATIO_TABLE_SIZE> FM_RATIO_SEMITONES = {\n"
        << float_rows(v.size(), [&v](std::size_t i) { return v[i]; })
        << "};\n\n}  // namespace quill::treska\n\n"
           "#include \"treska/utils/interpolate.hpp\"\n#include \"util/num.hpp\"\n\n"
           "namespace quill::treska {\n\n"
           "float fm_ratio_semitones(float harmonics) noexcept {\n"
           "    return interpolate(FM_RATIO_SEMITONES.data(), clamp_nan(harmonics, 0.0f, 1.0f), 128.0f);\n"
           "}\n\n}  // namespace quill::treska\n";
    return out.str();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: make_treska_tables [--check] TRESKA_DIR\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    const std::pair<std::string, std::string> files[] = {{dir + "/utils/dsp_tables.cpp", dsp_tables()},
                                                         {dir + "/engine/fm_ratio_table.cpp", fm_ratio_table()}};
    int status = 0;
    for (const auto& [path, text] : files) {
        if (check) {
            if (read_file(path) != text) {
                std::fprintf(stderr, "%s differs from what make_treska_tables writes\n", path.c_str());
                status = 1;
            }
            continue;
        }
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
