// The font atlas: each family's fonts, the program's ahead of the toolkit's
// defaults, merged so that a glyph missing from one font comes from the next.
#include <stb_truetype.h>

#include <cstdio>
#include <cstdlib>

#include "ui/toolkit/fonts.hpp"
#include "ui/toolkit_sdl/imgui_ui.hpp"

namespace quill::toolkit::sdl {

namespace {

namespace fs = std::filesystem;

// Latin-1, dashes, quotes and the ellipsis, arrows, the minus sign.
const ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0x2212, 0x2212, 0};

constexpr float SMALL_SIZE = 16.0f;
constexpr float LARGE_SIZE = 36.0f;

// The whole file when it holds a TrueType font the atlas can read; empty otherwise.
std::vector<unsigned char> read_font(const fs::path& path) {
    std::vector<unsigned char> data = read_font_file(path);
    if (data.size() < 12) return {};
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return {};
    return data;
}

ImFont* add_family(ImFontAtlas& atlas, const std::vector<const std::vector<unsigned char>*>& files, float size) {
    ImFont* font = nullptr;
    for (const auto* data : files) {
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.MergeMode = font != nullptr;
        cfg.OversampleH = size < 20.0f ? 3 : 1;
        cfg.OversampleV = 1;
        ImFont* f = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data->data()),
                                               static_cast<int>(data->size()), size, &cfg, GLYPH_RANGES);
        if (!font) font = f;
    }
    if (!font) {
        ImFontConfig cfg;
        cfg.SizePixels = size;
        font = atlas.AddFontDefault(&cfg);
    }
    return font;
}

}  // namespace

FontSet build_fonts(ImFontAtlas& atlas, const std::vector<FontFile>& fonts,
                    std::vector<std::vector<unsigned char>>& storage) {
    // The toolkit's defaults, when installed.
    const char* home = std::getenv("HOME");
    const auto folders = font_folders("", home ? home : "");
    std::array<std::vector<fs::path>, FONT_FAMILY_COUNT> lists;
    if (auto sans = find_font_file(folders, "DejaVuSans.ttf")) lists[0].push_back(*sans);
    if (auto mono = find_font_file(folders, "DejaVuSansMono.ttf")) lists[1].push_back(*mono);
    lists[2] = lists[1];  // "oled" starts as a copy of the monospace list
    for (const FontFile& f : fonts) {
        auto& list = lists[static_cast<std::size_t>(f.family)];
        list.insert(list.begin(), f.path);
    }

    storage.clear();
    storage.reserve(lists[0].size() + lists[1].size() + lists[2].size());
    std::array<std::vector<const std::vector<unsigned char>*>, FONT_FAMILY_COUNT> files;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (const auto& path : lists[i]) {
            auto data = read_font(path);
            if (data.empty()) continue;
            storage.push_back(std::move(data));
            files[i].push_back(&storage.back());
        }
    }

    FontSet set;
    for (std::size_t i = 0; i < files.size(); ++i) {
        set.small[i] = add_family(atlas, files[i], SMALL_SIZE);
        set.large[i] = add_family(atlas, files[i], LARGE_SIZE);
    }
    if (!atlas.Build()) {
        // Fall back to the built-in font alone.
        atlas.Clear();
        for (std::size_t i = 0; i < files.size(); ++i) {
            set.small[i] = add_family(atlas, {}, SMALL_SIZE);
            set.large[i] = add_family(atlas, {}, LARGE_SIZE);
        }
        atlas.Build();
    }
    return set;
}

}  // namespace quill::toolkit::sdl
