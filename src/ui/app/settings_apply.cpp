// The device settings brought to the engine and the MIDI ports.
//
// The MIDI ports the settings name open beside the interface. A port that
// did not open, or that went away since (with its sound server, or alone
// with its peer's port), is missing: it is asked for again every
// OUTPUT_RETRY_INTERVAL, on the system it was looked for on, until it opens.
// A try opens only what is missing: a port that is open stays as it is,
// with every route to it, and is never reset by a try. Only a change of the
// names in the settings reopens both, as the settings ask, on any system.
// Why a port is missing is said when the settings' opening fails, when the
// port goes away, and again only when the reason is a new one.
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

// Whether the user is to hear of `now`, told `said` last.
bool new_reason(const std::optional<MidiPortMissing>& said, const std::optional<MidiPortMissing>& now) {
    return now && (!said || !said->same_reason(*now));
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
    // So is what was missing of the old names.
    midi_opening.reset();
    midi_ports.reset();
    replace_midi_out(*midi_out_port, nullptr);
    outage.back(SoundOutage::Part::Midi);
    midi_said = {};
    midi_ports = MidiPorts{};  // closed, as opposed to never opened
    midi_ports->out = midi_out_port;
    if ((want_in.empty() && want_out.empty()) || !midi_layer) return;

    // Meanwhile the ports hold the names asked for, unconnected. They are
    // looked for as at the start, on any system.
    midi_ports->input_name = want_in;
    midi_ports->output_name = want_out;
    start_midi_opening(want_in, want_out, std::nullopt, false);
}

void App::start_midi_opening(std::string input_name, std::string output_name, std::optional<SoundSystem> only,
                             bool try_of_missing) {
    std::shared_ptr<RepaintRequests> repaint = ui_context;
    RepaintRequest request_repaint = [repaint] {
        if (repaint) repaint->request_repaint();
    };
    MidiOpening& opening = midi_opening.emplace();
    opening.began = clock_now();
    opening.try_of_missing = try_of_missing;
    opening.input_name = input_name;
    opening.output_name = output_name;
    midi_layer->beside([giver = opening.result.giver(), in = std::move(input_name), out = std::move(output_name),
                        request_repaint, only](MidiPortLayer& layer) {
        layer.serve_only(only);
        giver.give(open_midi_connections(layer, in, out, request_repaint));
        request_repaint();  // taken over in the next frame
    });
    follow_midi_opening();
}

void App::say_missing_midi_ports(const std::optional<MidiPortMissing>& output,
                                 const std::optional<MidiPortMissing>& input, bool try_of_missing) {
    const bool say = !try_of_missing || new_reason(midi_said.output, output) || new_reason(midi_said.input, input);
    if (output) midi_said.output = output;
    if (input) midi_said.input = input;
    std::vector<std::string> lines;
    for (const auto* missing : {&output, &input})
        if (*missing) lines.push_back((*missing)->line);
    if (say && !lines.empty()) set_status_message_owned(join_lines(lines));
}

void App::follow_midi_opening() {
    if (!midi_opening || !midi_ports) return;
    std::optional<OpenedMidiPorts> opened = midi_opening->result.take();
    if (!opened) {
        // An opening the MIDI system has not answered within a call's limit
        // leaves its ports missing: said as not answering, once, and taken
        // over whenever it ends.
        if (midi_opening->late_said || clock_now() - midi_opening->began < MIDI_CALL_LIMIT) return;
        midi_opening->late_said = true;
        const auto late = [](const std::string& name, const char* kind) -> std::optional<MidiPortMissing> {
            if (name.empty()) return std::nullopt;
            return MidiPortMissing{MidiPortMissing::Cause::NotAnswering,
                                   fmt::format("{} {}: {}", kind, name, MIDI_NOT_ANSWERING)};
        };
        say_missing_midi_ports(late(midi_opening->output_name, "MIDI OUT"), late(midi_opening->input_name, "MIDI IN"),
                               midi_opening->try_of_missing);
        return;
    }
    const bool try_of_missing = midi_opening->try_of_missing;
    midi_opening.reset();
    const std::optional<MidiPortMissing> output = opened->ports.output_missing;
    const std::optional<MidiPortMissing> input = opened->ports.input_missing;
    // A direction that opened is back: its next loss is said anew.
    if (!opened->ports.output_name.empty() && !output) midi_said.output.reset();
    if (!opened->ports.input_name.empty() && !input) midi_said.input.reset();
    take_opened_midi_ports(*midi_ports, std::move(*opened));
    if (midi_ports->status.empty()) {
        outage.back(SoundOutage::Part::Midi);
        return;
    }
    say_missing_midi_ports(output, input, try_of_missing);
    if (!outage.lost(SoundOutage::Part::Midi))
        outage.lose(SoundOutage::Part::Midi, midi_ports->status.front(), clock_now(), midi_ports->system);
}

