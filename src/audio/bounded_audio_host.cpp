/*
 * Puts a time limit on a wrapped audio host whose calls may wait on a sound server. Calls to that
 * host become closures run on one CallRunner's thread; a caller that gets no result within the
 * limit returns the not-answering error, none or false. The wrapped host is made on that thread at
 * its first use and sits in Parts, which queued closures share, so they can outlast the caller.
 * Streams come back wrapped as well, to be started and closed through the same runner. Destructors
 * post their work and do not wait for it.
 */
#include "audio/bounded_audio_host.hpp"

#include <utility>

#include "util/call_runner.hpp"

namespace quill {

// Shared by the host, the views that beside() makes and the closures in the queue. `limit` is set
// once and read by the callers; `inner` has no lock because it is used on the runner's thread.
struct BoundedAudioHost::Parts {
    Parts(Factory f, std::chrono::milliseconds l) : make(std::move(f)), limit(l) {}
    // Thread: the runner's
    AudioHost& host() {
        // Made late so that a factory that itself waits on the server holds up the runner, not the
        // thread that constructs the BoundedAudioHost.
        if (!inner) inner = make();
        return *inner;
    }
    // Declared before `inner`, so that it is destroyed after the host it made.
    Factory make;
    std::unique_ptr<AudioHost> inner;
    std::chrono::milliseconds limit;
};

namespace {

using Parts = BoundedAudioHost::Parts;

// A stream of the wrapped host: started on the runner's thread, closed there.
class BoundedStream final : public AudioStream {
public:
    BoundedStream(std::shared_ptr<CallRunner> runner, std::chrono::milliseconds limit,
                  std::unique_ptr<AudioStream> inner)
        : runner_(std::move(runner)), limit_(limit), inner_(std::move(inner)) {}

    ~BoundedStream() override {
        // Closing waits on the server too: the runner does it once it gets
        // there, and nobody waits for it. The work holds the only reference.
        runner_->post([inner = std::move(inner_)]() mutable { inner.reset(); });
    }

    Status play() override {
        // The closure has its own reference to the stream, because it may still be running when
        // the limit has passed and this wrapper is gone. A timeout therefore does not mean that
        // the stream stays stopped.
        auto played = runner_->call([inner = inner_] { return inner->play(); }, limit_);
        if (!played) return not_answering_error(AUDIO_NOT_ANSWERING);
        return std::move(*played);
    }

    // Asked on the caller's thread, past the runner, so a stuck server does not delay it. The
    // inner stream must allow this while the runner works on it.
    std::uint64_t underflows() const noexcept override { return inner_ ? inner_->underflows() : 0; }

