// An in-process MIDI port layer for tests: the test names the ports, pumps
// deliveries into connected inputs and reads what was sent, reset and closed
// on the outputs.
//
//   MidiPortDouble ports;
//   ports.set_outputs({"Synth"});
//   ... open_midi_ports(ports, "", "Synth", ...) ...
//   ports.events()  // every send, reset and close, in order
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/midi/midi_port_layer.hpp"
#include "util/held_work.hpp"

namespace quill {

struct MidiDoubleEvent {
    enum class Kind { Send, Reset, Close };
    Kind kind;
    std::size_t port;                 // output index at opening
    std::uint64_t connection;         // 1 for the first connection opened, and so on
    std::vector<std::uint8_t> bytes;  // what was sent (Send only)

    bool operator==(const MidiDoubleEvent&) const = default;
};

class MidiPortDouble final : public MidiPortLayer {
public:
    MidiPortDouble();

    // The ports listed from now on; nothing is an unreadable name.
    // Thread: test
    void set_inputs(std::vector<std::optional<std::string>> names);
    void set_outputs(std::vector<std::optional<std::string>> names);
    // Opening this output (or connecting this input) fails with `why`
    // (a text: a failure for good), until admit_output (admit_input).
    void refuse_output(std::size_t index, Error why);
    void refuse_input(std::size_t index, Error why);
    void refuse_output(std::size_t index, std::string text) { refuse_output(index, Error{std::move(text)}); }
    void refuse_input(std::size_t index, std::string text) { refuse_input(index, Error{std::move(text)}); }
    void admit_output(std::size_t index);
    // Sends on this output fail with `text` (it records nothing) from now on.
    void fail_sends(std::size_t index, std::string text);
    // The service goes away: every connection open now says so with `reason`
    // (connections opened later do not).
    void end_connections(std::string reason);
    // The open output (input) connection at `index` alone goes away with
    // `reason` (its peer's port went away): the service and the other
    // connections stay.
    void end_output(std::size_t index, std::string reason);
    void end_input(std::size_t index, std::string reason);
    // The process cycles every connection says its client has run (none: the
    // layer does not tell, as at first).
    void set_cycles(std::optional<std::uint64_t> count);
    // The output and input connections opened so far.
    std::uint64_t outputs_opened() const;
    std::uint64_t inputs_opened() const;

    // Calls the handler of the input connected at `index` as the service
    // would; false when that input is not connected.
    // Thread: test (plays the service's input thread)
    bool deliver(std::size_t index, std::span<const std::uint8_t> bytes, double stamp = 0.0);
    bool input_connected(std::size_t index) const;

    // Everything the outputs did so far, in order.
    // Thread: any
    std::vector<MidiDoubleEvent> events() const;
    // The messages sent so far, in order, on any connection.
    std::vector<std::vector<std::uint8_t>> sent() const;

    // The system the listings say they were made on, and the system each
    // serve_only() kept the layer to (none: any).
    // Thread: test (as the layer's caller)
    std::optional<SoundSystem> serves;
    std::vector<std::optional<SoundSystem>> served_only;
    void serve_only(std::optional<SoundSystem> only) override { served_only.push_back(only); }
    std::optional<SoundSystem> system() override { return serves; }
    // Why the system lists no port although it is there (none: it answered).
    std::optional<Error> listing_failure;
    std::optional<Error> unavailable() override { return listing_failure; }

    // Work given to beside() waits while `held.hold` is set, until
    // run_beside(), as on a service that answers late.
    HeldWork<MidiPortLayer> held;
    void beside(std::function<void(MidiPortLayer& layer)> work) override { held.give(std::move(work), *this); }
    std::size_t run_beside() { return held.run(*this); }

    std::vector<std::optional<std::string>> input_ports() override;
    std::vector<std::optional<std::string>> output_ports() override;
    Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t index) override;
    Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t index,
                                                            MidiInHandler handler) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace quill
