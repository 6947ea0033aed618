// Draws the window's icon, 256 x 256 RGBA: a small dark instrument with its
// screen showing a waveform and a row of keys, two of them lit. Writes it as a
// PNG file and as a C++ source that embeds the PNG's bytes:
//
//   make_window_icon OUT.png OUT.cpp
//
// Shapes are drawn by distance, each pixel sampled 4 x 4 times, so that edges
// are smooth.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "png/png.hpp"

namespace {

// A fill samples 16 points in each of the 65,536 pixels, about a million shape calls, so raising
// SUB slows the tool with its square.
constexpr int SIDE = 256;
constexpr int SUB = 4;

// Components run from 0 to 1 and are not multiplied by opacity; `fill` does that as it blends.
struct Rgb {
    float r, g, b;
};

// Signed distances: negative inside.
float rounded_rect(float x, float y, float l, float t, float r, float b, float radius) {
    const float cx = (l + r) / 2, cy = (t + b) / 2;
    // Half sizes of the box that remains once the corner radius is taken off each side. The radius
    // must not exceed half the shorter side, or these turn negative.
    const float hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
    const float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    // Outside the inner box the first term is the distance to it, inside it the second is
    // negative, and taking off the radius rounds the corners. For the case (10, 10, 246, 240,
    // radius 44) the point (10, 125) gives dx = 118 - 74 = 44 and dy = -71, so 44 + 0 - 44 = 0,
    // right on the edge.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - radius;
}

float circle(float x, float y, float cx, float cy, float radius) { return std::hypot(x - cx, y - cy) - radius; }

class Canvas {
public:
    Canvas() : rgba_(SIDE * SIDE * 4, 0.0f) {}

