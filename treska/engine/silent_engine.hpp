// Stands in the slot of a model whose engine is not part of this build yet:
// renders silence and keeps no state.
#pragma once

#include <algorithm>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

class SilentEngine final : public ClonableEngine<SilentEngine> {
public:
    void init(float) override {}
    void render(const EngineParameters&, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t&) override {
        std::fill(out, out + out_size, 0.0f);
        std::fill(aux, aux + aux_size, 0.0f);
    }
};

}  // namespace quill::treska