void App::follow_midi_ends() {
    if (midi_ports) {
        const MidiPortsEnded ended = midi_ports_ended(*midi_ports);
        // Each port that went away is missing from now on, as that is said.
        const auto lose = [&](bool output, MidiPortMissing::Cause cause, const std::string& why) {
            const std::string& name = output ? midi_ports->output_name : midi_ports->input_name;
            if (name.empty()) return;
            MidiPortMissing missing{cause, fmt::format("{} {}: {}", output ? "MIDI OUT" : "MIDI IN", name, why)};
            (output ? midi_said.output : midi_said.input) = missing;
            close_missing_midi_port(*midi_ports, output, std::move(missing));
        };
        const MidiPortEnd* service = ended.output && ended.output->service  ? &*ended.output
                                     : ended.input && ended.input->service ? &*ended.input
                                                                           : nullptr;
        if (service) {
            // The service went away, and every port with it; the client the
            // layer kept there goes too, before the system is asked again
            // (the sound server's client library cleans such leftovers up on
            // its next opening). A try running for a missing port goes with
            // them: what it opens is closed.
            const std::string why = service->why;
            midi_opening.reset();
            lose(true, MidiPortMissing::Cause::Unreachable, why);
            lose(false, MidiPortMissing::Cause::Unreachable, why);
            if (midi_layer) midi_layer->release();
            set_status_message_owned(
                fmt::format("The MIDI ports closed ({}). They open again as soon as it is back", why));
            std::fprintf(stderr, "MIDI ports closed: %s\n", why.c_str());
            outage.lose(SoundOutage::Part::Midi, why, clock_now(), midi_ports->system);
        } else if (ended.output || ended.input) {
            // A port went away alone (its peer's port): it alone closes and
            // is missing; the other stays as it is, with its routes.
            std::vector<std::string> lines;
            if (ended.output) {
                lose(true, MidiPortMissing::Cause::NotListed, ended.output->why);
                lines.push_back(midi_said.output->line);
            }
            if (ended.input) {
                lose(false, MidiPortMissing::Cause::NotListed, ended.input->why);
                lines.push_back(midi_said.input->line);
            }
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
            set_status_message_owned(join_lines(lines) + (lines.size() == 1
                                                              ? ". It opens again as soon as the port is back"
                                                              : ". They open again as soon as the ports are back"));
            if (!outage.lost(SoundOutage::Part::Midi))
                outage.lose(SoundOutage::Part::Midi, lines.front(), clock_now(), midi_ports->system);
        }
    }
    follow_midi_cycles();
    if (midi_opening || !outage.midi_due(clock_now())) return;
    try_missing_midi_ports();
}

void App::follow_midi_cycles() {
    if (!midi_ports) {
        midi_watch.forget();
        return;
    }
    const MidiOutConnection* output = midi_out_port->connection.get();
    const void* source = output ? static_cast<const void*>(output) : static_cast<const void*>(midi_ports->input.get());
    switch (midi_watch.follow(source, midi_ports_cycles(*midi_ports), clock_now(), stream_watches.output.stalled())) {
        case CycleWatch::Change::Stalled: set_status_message(MIDI_PORTS_STALLED); break;
        case CycleWatch::Change::Resumed: set_status_message(MIDI_PORTS_BACK); break;
        case CycleWatch::Change::None: break;
    }
}

void App::try_missing_midi_ports() {
    if (!midi_ports || midi_opening || !midi_layer) return;
    outage.trying(SoundOutage::Part::Midi, clock_now());
    const bool output = !midi_ports->output_name.empty() && !midi_out_port->connection;
    const bool input = !midi_ports->input_name.empty() && !midi_ports->input;
    // The settings want no port any more, or every port is open: nothing is missing.
    if (!output && !input) {
        outage.back(SoundOutage::Part::Midi);
        return;
    }
    start_midi_opening(input ? midi_ports->input_name : std::string(), output ? midi_ports->output_name : std::string(),
                       outage.kept_to(SoundOutage::Part::Midi), true);
}

}  // namespace quill