    // Paints colour `c` at opacity `alpha` wherever `shape` is below 0.
    void fill(const std::function<float(float, float)>& shape, Rgb c, float alpha = 1.0f) {
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                int inside = 0;
                // Samples sit at the centres of the sub-cells, at offsets 0.125, 0.375, 0.625 and
                // 0.875, so coverage comes in sixteenths.
                for (int sy = 0; sy < SUB; ++sy)
                    for (int sx = 0; sx < SUB; ++sx)
                        if (shape(x + (sx + 0.5f) / SUB, y + (sy + 0.5f) / SUB) < 0.0f) ++inside;
                if (inside == 0) continue;
                // A shape of opacity 0.45 that covers 8 of the 16 samples blends at 0.225.
                const float a = alpha * static_cast<float>(inside) / (SUB * SUB);
                float* p = &rgba_[(static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x)) * 4];
                // "over", premultiplied
                p[0] = c.r * a + p[0] * (1 - a);
                p[1] = c.g * a + p[1] * (1 - a);
                p[2] = c.b * a + p[2] * (1 - a);
                // Alpha builds up by the same rule as the colours: two layers of 0.5 give 0.5 +
                // 0.5 x 0.5 = 0.75, and an opaque layer gives 1 whatever lies below.
                p[3] = a + p[3] * (1 - a);
            }
    }

    // PNG stores colour that is not multiplied by alpha, so this undoes the premultiplied form
    // that `fill` keeps.
    quill::toolkit::RgbaImage image() const {
        quill::toolkit::RgbaImage img{SIDE, SIDE, std::vector<std::uint8_t>(SIDE * SIDE * 4)};
        for (std::size_t i = 0; i < rgba_.size(); i += 4) {
            const float a = rgba_[i + 3];
            for (std::size_t k = 0; k < 3; ++k) {
                // Untouched pixels have alpha 0 and become transparent black instead of dividing
                // by zero.
                const float straight = a > 0 ? rgba_[i + k] / a : 0.0f;
                img.rgba[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
            }
            img.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
        return img;
    }

private:
    std::vector<float> rgba_;
};

Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Paint order matters: each shape covers what was painted before it, so backgrounds come first and
// lights last.
void draw(Canvas& c) {
    // The case, with a shadow and a rim.
    c.fill([](float x, float y) { return rounded_rect(x, y, 14, 20, 246, 248, 44); }, rgb(0, 0, 0), 0.45f);
    // Ends at 240 where the shadow ends at 248, which leaves the shadow showing below the case.
    c.fill([](float x, float y) { return rounded_rect(x, y, 10, 10, 246, 240, 44); }, rgb(18, 18, 20));
    // Six pixels in on every side with the radius six smaller, so the rim keeps an even width
    // round the corners.
    c.fill([](float x, float y) { return rounded_rect(x, y, 16, 16, 240, 234, 38); }, rgb(42, 42, 46));
    // The screen: glass, and a decaying wave drawn dot by dot.
    c.fill([](float x, float y) { return rounded_rect(x, y, 36, 38, 220, 122, 8); }, rgb(6, 6, 7));
    c.fill([](float x, float y) { return rounded_rect(x, y, 44, 46, 212, 114, 4); }, rgb(10, 10, 14));
    c.fill(
        [](float x, float y) {
            // A positive distance counts as outside, which cuts the wave off at the screen's inner
            // margins.
            if (x < 50 || x > 206) return 1.0f;
            const float t = (x - 50) / 156;
            // Centred on y = 80, the middle of the glass, with 4.5 cycles across it. The swing
            // shrinks from 26 pixels to about 1 at the right, since exp(-3.2) is about 0.04.
            const float wave = 80 + 26 * std::exp(-3.2f * t) * std::sin(t * 6.2831853f * 4.5f);
            // The distance is taken vertically, so the stroke is 6.4 pixels tall in every column
            // and looks thinner on steep slopes.
            return std::fabs(y - wave) - 3.2f;
        },
        rgb(225, 235, 240));
    // A knob beside the keys.
    c.fill([](float x, float y) { return circle(x, y, 205, 163, 22); }, rgb(22, 22, 25));
    c.fill([](float x, float y) { return circle(x, y, 205, 163, 17); }, rgb(34, 34, 38));
    c.fill(
        [](float x, float y) {
            // The knob's pointer, a short thick line toward the upper right.
            const float ax = 205, ay = 163, bx = 216, by = 150;
            const float vx = bx - ax, vy = by - ay;
            // Position of the nearest point along the segment, 0 at the knob's centre and 1 at the
            // tip. Clamping it gives the line round ends.
            const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
            return std::hypot(x - (ax + t * vx), y - (ay + t * vy)) - 3.0f;
        },
        rgb(240, 170, 45));
    // Three keys: the amber one and two with lit red LEDs.
    const float lefts[] = {36, 86, 136};
    for (int k = 0; k < 3; ++k) {
        const float l = lefts[k];
        const bool lit = k > 0;
        // The glow reaches 6 pixels past the key and has to be painted before it, so that only the
        // halo stays visible.
        if (lit)
            c.fill([l](float x, float y) { return rounded_rect(x, y, l - 6, 138, l + 46, 210, 14); }, rgb(255, 70, 75),
                   0.28f);
        c.fill([l](float x, float y) { return rounded_rect(x, y, l, 144, l + 40, 204, 9); }, rgb(12, 12, 14));
        const Rgb face = k == 0 ? rgb(236, 190, 40) : rgb(29, 29, 32);
        c.fill([l](float x, float y) { return rounded_rect(x, y, l + 3, 147, l + 37, 201, 7); }, face);
        if (lit)
            c.fill([l](float x, float y) { return rounded_rect(x, y, l + 14, 186, l + 26, 191, 2); },
                   rgb(255, 70, 75));
    }
}

bool write_source(const std::string& path, const std::vector<char>& png) {
    std::ofstream out(path, std::ios::binary);
    // A const object at namespace scope has internal linkage by default; the extern declarations
    // written first let other sources link to the array and its size.
    out << "// Made by tools/make_window_icon.cpp: the window's icon as a PNG file.\n"
           "#include <cstddef>\n\n"
           "namespace quill {\n\n"
           "extern const unsigned char WINDOW_ICON_PNG[];\n"
           "extern const std::size_t WINDOW_ICON_PNG_SIZE;\n\n"
           "const unsigned char WINDOW_ICON_PNG[] = {";
    for (std::size_t i = 0; i < png.size(); ++i) {
        if (i % 16 == 0) out << "\n    ";
        char hex[8];
        // Without the cast a byte such as 0x89 could be a negative char, widen to int and print as
        // 0xffffff89. Five characters and the terminator fit in the buffer.
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(png[i]));
        out << hex;
    }
    out << "\n};\nconst std::size_t WINDOW_ICON_PNG_SIZE = sizeof WINDOW_ICON_PNG;\n\n}  // namespace quill\n";
    // A stream stays in its failed state, so one test covers a failed open as well as failed
    // writes seen so far.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_window_icon OUT.png OUT.cpp\n");
        return 2;
    }
    Canvas canvas;
    draw(canvas);
    const quill::toolkit::RgbaImage image = canvas.image();
    if (const auto written = quill::png::write_png(argv[1], image.view()); !written) {
        std::fprintf(stderr, "make_window_icon: %s\n", written.error().c_str());
        return 1;
    }
    // The bytes are read back from the file just written, so the embedded copy matches the PNG on
    // disk.
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (png.empty() || !write_source(argv[2], png)) {
        std::fprintf(stderr, "make_window_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
