/*
 * Builds one line from a stream's role and the device layer's text and writes it to standard
 * error, flushed at once; the callback carries its own copy of the role.
 */
#include "audio/audio_stream_errors.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace quill {

std::string stream_error_text(StreamRole role, std::string_view layer_text) {
    switch (role) {
        case StreamRole::MainOutput: return fmt::format("audio stream error: {}", layer_text);
        case StreamRole::UsbOutput: return fmt::format("USB audio output error: {}", layer_text);
        case StreamRole::Input: return fmt::format("audio input error: {}", layer_text);
    }
    // A role outside the enumerators gets the text with no stream named.
    return std::string(layer_text);
}

StreamErrorCallback stream_error_callback(StreamRole role) {
    return [role](const std::string& text) {
        const auto line = stream_error_text(role, text) + '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    };
}

}  // namespace quill
