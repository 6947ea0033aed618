// "TERRAIN": a point circles an orbit at the note frequency over a
// two-dimensional terrain, and the terrain's height under it is the sound.
// TIMB sets the orbit's radius, MORP shifts it sideways, HARM morphs through
// eight terrains (five from sine functions, three from the wave bank's
// grids). The orbit runs at twice the sample rate. Aux is a sine whose phase
// follows the height and the orbit.
#pragma once

#include <cstdint>
#include <vector>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

// Height of terrain `index` (0..7) at x, y (nominally in [-1, 1]).
float terrain_height(std::size_t index, float x, float y) noexcept;

class WaveTerrainEngine final : public ClonableEngine<WaveTerrainEngine> {
public:
    // Thread: UI (allocates the two orbit buffers of twice the block size)
    explicit WaveTerrainEngine(std::size_t block_size);

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // A terrain of the caller's in place of the built-in ones; none is ever
    // supplied, so the built-in terrains always play. The voice clears it
    // whenever this model is selected.
    const float* user_terrain() const noexcept { return user_terrain_; }
    void set_user_terrain(const float* terrain) noexcept { user_terrain_ = terrain; }

private:
    std::vector<float> orbit_x_;
    std::vector<float> orbit_y_;
    float x_ = 1.0f;
    float y_ = 0.0f;
    float step_ramp_ = 0.0f;
    float radius_ramp_ = 0.0f;
    const float* user_terrain_ = nullptr;
    float offset_ramp_ = 0.0f;
    float terrain_ramp_ = 0.0f;
};

}  // namespace quill::treska
