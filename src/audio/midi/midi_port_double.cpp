/*
 * Simulates MIDI ports in memory: callers set the port lists, refusals, failures and endings, and
 * read back what was sent. The port object and its connections hold one shared state behind one
 * mutex, so a connection can outlive the object that opened it. Opening a port gives the
 * connection an id from a running count; output connections then append their sends, resets and
 * closing to an event list, while input connections register a handler that deliver() calls.
 */
#include "audio/midi/midi_port_double.hpp"

#include <utility>

namespace quill {

// The mutex is not recursive, and ended(), end_alone() and record() take it themselves, so a
// caller must not hold it when calling them.
struct MidiPortDouble::Shared {
    mutable std::mutex mutex;
    std::vector<std::optional<std::string>> inputs;
    std::vector<std::optional<std::string>> outputs;
    // Refusals, failures and handlers are keyed by port index, not by name: they stay with the
    // index when the port lists are replaced.
    std::map<std::size_t, Error> refused_outputs;
    std::map<std::size_t, Error> refused_inputs;
    std::map<std::size_t, std::string> failing_sends;
    std::map<std::size_t, std::shared_ptr<MidiInHandler>> handlers;
    std::vector<MidiDoubleEvent> events;
    // Each count is also the id of the newest connection of its direction. Ids start at 1, so the
    // initial "ended through" value of 0 covers no connection.
    std::uint64_t connections = 0;
    std::uint64_t input_connections = 0;
    // Connections opened up to these counts went away with the service.
    std::uint64_t outputs_ended_through = 0;
    std::uint64_t inputs_ended_through = 0;
    std::string end_reason;
    // Connections that went away alone, by id.
    std::map<std::uint64_t, std::string> outputs_ended, inputs_ended;
    // The open connections by port index, by id.
    std::map<std::size_t, std::uint64_t> open_outputs, open_inputs;
    std::optional<std::uint64_t> cycles;

    std::optional<MidiPortEnd> ended(std::uint64_t id, bool input) const {
        std::lock_guard lock(mutex);
        // After three outputs were opened, end_connections() sets the limit to 3: ids 1 to 3
        // report the end with the client flag true, while a fourth opened later has id 4 and is
        // not affected. This check comes first, so it wins over an end of the connection alone.
        if (id <= (input ? inputs_ended_through : outputs_ended_through)) return MidiPortEnd{end_reason, true};
        const auto& alone = input ? inputs_ended : outputs_ended;
        if (const auto it = alone.find(id); it != alone.end()) return MidiPortEnd{it->second, false};
        return std::nullopt;
    }

    void end_alone(std::size_t index, bool input, std::string reason) {
        std::lock_guard lock(mutex);
        const auto& open = input ? open_inputs : open_outputs;
        // The reason is stored under the id, not the index, so a connection opened later on the
        // same port does not inherit it. Without an open connection at the index nothing happens.
        if (const auto it = open.find(index); it != open.end())
            (input ? inputs_ended : outputs_ended)[it->second] = std::move(reason);
    }

    void record(MidiDoubleEvent event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
};

namespace {

class DoubleOut final : public MidiOutConnection {
public:
    DoubleOut(std::shared_ptr<MidiPortDouble::Shared> shared, std::size_t port, std::uint64_t id)
        : shared_(std::move(shared)), port_(port), id_(id) {}
    ~DoubleOut() override {
        {
            std::lock_guard lock(shared_->mutex);
            // An output index can be opened again while an earlier connection still exists. If
            // port 0 was opened as id 1 and then as id 2, the entry holds 2, and closing id 1 must
            // leave it there.
            if (const auto it = shared_->open_outputs.find(port_); it != shared_->open_outputs.end() && it->second == id_)
                shared_->open_outputs.erase(it);
        }
        // The lock above is released by now, because record() takes the same mutex.
        shared_->record({MidiDoubleEvent::Kind::Close, port_, id_, {}});
    }
    Status send(std::span<const std::uint8_t> bytes) override {
        {
            std::lock_guard lock(shared_->mutex);
            const auto it = shared_->failing_sends.find(port_);
            // A failing send leaves no event behind. The text is looked up on each send, so it
            // also affects connections that were already open.
            if (it != shared_->failing_sends.end()) return Error{it->second};
        }
        shared_->record({MidiDoubleEvent::Kind::Send, port_, id_, {bytes.begin(), bytes.end()}});
        return {};
    }
    void reset() override { shared_->record({MidiDoubleEvent::Kind::Reset, port_, id_, {}}); }
    std::optional<MidiPortEnd> ended() const override { return shared_->ended(id_, false); }
    std::optional<std::uint64_t> cycles() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->cycles;
    }

private:
    std::shared_ptr<MidiPortDouble::Shared> shared_;
    std::size_t port_;
    std::uint64_t id_;
};

class DoubleIn final : public MidiInConnection {
public:
    DoubleIn(std::shared_ptr<MidiPortDouble::Shared> shared, std::size_t port, std::uint64_t id)
        : shared_(std::move(shared)), port_(port), id_(id) {}
    ~DoubleIn() override {
        std::lock_guard lock(shared_->mutex);
        // No id check is needed as for outputs: connect_input() refuses an index that still has a
        // handler, so the entries can only be this connection's.
        shared_->handlers.erase(port_);
        shared_->open_inputs.erase(port_);
    }
    std::optional<MidiPortEnd> ended() const override { return shared_->ended(id_, true); }
    std::optional<std::uint64_t> cycles() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->cycles;
    }

private:
    std::shared_ptr<MidiPortDouble::Shared> shared_;
    std::size_t port_;
    std::uint64_t id_;
};

}  // namespace

