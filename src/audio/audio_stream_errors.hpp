// The error callbacks of the streams: each writes one line naming its stream
// and the device layer's text to standard error. Nothing else changes; the
// stream is not touched.
#pragma once

#include <string>
#include <string_view>

#include "audio/audio_device_layer.hpp"

namespace quill {

enum class StreamRole : std::uint8_t { MainOutput, UsbOutput, Input };

// "audio stream error: {}", "USB audio output error: {}" or "audio input error: {}".
std::string stream_error_text(StreamRole role, std::string_view layer_text);

// Writes stream_error_text and a line end to standard error.
// Thread: any (the device layer's)
StreamErrorCallback stream_error_callback(StreamRole role);

}  // namespace quill
