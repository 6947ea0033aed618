// The device settings brought to the engine and the MIDI ports.
#include <cstdio>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "audio/midi/bounded_midi_layer.hpp"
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

void App::apply_engine_settings() {
    const Settings& s = settings();
    if (audio && audio->shared) {
        store(audio->shared->routing_masks, s.routing_masks());
        store(audio->shared->midi_send_flags, s.midi_send_flags());
    }
}

void App::apply_settings() {
    outage.midi_settings_applied();
    apply_engine_settings();
    open_wanted_midi_ports();
}

void App::open_wanted_midi_ports() {
    const Settings& s = settings();
    const std::string want_in = s.input_from != PORT_DISABLED ? s.midi_in : std::string();
    const std::string want_out = s.output_to != PORT_DISABLED ? s.midi_out : std::string();
    if (midi_ports && midi_ports->input_name == want_in && midi_ports->output_name == want_out) return;

    // Close both directions: the input with its connection, the output under
    // the port's lock (the "midi-out" thread sends through it). An opening
    // still running for other names is forgotten: what it opens is closed.
    midi_opening.reset();
    midi_ports.reset();
    replace_midi_out(*midi_out_port, nullptr);
    midi_ports = MidiPorts{};  // closed, as opposed to never opened
    midi_ports->out = midi_out_port;
    if ((want_in.empty() && want_out.empty()) || !midi_layer) return;

    // Opened beside the interface: listing and opening ports waits on the MIDI
    // service. Meanwhile the ports hold the names asked for, unconnected.
    midi_ports->input_name = want_in;
    midi_ports->output_name = want_out;
    std::shared_ptr<RepaintRequests> repaint = ui_context;
    RepaintRequest request_repaint = [repaint] {
        if (repaint) repaint->request_repaint();
    };
    // Ports that stopped with their system are looked for on it alone.
    Handover<OpenedMidiPorts>& opening = midi_opening.emplace();
    midi_opening_began = clock_now();
    midi_opening_late_said = false;
    midi_layer->beside([giver = opening.giver(), want_in, want_out, request_repaint,
                        only = outage.kept_to(SoundOutage::Part::Midi)](MidiPortLayer& layer) {
        layer.serve_only(only);
        giver.give(open_midi_connections(layer, want_in, want_out, request_repaint));
        request_repaint();  // taken over in the next frame
    });
    follow_midi_opening();
}

void App::follow_midi_opening() {
    if (!midi_opening) return;
    std::optional<OpenedMidiPorts> opened = midi_opening->take();
    if (!opened) {
        // An opening the MIDI system has not answered within a call's limit
        // leaves the ports missing: said as not answering (at once for the
        // opening the settings asked for, then, as for a try of lost ports,
        // whenever the status bar has nothing else to show), and taken over
        // whenever it ends.
        if (clock_now() - midi_opening_began < MIDI_CALL_LIMIT || !midi_ports) return;
        const bool at_once = !midi_opening_late_said && !outage.midi_try_runs();
        if (!at_once && status_message_shows()) return;
        std::vector<std::string> lines;
        if (!midi_ports->output_name.empty())
            lines.push_back(fmt::format("MIDI OUT {}: {}", midi_ports->output_name, MIDI_NOT_ANSWERING));
        if (!midi_ports->input_name.empty())
            lines.push_back(fmt::format("MIDI IN {}: {}", midi_ports->input_name, MIDI_NOT_ANSWERING));
        set_status_message_owned(join_lines(lines));
        midi_opening_late_said = true;
        return;
    }
    midi_opening.reset();
    midi_ports = install_midi_ports(std::move(*opened), midi_out_port);
    const bool all_open = midi_ports->status.empty();
    const bool say = outage.midi_opening_ended(all_open);
    if (all_open) return;
    // A port the settings name that did not open is missing: it is asked
    // for again, on the system it was looked for on, until it opens. The
    // opening the settings asked for says why; a try of missing ports says
    // it again whenever the status bar has nothing else to show, so that
    // the bar keeps coming back to the ports for as long as they are missing.
    if (say || !status_message_shows()) set_status_message_owned(join_lines(midi_ports->status));
    if (!outage.lost(SoundOutage::Part::Midi))
        outage.lose(SoundOutage::Part::Midi, midi_ports->status.front(), clock_now(), midi_ports->system);
}

void App::follow_midi_ends() {
    if (midi_ports && !midi_opening) {
        if (std::optional<std::string> why = midi_ports_ended(*midi_ports)) {
            const std::optional<SoundSystem> system = midi_ports->system;
            midi_ports.reset();
            replace_midi_out(*midi_out_port, nullptr);
            // What the layer keeps of the gone service goes now, before the
            // audio system is asked again (the sound server's client library
            // cleans such leftovers up on its next opening).
            if (midi_layer) midi_layer->release();
            set_status_message_owned(
                fmt::format("The MIDI ports closed ({}). They open again as soon as it is back", *why));
            std::fprintf(stderr, "MIDI ports closed: %s\n", why->c_str());
            outage.lose(SoundOutage::Part::Midi, std::move(*why), clock_now(), system);
            return;
        }
    }
    if (midi_opening || !outage.midi_due(clock_now())) return;
    outage.trying_midi(clock_now());
    midi_ports.reset();
    open_wanted_midi_ports();
    // The settings want no port any more: nothing is lost.
    if (!midi_opening && midi_ports && midi_ports->input_name.empty() && midi_ports->output_name.empty())
        outage.back(SoundOutage::Part::Midi);
}

}  // namespace quill
