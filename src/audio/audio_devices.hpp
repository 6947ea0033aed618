// Device names and look-ups shared by the main output, the USB output and the
// inputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_device_layer.hpp"

namespace quill {

enum class AudioDirection : bool { Output, Input };

// The device's name as the layer gives it; empty when it gives none.
// Thread: UI
std::string audio_device_name(AudioHost& host, AudioDevice device);

// The first device of the layer's list that supports the direction and whose
// name equals `name` byte for byte.
// Thread: UI
std::optional<AudioDevice> find_audio_device(AudioHost& host, AudioDirection direction,
                                             std::string_view name);

// The error of a look-up that found no device, or none of the direction
// asked for: the layer's own when it did not answer in time (a device it
// did not tell of is not missing, and the opening is to be tried again) or
// has no output, `missing` otherwise.
// Thread: UI
Error lookup_error(AudioHost& host, std::string missing);

// The error of an output device named `name` that is not there:
// "no audio output device" and the name in double quotes.
std::string missing_output_device(std::string_view name);

// The names of every device that supports the direction, in the layer's order,
// without empty names and without repeats (the first stays). Empty when the
// layer cannot list its devices.
// Thread: UI
std::vector<std::string> list_audio_devices(AudioHost& host, AudioDirection direction);

}  // namespace quill