    // Never waits on the server: the stream tells from what it has seen.
    std::optional<std::string> ended() const override { return inner_ ? inner_->ended() : std::nullopt; }
    std::optional<std::uint64_t> cycles() const noexcept override {
        return inner_ ? inner_->cycles() : std::nullopt;
    }
    StreamLoss loss() const override { return inner_ ? inner_->loss() : StreamLoss::Stream; }

private:
    std::shared_ptr<CallRunner> runner_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<AudioStream> inner_;
};

}  // namespace

BoundedAudioHost::BoundedAudioHost(Factory make, std::chrono::milliseconds limit)
    : runner_(std::make_shared<CallRunner>()), parts_(std::make_shared<Parts>(std::move(make), limit)) {}

// A view for beside(): it shares the runner and the wrapped host, and with owner_ false its
// destructor leaves both in place.
BoundedAudioHost::BoundedAudioHost(std::shared_ptr<CallRunner> runner, std::shared_ptr<Parts> parts)
    : runner_(std::move(runner)), parts_(std::move(parts)), owner_(false) {}

BoundedAudioHost::~BoundedAudioHost() {
    if (!owner_) return;
    // The work takes this reference: the host, and what made it, go there
    // after what is queued.
    runner_->post([parts = std::move(parts_)]() mutable {
        // Reset by name, as other closures may still hold `parts`: the host closes here and not
        // when the last of them goes. A stream dropped later is closed after its host.
        parts->inner.reset();
        parts.reset();
    });
}

void BoundedAudioHost::prepare() {
    // Returns at once; the factory's time is then not taken from the limit of a later call, if it
    // has finished by then.
    runner_->post([parts = parts_] { static_cast<void>(parts->host()); });
}

bool BoundedAudioHost::late() const noexcept { return runner_->late(); }

void BoundedAudioHost::beside(std::function<void(AudioHost& host)> work) {
    // Work still queued when the host and its streams are gone is dropped.
    runner_->post([runner = std::weak_ptr<CallRunner>(runner_), parts = parts_, work = std::move(work)] {
        if (auto held = runner.lock()) {
            // The work gets a bounded view, not the wrapped host, so the streams it builds are
            // closed through the runner too.
            BoundedAudioHost here(std::move(held), parts);
            work(here);
        }
    });
}

// Runs f(host) on the runner's thread: its result, or nothing when the host
// did not answer in time.
template <class F>
auto BoundedAudioHost::ask(F f) {
    // The closure owns `parts` and `f` since it may run after the caller has given up and left.
    // For the same reason the functions passed to ask() must capture by value: a reference to a
    // caller's local would dangle.
    return runner_->call([parts = parts_, f = std::move(f)]() mutable { return f(parts->host()); }, parts_->limit);
}

std::optional<Error> BoundedAudioHost::unavailable() {
    // With the runner already late, the answer comes at once instead of after another wait.
    if (late()) return not_answering_error(AUDIO_NOT_ANSWERING);
    // Two optionals are nested: an outer none means no answer in time and becomes the error, while
    // an inner none means the host is available and passes through.
    return ask([](AudioHost& h) { return h.unavailable(); }).value_or(not_answering_error(AUDIO_NOT_ANSWERING));
}

void BoundedAudioHost::rescan(std::optional<SoundSystem> only) {
    // The `true` only gives ask() a value to return. A timeout is not reported, and the rescan may
    // still finish later.
    static_cast<void>(ask([only](AudioHost& h) {
        h.rescan(only);
        return true;
    }));
}

std::optional<SoundSystem> BoundedAudioHost::system() {
    return ask([](AudioHost& h) { return h.system(); }).value_or(std::nullopt);
}

std::optional<AudioDevice> BoundedAudioHost::default_output_device() {
    return ask([](AudioHost& h) { return h.default_output_device(); }).value_or(std::nullopt);
}

std::optional<AudioDevice> BoundedAudioHost::default_input_device() {
    return ask([](AudioHost& h) { return h.default_input_device(); }).value_or(std::nullopt);
}

Result<std::vector<AudioDevice>> BoundedAudioHost::devices() {
    // An error from the wrapped host is also an answer and is returned as it is; the line below is
    // for a timeout.
    if (auto r = ask([](AudioHost& h) { return h.devices(); })) return std::move(*r);
    return not_answering_error(AUDIO_NOT_ANSWERING);
}

std::optional<std::string> BoundedAudioHost::device_name(AudioDevice device) {
    return ask([device](AudioHost& h) { return h.device_name(device); }).value_or(std::nullopt);
}

bool BoundedAudioHost::is_output(AudioDevice device) {
    // No answer reads as "not an output"; unavailable() can tell the two apart.
    return ask([device](AudioHost& h) { return h.is_output(device); }).value_or(false);
}

bool BoundedAudioHost::is_input(AudioDevice device) {
    return ask([device](AudioHost& h) { return h.is_input(device); }).value_or(false);
}

Result<DeviceConfig> BoundedAudioHost::default_output_config(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.default_output_config(device); })) return std::move(*r);
    return not_answering_error(AUDIO_NOT_ANSWERING);
}

Result<DeviceConfig> BoundedAudioHost::default_input_config(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.default_input_config(device); })) return std::move(*r);
    return not_answering_error(AUDIO_NOT_ANSWERING);
}

Result<std::vector<ConfigRange>> BoundedAudioHost::output_ranges(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.output_ranges(device); })) return std::move(*r);
    return not_answering_error(AUDIO_NOT_ANSWERING);
}

Result<std::vector<ConfigRange>> BoundedAudioHost::input_ranges(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.input_ranges(device); })) return std::move(*r);
    return not_answering_error(AUDIO_NOT_ANSWERING);
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::bounded(Result<std::unique_ptr<AudioStream>> built) {
    // A failed build has no stream to wrap, so its error goes on unchanged.
    if (!built) return built;
    std::unique_ptr<AudioStream> stream = std::make_unique<BoundedStream>(runner_, parts_->limit, std::move(*built));
    return stream;
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::build_output_stream(AudioDevice device, StreamConfig config,
                                                                           SampleFormat format,
                                                                           std::unique_ptr<OutputCallback> data,
                                                                           StreamErrorCallback error) {
    // Mutable because the callbacks are moved on to the wrapped host, so the closure can run just
    // once. After a timeout they are not given back to the caller, who needs new ones to try
    // again.
    auto built = ask([device, config, format, data = std::move(data), error = std::move(error)](AudioHost& h) mutable {
        return h.build_output_stream(device, config, format, std::move(data), std::move(error));
    });
    if (!built) return not_answering_error(AUDIO_NOT_ANSWERING);
    return bounded(std::move(*built));
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::build_input_stream(AudioDevice device, StreamConfig config,
                                                                          SampleFormat format,
                                                                          std::unique_ptr<InputCallback> data,
                                                                          StreamErrorCallback error) {
    auto built = ask([device, config, format, data = std::move(data), error = std::move(error)](AudioHost& h) mutable {
        return h.build_input_stream(device, config, format, std::move(data), std::move(error));
    });
    // As for outputs, this covers a timeout alone; bounded() passes on the wrapped host's own
    // errors.
    if (!built) return not_answering_error(AUDIO_NOT_ANSWERING);
    return bounded(std::move(*built));
}

}  // namespace quill
