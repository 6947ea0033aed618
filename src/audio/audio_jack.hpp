// Audio streams on a JACK server, each through a JACK client of the program's
// own (audio/jack_client.hpp), so that a stream plays on when the server
// changes its buffer size: every process cycle hands the data callback the
// cycle's frames, in pieces of at most JACK_STREAM_PIECE_FRAMES, whatever the
// server's buffer size is at that moment.
//
// A stream of `channels` channels registers the ports "outport 0", "outport 1",
// ... (an input: "inport 0", ...) under the client name "Quillbeat" (the
// server numbers a second client of that name), and connects them, when it
// plays, one by one to the first ports of its device: the JACK client whose
// ports' names begin with the device name and a colon, its input ports for an
// output, its output ports for an input. Its samples are 32-bit floats,
// interleaved for the callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_device_layer.hpp"

namespace quill {

// The most frames one data callback gets; a longer cycle is handed over in
// pieces of this size.
inline constexpr std::uint32_t JACK_STREAM_PIECE_FRAMES = 1024;

// A stream, built but not playing, on the device (JACK client) named
// `device`, at the server's rate `config.rate`; exactly one of `output` and
// `input` is set. Fails with the reason when no server takes the client, its
// rate is another, the device has fewer ports than channels, or `format` is
// not F32.
// Thread: UI
Result<std::unique_ptr<AudioStream>> build_jack_stream(const std::string& device, StreamConfig config,
                                                       SampleFormat format, std::unique_ptr<OutputCallback> output,
                                                       std::unique_ptr<InputCallback> input,
                                                       StreamErrorCallback error);

}  // namespace quill
