// The audio device layer on the system's audio service: through RtAudio on
// JACK and ALSA, through the PulseAudio client library on PulseAudio
// (audio/pulse_server.hpp).
//
// The host uses the first system that has a device, in the order JACK,
// PulseAudio, ALSA: with a sound server serving, the others are not probed
// (and print nothing). A PulseAudio server that answers serves even while it
// has no device: the output waits for one there. rescan() looks again, for a
// server started since; rescan(system) looks at that system alone, and keeps
// to it.
//
// How RtAudio's device information maps onto the layer:
// - a device is an output (input) endpoint when it has output (input) channels;
// - its name is RtAudio's device name, when the device could be probed;
// - the formats it offers are those of f32, i32 and i16 that the device takes
//   natively, best first; f32 alone when it takes none of them natively
//   (RtAudio converts). RtAudio has no unsigned 16-bit streams;
// - its default configuration is the preferred rate (else 48000 Hz when
//   listed, else the highest listed rate), the device's channel count capped
//   at 2, and the best format offered;
// - its ranges are one [r, r] per listed rate and offered format, with the
//   same capped channel count;
// - the default output (input) is the device that says it is the default,
//   else the first one that can play (record); none when no device can;
// - streams request a buffer of 512 frames and open the device at its place
//   in the host's last look-up of devices; on JACK a stream is the program's
//   own client instead (audio/audio_jack.hpp), which follows the server's
//   buffer size and is connected to the device's ports.
// A PulseAudio device is told the same way, from what the server says of it:
// its description, its channels, its own rate as the preferred one, every
// common rate and the three formats (the server converts), and the server's
// default sink and source as the defaults.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_device_layer.hpp"

namespace quill {

enum class AudioBackend : std::uint8_t {
    Any,    // the first of JACK, PulseAudio and ALSA that has devices
    Jack,
    Pulse,
    Alsa,
};

// Frames per buffer requested from the device.
inline constexpr std::uint32_t RTAUDIO_BUFFER_FRAMES = 512;

// A host on the given backend. A backend that cannot be used gives a host with
// no devices.
// Thread: UI
std::unique_ptr<AudioHost> make_rtaudio_host(AudioBackend backend = AudioBackend::Any);

}  // namespace quill
