#include "factory_library/metal_recipes.hpp"

#include <array>
#include <cmath>

#include "factory_library/synth_parts.hpp"

namespace quill {

namespace {

using synth::decay;
using synth::Pass;

// Six square waves at unrelated frequencies: summed, their many partials
// beat against each other like a struck metal plate.
constexpr std::array<double, 6> HAT_PLATE_HZ{317.0, 433.0, 561.0, 689.0, 851.0, 1097.0};
constexpr std::array<double, 6> RIDE_PLATE_HZ{539.0, 727.0, 962.0, 1187.0, 1451.0, 1723.0};

struct Plate {
    std::array<synth::Square, 6> squares{};
    double next(const std::array<double, 6>& hz) noexcept {
        double sum = 0.0;
        for (std::size_t k = 0; k < squares.size(); ++k) sum += squares[k].next(hz[k]);
        return sum / double(squares.size());
    }
};

// Plate and noise through a band around 9 kHz and two high-pass stages at
// 7 kHz, so that nearly all of the energy lies above 5 kHz.
struct HatSource {
    Plate plate{};
    synth::Noise noise;
    SvfStage band = synth::make_filter(Pass::Band, 9000.0, 0.8);
    SvfStage cut1 = synth::make_filter(Pass::High, 7000.0);
    SvfStage cut2 = synth::make_filter(Pass::High, 7000.0);
    explicit HatSource(std::uint32_t seed) : noise(seed) {}
    double next() noexcept {
        const double x = 0.6 * plate.next(HAT_PLATE_HZ) + 0.5 * noise.next();
        return cut2.process(cut1.process(0.5f * static_cast<float>(x) + band.process(static_cast<float>(x))));
    }
};

LibrarySound hat(double seconds, double tau, std::uint32_t seed) {
    LibrarySound out = blank_sound(seconds);
    const std::size_t n = out.frames();
    HatSource source(seed);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double env = synth::strike(t, 0.0, 0.0003, tau);
        out.left[i] = static_cast<float>(env * source.next());
    }
    return out;
}

}  // namespace

LibrarySound closed_hat() { return hat(0.2, 0.028, 0x4a700010u); }

LibrarySound open_hat() {
    // The same metal as the closed hat, left to ring.
    return hat(1.1, 0.15, 0x4a700011u);
}

LibrarySound ride_cymbal() {
    // The bell: a few inharmonic partials that ring for about a second.
    constexpr std::array<double, 5> BELL_HZ{612.0, 1451.0, 2317.0, 3190.0, 4376.0};
    constexpr std::array<double, 5> BELL_LEVELS{0.5, 0.6, 0.45, 0.35, 0.25};
    constexpr std::array<double, 5> BELL_TAUS{0.35, 0.3, 0.24, 0.2, 0.16};
    LibrarySound out = blank_sound(1.5);
    const std::size_t n = out.frames();
    std::array<synth::Phase, 5> bell{};
    Plate plate{};
    synth::Noise noise(0x41de0012u);
    SvfStage wash_band = synth::make_filter(Pass::Band, 6500.0, 0.6);
    SvfStage wash_cut = synth::make_filter(Pass::High, 3500.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        double ping = 0.0;
        for (std::size_t k = 0; k < bell.size(); ++k)
            ping += BELL_LEVELS[k] * decay(t, BELL_TAUS[k]) * bell[k].sine(BELL_HZ[k]);
        const auto metal = static_cast<float>(0.7 * plate.next(RIDE_PLATE_HZ) + 0.6 * noise.next());
        const double wash = wash_cut.process(wash_band.process(metal));
        const double wash_env = synth::strike(t, 0.0, 0.002, 0.27) + 1.5 * decay(t, 0.008);
        out.left[i] = static_cast<float>(0.55 * ping + wash_env * wash);
    }
    return out;
}

}  // namespace quill
