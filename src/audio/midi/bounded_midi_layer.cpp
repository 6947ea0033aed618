#include "audio/midi/bounded_midi_layer.hpp"

#include <utility>

#include "util/call_runner.hpp"

namespace quill {

namespace {

// Drops a connection on the runner's thread, since closing a port waits on
// the service too: the call holds the only reference. One that cannot be
// closed in time stays with that thread (or is kept when the runner is stuck
// already), and an input may still call its handler then.
template <class Connection>
void close_on(CallRunner& runner, std::unique_ptr<Connection>& connection, std::chrono::milliseconds limit) {
    std::shared_ptr<Connection> held = std::move(connection);
    static_cast<void>(runner.run([held = std::move(held)]() mutable { held.reset(); }, limit));
}

class BoundedOut final : public MidiOutConnection {
public:
    BoundedOut(std::shared_ptr<CallRunner> runner, std::unique_ptr<MidiOutConnection> inner,
               std::chrono::milliseconds limit)
        : runner_(std::move(runner)), inner_(std::move(inner)), limit_(limit) {}
    ~BoundedOut() override { close_on(*runner_, inner_, limit_); }

    Status send(std::span<const std::uint8_t> bytes) override { return inner_->send(bytes); }
    void reset() override { inner_->reset(); }

private:
    std::shared_ptr<CallRunner> runner_;
    std::unique_ptr<MidiOutConnection> inner_;
    std::chrono::milliseconds limit_;
};

class BoundedIn final : public MidiInConnection {
public:
    BoundedIn(std::shared_ptr<CallRunner> runner, std::unique_ptr<MidiInConnection> inner,
              std::chrono::milliseconds limit)
        : runner_(std::move(runner)), inner_(std::move(inner)), limit_(limit) {}
    ~BoundedIn() override { close_on(*runner_, inner_, limit_); }

private:
    std::shared_ptr<CallRunner> runner_;
    std::unique_ptr<MidiInConnection> inner_;
    std::chrono::milliseconds limit_;
};

}  // namespace

BoundedMidiLayer::BoundedMidiLayer(MidiPortLayer& inner, std::chrono::milliseconds limit)
    : inner_(&inner), runner_(std::make_shared<CallRunner>()), limit_(limit) {}

bool BoundedMidiLayer::stuck() const noexcept { return runner_->stuck(); }

std::vector<std::optional<std::string>> BoundedMidiLayer::input_ports() {
    return runner_->call([inner = inner_] { return inner->input_ports(); }, limit_)
        .value_or(std::vector<std::optional<std::string>>{});
}

std::vector<std::optional<std::string>> BoundedMidiLayer::output_ports() {
    return runner_->call([inner = inner_] { return inner->output_ports(); }, limit_)
        .value_or(std::vector<std::optional<std::string>>{});
}

Result<std::unique_ptr<MidiOutConnection>> BoundedMidiLayer::open_output(std::size_t index) {
    auto opened = runner_->call([inner = inner_, index] { return inner->open_output(index); }, limit_);
    if (!opened) return Error{MIDI_NOT_ANSWERING};
    if (!*opened) return Error{opened->error()};
    std::unique_ptr<MidiOutConnection> out = std::make_unique<BoundedOut>(runner_, std::move(**opened), limit_);
    return out;
}

Result<std::unique_ptr<MidiInConnection>> BoundedMidiLayer::connect_input(std::size_t index, MidiInHandler handler) {
    auto connected = runner_->call(
        [inner = inner_, index, handler = std::move(handler)]() mutable {
            return inner->connect_input(index, std::move(handler));
        },
        limit_);
    if (!connected) return Error{MIDI_NOT_ANSWERING};
    if (!*connected) return Error{connected->error()};
    std::unique_ptr<MidiInConnection> in = std::make_unique<BoundedIn>(runner_, std::move(**connected), limit_);
    return in;
}

}  // namespace quill
