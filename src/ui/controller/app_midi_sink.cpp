/*
 * Hands MIDI bytes to the App's ports, looked up afresh on every send.
 */
#include "ui/controller/app_midi_sink.hpp"

#include "audio/midi/midi_ports.hpp"
#include "ui/app/app.hpp"

namespace quill {

void AppMidiSink::send(std::span<const std::uint8_t> message) {
    if (app_.midi_ports) midi_send(*app_.midi_ports, message);
}

}  // namespace quill
