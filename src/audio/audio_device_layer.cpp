/*
 * Gives each sample format the short text that error messages show; a value outside the
 * enumeration falls through the switch and comes back as "unknown".
 */
#include "audio/audio_device_layer.hpp"

namespace quill {

std::string_view sample_format_name(SampleFormat format) noexcept {
    switch (format) {
        case SampleFormat::I8: return "i8";
        case SampleFormat::I16: return "i16";
        case SampleFormat::I24: return "i24";
        case SampleFormat::I32: return "i32";
        case SampleFormat::U8: return "u8";
        case SampleFormat::U16: return "u16";
        case SampleFormat::F32: return "f32";
        case SampleFormat::F64: return "f64";
    }
    return "unknown";
}

}  // namespace quill
