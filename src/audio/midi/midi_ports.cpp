/*
 * Finds one output and one input by exact name on a MidiPortLayer, opens them, and turns each
 * failure into a status line with a cause instead of an error return. An opening runs in two
 * steps: open_midi_connections makes the layer calls and collects the result in an
 * OpenedMidiPorts, then install_midi_ports or take_opened_midi_ports moves that into the MidiPorts
 * in use. Sending and replacing the output both hold the mutex of the shared MidiOutPort, while
 * the queries for ended ports and cycles read the connection without it.
 */
#include "audio/midi/midi_ports.hpp"

#include <fmt/format.h>

#include <utility>

#include "audio/midi/midi_rtmidi.hpp"

namespace quill {

namespace {

// Positions in the result are not layer indices: {"A", none, "B"} gives {"A", "B"}, with "B" at 1
// here but at 2 in the layer. Opening therefore searches the unfiltered list.
std::vector<std::string> readable(std::vector<std::optional<std::string>> ports) {
    std::vector<std::string> names;
    for (auto& p : ports)
        if (p) names.push_back(std::move(*p));
    return names;
}

// With two ports of the same name the first one wins. An unreadable name never matches but still
// counts, so the index returned fits open_output and connect_input.
std::optional<std::size_t> find_port(const std::vector<std::optional<std::string>>& ports,
                                     std::string_view name) {
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i] && *ports[i] == name) return i;
    return std::nullopt;
}

}  // namespace

Status midi_port_send(MidiOutPort& port, std::span<const std::uint8_t> bytes) {
    // Held over both the check and the send, so replace_midi_out cannot destroy the connection
    // while a message is going out.
    std::lock_guard lock(port.mutex);
    if (!port.connection) return Error{NO_MIDI_OUTPUT};
    return port.connection->send(bytes);
}

void replace_midi_out(MidiOutPort& port, std::unique_ptr<MidiOutConnection> next) {
    std::lock_guard lock(port.mutex);
    if (port.connection) {
        // Silences the device while the connection still exists; the next line resets the
        // unique_ptr, which destroys it.
        port.connection->reset();
        port.connection.reset();  // closes it before the new one is stored
    }
    port.connection = std::move(next);
}

std::vector<std::string> midi_input_names(MidiPortLayer& layer) {
    return readable(layer.input_ports());
}

std::vector<std::string> midi_output_names(MidiPortLayer& layer) {
    return readable(layer.output_ports());
}

std::vector<std::string> midi_input_names() { return midi_input_names(system_midi_layer()); }

std::vector<std::string> midi_output_names() { return midi_output_names(system_midi_layer()); }

OpenedMidiPorts open_midi_connections(MidiPortLayer& layer, std::string_view input_name,
                                      std::string_view output_name, RepaintRequest request_repaint,
                                      std::size_t sysex_limit) {
    OpenedMidiPorts opened;
    MidiPorts& ports = opened.ports;
    ports.input_name = std::string(input_name);
    ports.output_name = std::string(output_name);
    using Cause = MidiPortMissing::Cause;
    // The same text goes to the status list and to the direction's record, so it is copied first
    // and moved second.
    const auto missing = [&](std::optional<MidiPortMissing>& direction, Cause cause, std::string line) {
        ports.status.push_back(line);
        direction = MidiPortMissing{cause, std::move(line)};
    };
    const auto refused = [&](std::optional<MidiPortMissing>& direction, std::string_view kind,
                             std::string_view name, const Error& why) {
        // An error with both flags set counts as NotAnswering, since that flag is tested first.
        const Cause cause = why.not_answering ? Cause::NotAnswering : why.unreachable ? Cause::Unreachable : Cause::Refused;
        missing(direction, cause, fmt::format("{} {}: {}", kind, name, why.text));
    };
    // A port not listed, or not listed because its system did not answer.
    const auto not_found = [&](std::optional<MidiPortMissing>& direction, std::string_view kind,
                               std::string_view name) {
        // Meaningful only after a listing, because the layer answers for the last one it made;
        // both callers have just listed their direction.
        if (std::optional<Error> why = layer.unavailable()) refused(direction, kind, name, *why);
        else missing(direction, Cause::NotListed, fmt::format("{} {}: not found", kind, name));
    };

    if (!output_name.empty()) {
        if (const auto index = find_port(layer.output_ports(), output_name)) {
            auto out = layer.open_output(*index);
            if (out) opened.output = std::move(*out);
            else refused(ports.output_missing, "MIDI OUT", output_name, out.failure());
        } else {
            not_found(ports.output_missing, "MIDI OUT", output_name);
        }
    }

    if (!input_name.empty()) {
        if (const auto index = find_port(layer.input_ports(), input_name)) {
            auto [sender, receiver] = midi_in_channel();
            // Shared with the handler, so the state lives as long as the layer keeps a copy of the
            // handler, even after this function has returned.
            auto state = std::make_shared<MidiInputState>(
                MidiInputState{std::move(sender), std::move(request_repaint), {}, false, sysex_limit});
            auto connected = layer.connect_input(
                *index, [state](double, std::span<const std::uint8_t> bytes, std::uint64_t lost) {
                    if (lost > 0) midi_input_lost(*state);
                    else midi_input_callback(*state, bytes);
                });
            if (connected) {
                ports.input = std::move(*connected);
                ports.receiver.emplace(std::move(receiver));
            } else {
                refused(ports.input_missing, "MIDI IN", input_name, connected.failure());
            }
        } else {
            not_found(ports.input_missing, "MIDI IN", input_name);
        }
    }
    // With both names empty nothing was listed, so the layer is not asked and the system stays
    // none.
    if (!output_name.empty() || !input_name.empty()) ports.system = layer.system();
    return opened;
}

