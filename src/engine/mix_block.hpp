// The buses of one block render, all zero at the start of a block.
#pragma once

#include <cstdint>

#include "engine/record_buffer.hpp"
#include "fx/mix_buses.hpp"

namespace quill {

struct MixBlock {
    StereoBus compressor;  // becomes the main mix after the compressor
    StereoBus direct;
    SendBuses sends;
    StereoBus returns;
    StereoBus sidechain;
    StereoBus record_tap;
    StereoBus usb_out;
    StereoBus input;   // external input
    StereoBus usb_in;
    FxBuffer input_1{};  // input channels, mono
    FxBuffer input_2{};
};

// What the track renderer needs of the block's routing.
struct TrackRouting {
    MixRouting mix;
    std::uint32_t io = 0;       // io_routing word
    std::uint16_t comp_trk = 0; // tracks through the compressor
    int sidechain_source = 0;   // SCS
    std::int64_t record_mode = RECORD_NONE;
    std::int64_t record_index = 0;
    bool usb_ring = false;      // a USB output ring is attached
    float tempo = 120.0f;       // the block's tempo (Engine::tempo)
};

}  // namespace quill
