/*
 * Passes each port call to the wrapped layer through a shared CallRunner and turns a call without
 * a result within the limit into a plain answer: no system, an empty list or a not-answering
 * error. Opened connections come back wrapped; they hold the same runner, so they can still hand
 * it their closing after the layer is gone. Work posted there captures the wrapped layer's pointer
 * rather than this object, which may be destroyed before the work runs.
 */
#include "audio/midi/bounded_midi_layer.hpp"

#include <utility>

#include "util/call_runner.hpp"

namespace quill {

namespace {

// Drops a connection on the runner's thread, since closing a port waits on
// the service too; nobody waits for it. The work holds the only reference.
template <class Connection>
void close_on(CallRunner& runner, std::unique_ptr<Connection>& connection) {
    // A lambda that captured the unique_ptr could not be copied; one that holds a shared_ptr can.
    std::shared_ptr<Connection> held = std::move(connection);
    // The explicit reset() closes the port while the work runs, not whenever the lambda itself is
    // destroyed.
    runner.post([held = std::move(held)]() mutable { held.reset(); });
}

class BoundedOut final : public MidiOutConnection {
public:
    BoundedOut(std::shared_ptr<CallRunner> runner, std::unique_ptr<MidiOutConnection> inner)
        : runner_(std::move(runner)), inner_(std::move(inner)) {}
    // The destructor's body runs before the members are destroyed, so runner_ is still there to
    // take inner_.
    ~BoundedOut() override { close_on(*runner_, inner_); }

    Status send(std::span<const std::uint8_t> bytes) override { return inner_->send(bytes); }
    void reset() override { inner_->reset(); }
    std::optional<MidiPortEnd> ended() const override { return inner_->ended(); }
    std::optional<std::uint64_t> cycles() const override { return inner_->cycles(); }

private:
    std::shared_ptr<CallRunner> runner_;
    std::unique_ptr<MidiOutConnection> inner_;
};

class BoundedIn final : public MidiInConnection {
public:
    BoundedIn(std::shared_ptr<CallRunner> runner, std::unique_ptr<MidiInConnection> inner)
        : runner_(std::move(runner)), inner_(std::move(inner)) {}
    ~BoundedIn() override { close_on(*runner_, inner_); }
    std::optional<MidiPortEnd> ended() const override { return inner_->ended(); }
    std::optional<std::uint64_t> cycles() const override { return inner_->cycles(); }

private:
    std::shared_ptr<CallRunner> runner_;
    std::unique_ptr<MidiInConnection> inner_;
};

}  // namespace

BoundedMidiLayer::BoundedMidiLayer(MidiPortLayer& inner, std::chrono::milliseconds limit)
    : inner_(&inner), runner_(std::make_shared<CallRunner>()), limit_(limit) {}

// With owner_ false, the end of this short-lived layer does not release the wrapped layer, which
// the owning layer still uses.
BoundedMidiLayer::BoundedMidiLayer(MidiPortLayer* inner, std::shared_ptr<CallRunner> runner,
                                   std::chrono::milliseconds limit)
    : inner_(inner), runner_(std::move(runner)), limit_(limit), owner_(false) {}

BoundedMidiLayer::~BoundedMidiLayer() {
    // A late service is left as it is: letting go of it would wait on it too.
    if (owner_ && !runner_->late()) release();
}

void BoundedMidiLayer::release() {
    runner_->post([inner = inner_] { inner->release(); });
}

bool BoundedMidiLayer::late() const noexcept { return runner_->late(); }

void BoundedMidiLayer::serve_only(std::optional<SoundSystem> only) {
    // The true only gives call() a value to return; it is discarded, so a call that ran out of
    // time goes unreported here.
    static_cast<void>(runner_->call(
        [inner = inner_, only] {
            inner->serve_only(only);
            return true;
        },
        limit_));
}

std::optional<SoundSystem> BoundedMidiLayer::system() {
    // The runner's optional wraps the layer's own; value_or flattens them, so a timeout looks the
    // same as no system.
    return runner_->call([inner = inner_] { return inner->system(); }, limit_).value_or(std::nullopt);
}

std::optional<Error> BoundedMidiLayer::unavailable() {
    // An empty optional from the layer means no error, so a timeout has to become an error of its
    // own.
    return runner_->call([inner = inner_] { return inner->unavailable(); }, limit_)
        .value_or(not_answering_error(MIDI_NOT_ANSWERING));
}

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
    // Two failures are told apart: an empty optional is a call given up, a failed Result inside it
    // is the layer's own error, passed on unchanged.
    if (!opened) return not_answering_error(MIDI_NOT_ANSWERING);
    if (!*opened) return opened->failure();
    std::unique_ptr<MidiOutConnection> out = std::make_unique<BoundedOut>(runner_, std::move(**opened));
    return out;
}

Result<std::unique_ptr<MidiInConnection>> BoundedMidiLayer::connect_input(std::size_t index, MidiInHandler handler) {
    auto connected = runner_->call(
        [inner = inner_, index, handler = std::move(handler)]() mutable {
            return inner->connect_input(index, std::move(handler));
        },
        limit_);
    if (!connected) return not_answering_error(MIDI_NOT_ANSWERING);
    if (!*connected) return connected->failure();
    std::unique_ptr<MidiInConnection> in = std::make_unique<BoundedIn>(runner_, std::move(**connected));
    return in;
}

void BoundedMidiLayer::beside(std::function<void(MidiPortLayer& layer)> work) {
    // Work still queued when the layer and its connections are gone is dropped.
    runner_->post([runner = std::weak_ptr<CallRunner>(runner_), inner = inner_, limit = limit_,
                   work = std::move(work)] {
        if (auto held = runner.lock()) {
            BoundedMidiLayer here(inner, std::move(held), limit);
            work(here);
        }
    });
}

}  // namespace quill