MidiPortDouble::MidiPortDouble() : shared_(std::make_shared<Shared>()) {}

void MidiPortDouble::set_inputs(std::vector<std::optional<std::string>> names) {
    std::lock_guard lock(shared_->mutex);
    shared_->inputs = std::move(names);
}

void MidiPortDouble::set_outputs(std::vector<std::optional<std::string>> names) {
    std::lock_guard lock(shared_->mutex);
    shared_->outputs = std::move(names);
}

void MidiPortDouble::refuse_output(std::size_t index, Error why) {
    std::lock_guard lock(shared_->mutex);
    shared_->refused_outputs[index] = std::move(why);
}

void MidiPortDouble::refuse_input(std::size_t index, Error why) {
    std::lock_guard lock(shared_->mutex);
    shared_->refused_inputs[index] = std::move(why);
}

void MidiPortDouble::admit_output(std::size_t index) {
    std::lock_guard lock(shared_->mutex);
    shared_->refused_outputs.erase(index);
}

void MidiPortDouble::fail_sends(std::size_t index, std::string text) {
    std::lock_guard lock(shared_->mutex);
    shared_->failing_sends[index] = std::move(text);
}

void MidiPortDouble::end_connections(std::string reason) {
    std::lock_guard lock(shared_->mutex);
    // Taking the current counts as limits ends closed and open connections alike, without walking
    // through them. A later call also replaces the reason that earlier ended connections report.
    shared_->outputs_ended_through = shared_->connections;
    shared_->inputs_ended_through = shared_->input_connections;
    shared_->end_reason = std::move(reason);
}

void MidiPortDouble::end_output(std::size_t index, std::string reason) {
    shared_->end_alone(index, false, std::move(reason));
}

void MidiPortDouble::end_input(std::size_t index, std::string reason) {
    shared_->end_alone(index, true, std::move(reason));
}

void MidiPortDouble::set_cycles(std::optional<std::uint64_t> count) {
    std::lock_guard lock(shared_->mutex);
    shared_->cycles = count;
}

std::uint64_t MidiPortDouble::outputs_opened() const {
    // Counts successful openings, including connections closed since; a refused attempt does not
    // add to it.
    std::lock_guard lock(shared_->mutex);
    return shared_->connections;
}

std::uint64_t MidiPortDouble::inputs_opened() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->input_connections;
}

bool MidiPortDouble::deliver(std::size_t index, std::span<const std::uint8_t> bytes,
                             double stamp) {
    // The shared pointer keeps the handler alive if its connection closes during the call. The
    // call is made after the lock is released, so the handler may itself use this object or close
    // a connection without deadlock.
    std::shared_ptr<MidiInHandler> handler;
    {
        std::lock_guard lock(shared_->mutex);
        const auto it = shared_->handlers.find(index);
        if (it == shared_->handlers.end()) return false;
        handler = it->second;
    }
    (*handler)(stamp, bytes, 0);
    return true;
}

bool MidiPortDouble::input_connected(std::size_t index) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->handlers.count(index) != 0;
}

std::vector<MidiDoubleEvent> MidiPortDouble::events() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->events;
}

std::vector<std::vector<std::uint8_t>> MidiPortDouble::sent() const {
    std::vector<std::vector<std::uint8_t>> out;
    // events() returns a copy, so moving the bytes out of it leaves the recorded list intact.
    for (auto& e : events())
        if (e.kind == MidiDoubleEvent::Kind::Send) out.push_back(std::move(e.bytes));
    return out;
}

std::vector<std::optional<std::string>> MidiPortDouble::input_ports() {
    std::lock_guard lock(shared_->mutex);
    return shared_->inputs;
}

std::vector<std::optional<std::string>> MidiPortDouble::output_ports() {
    std::lock_guard lock(shared_->mutex);
    return shared_->outputs;
}

Result<std::unique_ptr<MidiOutConnection>> MidiPortDouble::open_output(std::size_t index) {
    std::lock_guard lock(shared_->mutex);
    if (index >= shared_->outputs.size()) return Error{"no such port"};
    // Range and refusal are checked before the count goes up, so a failed opening uses no id.
    if (const auto it = shared_->refused_outputs.find(index); it != shared_->refused_outputs.end())
        return it->second;
    // The increment comes first, so the first output gets id 1; the count read on the next line is
    // the same id, as the lock is still held.
    shared_->open_outputs[index] = ++shared_->connections;
    return std::unique_ptr<MidiOutConnection>(std::make_unique<DoubleOut>(shared_, index, shared_->connections));
}

Result<std::unique_ptr<MidiInConnection>> MidiPortDouble::connect_input(std::size_t index,
                                                                        MidiInHandler handler) {
    std::lock_guard lock(shared_->mutex);
    if (index >= shared_->inputs.size()) return Error{"no such port"};
    if (const auto it = shared_->refused_inputs.find(index); it != shared_->refused_inputs.end())
        return it->second;
    // An input that has ended still occupies its index, and still receives deliveries, until its
    // connection object is destroyed.
    if (shared_->handlers.count(index)) return Error{"the port is in use"};
    shared_->handlers[index] = std::make_shared<MidiInHandler>(std::move(handler));
    shared_->open_inputs[index] = ++shared_->input_connections;
    return std::unique_ptr<MidiInConnection>(std::make_unique<DoubleIn>(shared_, index, shared_->input_connections));
}

}  // namespace quill
