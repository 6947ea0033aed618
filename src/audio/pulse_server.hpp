// The program on a PulseAudio server, through the PulseAudio client library
// itself. Every rule of PulseAudio is here:
// - the server is asked on a connection and a main loop of the program's own,
//   each exchange bounded by PULSE_ANSWER_LIMIT: a server that is stopped or
//   hangs is said as not answering, never waited for; a server that does not
//   run is never started;
// - its devices are its sinks (outputs) and its sources (inputs, the sinks'
//   monitors among them), in the server's order, known by their descriptions;
//   each is told apart by the server's own name for it, so that two devices of
//   one description are two devices;
// - the default output is the server's default sink, the default input its
//   default source; while it has no sink it has no output (a server without a
//   default while it has sinks: the first sink);
// - a stream plays on its device by the device's own name, on a thread of its
//   own whose main loop calls the data callback for whatever the server asks;
//   it ends when its server goes away (the connection fails) and when the
//   server ends it (its device went away and no other took it over), and says
//   which.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_device_layer.hpp"

namespace quill {

// Why there is no output on a PulseAudio server that answers.
inline constexpr const char* PULSE_NO_OUTPUT = "the PulseAudio server has no output device";
// A PulseAudio server that did not answer within PULSE_ANSWER_LIMIT: the
// words of a failure that is not answering (util/result.hpp).
inline constexpr const char* PULSE_NOT_ANSWERING = "the PulseAudio server does not answer";

// One sink or source of the server.
struct PulseDevice {
    std::string name;         // the server's name for it ("alsa_output.pci-...", "a.monitor")
    std::string description;  // what a user knows it by; its name when it has none
    bool sink = false;        // an output; else a source (an input)
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;   // the rate it runs at
};

// What the server has, as one look at it found.
struct PulseServerView {
    std::vector<PulseDevice> devices;  // the sinks, then the sources
    // Where devices are its defaults; none: it names no such device.
    std::optional<std::size_t> default_sink;
    std::optional<std::size_t> default_source;
};

// What a look at the server found: its devices, or why not.
struct PulseLook {
    enum class Outcome : std::uint8_t {
        Answered,     // the server answered: `view` holds what it has
        Unreachable,  // no server takes the connection (none runs, or it refused)
        NotAnswering, // the server took no answer within the limit
    };
    Outcome outcome = Outcome::Unreachable;
    PulseServerView view;
    std::string failure;  // why not, when it did not answer
};

// Looks at the server the client library finds (PULSE_SERVER, client.conf,
// the user's runtime folder, the system's; audio/pulse_sockets.hpp), once,
// on a connection of its own: at most PULSE_ANSWER_LIMIT.
// Thread: any (not the audio thread)
PulseLook look_at_pulse_server();

// The rates a stream is offered at: the server converts from any of them to
// its device's own.
const std::vector<std::uint32_t>& pulse_stream_rates();

// A stream, built but not playing, on the device `device` of the server
// (its server name; a sink for an output, a source for an input); exactly
// one of `output` and `input` is set. Fails with the reason when the server
// cannot be reached, does not answer in time (a failure that is not
// answering), or refuses the stream. The
// error callback gets the server's words once the stream has ended on its own.
// Thread: any (not the audio thread)
Result<std::unique_ptr<AudioStream>> build_pulse_stream(const PulseDevice& device, StreamConfig config,
                                                        SampleFormat format, std::unique_ptr<OutputCallback> output,
                                                        std::unique_ptr<InputCallback> input,
                                                        StreamErrorCallback error);

}  // namespace quill