MidiPorts install_midi_ports(OpenedMidiPorts opened, std::shared_ptr<MidiOutPort> port) {
    if (!port) port = std::make_shared<MidiOutPort>();
    // A failed opening brings a null output here, which still resets and closes the old connection
    // and leaves the place empty.
    replace_midi_out(*port, std::move(opened.output));
    opened.ports.out = std::move(port);
    return std::move(opened.ports);
}

namespace {

void restate_status(MidiPorts& ports) {
    ports.status.clear();
    for (const auto* missing : {&ports.output_missing, &ports.input_missing})
        if (*missing) ports.status.push_back((*missing)->line);
}

}  // namespace

void close_missing_midi_port(MidiPorts& ports, bool output, MidiPortMissing why) {
    if (output) {
        // The MidiOutPort itself stays, so others sharing it get NO_MIDI_OUTPUT from their next
        // send.
        if (ports.out) replace_midi_out(*ports.out, nullptr);
        ports.output_missing = std::move(why);
    } else {
        ports.input.reset();
        ports.receiver.reset();
        ports.input_missing = std::move(why);
    }
    restate_status(ports);
}

void take_opened_midi_ports(MidiPorts& ports, OpenedMidiPorts opened) {
    MidiPorts& got = opened.ports;
    // A non-empty name marks a direction that was asked for. If only the output was, the input,
    // its receiver and its missing record stay as they are.
    if (!got.output_name.empty()) {
        if (opened.output) {
            if (!ports.out) ports.out = std::make_shared<MidiOutPort>();
            replace_midi_out(*ports.out, std::move(opened.output));
        }
        // Assigned on success too, when it is none and so clears the earlier reason.
        ports.output_missing = std::move(got.output_missing);
    }
    if (!got.input_name.empty()) {
        ports.input = std::move(got.input);
        ports.receiver = std::move(got.receiver);
        ports.input_missing = std::move(got.input_missing);
    }
    if (got.system) ports.system = got.system;
    restate_status(ports);
}

MidiPorts open_midi_ports(MidiPortLayer& layer, std::string_view input_name,
                          std::string_view output_name, std::shared_ptr<MidiOutPort> port,
                          RepaintRequest request_repaint, std::size_t sysex_limit) {
    // The new output is opened before the old one is reset and closed, so for a moment both
    // connections exist.
    return install_midi_ports(
        open_midi_connections(layer, input_name, output_name, std::move(request_repaint), sysex_limit),
        std::move(port));
}

void midi_send(const MidiPorts& ports, std::span<const std::uint8_t> bytes) {
    (void)midi_send_checked(ports, bytes);
}

Status midi_send_checked(const MidiPorts& ports, std::span<const std::uint8_t> bytes) {
    if (!ports.out) return Error{NO_MIDI_OUTPUT};
    return midi_port_send(*ports.out, bytes);
}

// Takes the mutex, so it can wait for a send in progress. A connection that has ended still counts
// until it is replaced or closed.
bool midi_out_connected(const MidiPorts& ports) {
    if (!ports.out) return false;
    std::lock_guard lock(ports.out->mutex);
    return ports.out->connection != nullptr;
}

namespace {

// The output connection, read without the mutex: only the user-interface
// thread changes it, and asking it is safe on any thread.
const MidiOutConnection* open_output(const MidiPorts& ports) {
    return ports.out ? ports.out->connection.get() : nullptr;
}

}  // namespace

MidiPortsEnded midi_ports_ended(const MidiPorts& ports) {
    MidiPortsEnded ended;
    if (const MidiOutConnection* output = open_output(ports)) ended.output = output->ended();
    if (ports.input) ended.input = ports.input->ended();
    return ended;
}

std::optional<std::uint64_t> midi_ports_cycles(const MidiPorts& ports) {
    // An open output decides alone: if it tells no cycles the result is none, and the input is not
    // asked.
    if (const MidiOutConnection* output = open_output(ports)) return output->cycles();
    if (ports.input) return ports.input->cycles();
    return std::nullopt;
}

}  // namespace quill
