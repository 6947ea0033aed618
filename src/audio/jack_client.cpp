#include "audio/jack_client.hpp"

#include "audio/cancel_hold.hpp"

#include <mutex>
#include <thread>

namespace quill {

namespace {

// The JACK library's own messages (no server to connect to, and so on).
void quiet(const char*) {}

}  // namespace

std::unique_ptr<JackClient> JackClient::open(const std::string& name, JackCycle& cycle, bool count_xruns) {
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
    });
    jack_status_t status{};
    jack_client_t* jack = nullptr;
    {
        const JackOpening opening;
        jack = jack_client_open(name.c_str(), JackNoStartServer, &status);
    }
    if (!jack) return nullptr;
    std::unique_ptr<JackClient> client(new JackClient(jack, cycle, count_xruns));
    client->notice_.emplace();
    if (jack_set_process_callback(jack, &JackClient::process, client.get()) != 0) return nullptr;
    if (count_xruns) jack_set_xrun_callback(jack, &JackClient::xrun, client.get());
    jack_on_shutdown(jack, &JackClient::server_gone, client.get());
    return client;
}

JackClient::~JackClient() {
    // Closing deactivates first. A client whose server went away is closed
    // only while no opening since can have freed it; no other JACK client
    // opens or closes meanwhile (util/jack_openings.hpp).
    if (gone()) {
        close_gone_jack_client(opened_when_gone_.load(), [this] { jack_client_close(jack_); });
        return;
    }
    const JackClosing closing;
    // The library stops reading the server's notifications before it asks
    // the server to close the client: late-cycle notices must stop first,
    // and a client asks for none while it runs.
    if (count_xruns_) {
        jack_deactivate(jack_);
        jack_set_xrun_callback(jack_, nullptr, nullptr);
    }
    jack_client_close(jack_);
}

Status JackClient::activate() {
    if (jack_activate(jack_) != 0) return Error{"the JACK server did not start the program's client"};
    return {};
}

bool JackClient::cycles_begun_have_ended(std::chrono::milliseconds bound) const {
    const std::uint64_t begun = entered_.load();
    const auto until = std::chrono::steady_clock::now() + bound;
    while (left_.load() < begun && !gone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(JACK_CYCLE_POLL);
    return left_.load() >= begun || gone();
}

int JackClient::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    // Closing the client cancels this thread: not inside the cycle's work.
    run_without_cancellation([&] {
        self->entered_.fetch_add(1);
        self->cycle_.process(frames);
        self->left_.fetch_add(1);
    });
    return 0;
}

void JackClient::server_gone(void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    run_without_cancellation([&] {
        self->opened_when_gone_.store(jack_openings_begun());
        self->gone_.store(true, std::memory_order_release);
        self->notice_->learnt();
    });
}

int JackClient::xrun(void* arg) {
    static_cast<JackClient*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace quill
