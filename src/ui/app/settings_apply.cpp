// The device settings brought to the engine and the MIDI ports.
#include <string>

#include "audio/midi/midi_ports.hpp"
#include "ui/app/app.hpp"

namespace quill {

namespace {

constexpr std::uint8_t PORT_DISABLED = 0;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += "; ";
        out += line;
    }
    return out;
}

}  // namespace

void App::apply_settings() {
    const Settings& s = settings();
    if (audio && audio->shared) {
        store(audio->shared->routing_masks, s.routing_masks());
        store(audio->shared->midi_send_flags, s.midi_send_flags());
    }

    const std::string want_in = s.input_from != PORT_DISABLED ? s.midi_in : std::string();
    const std::string want_out = s.output_to != PORT_DISABLED ? s.midi_out : std::string();
    if (midi_ports && midi_ports->input_name == want_in && midi_ports->output_name == want_out) return;

    // Close both directions: the input with its connection, the output under
    // the port's lock (the "midi-out" thread sends through it).
    midi_ports.reset();
    replace_midi_out(*midi_out_port, nullptr);
    if ((want_in.empty() && want_out.empty()) || !midi_layer) {
        midi_ports = MidiPorts{};  // closed, as opposed to never opened
        midi_ports->out = midi_out_port;
        return;
    }

    std::shared_ptr<RepaintRequests> repaint = ui_context;
    RepaintRequest request_repaint = [repaint] {
        if (repaint) repaint->request_repaint();
    };
    midi_ports = open_midi_ports(*midi_layer, want_in, want_out, midi_out_port, std::move(request_repaint));
    if (!midi_ports->status.empty()) set_status_message_owned(join_lines(midi_ports->status));
}

}  // namespace quill
