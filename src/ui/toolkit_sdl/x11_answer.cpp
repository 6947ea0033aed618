#include "ui/toolkit_sdl/x11_answer.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace quill::toolkit::sdl {

namespace {

using Clock = X11Asker::Clock;

// The X protocol's port of display 0 over TCP; display N listens on this + N.
constexpr int DISPLAY_TCP_PORT = 6000;
// The local displays' sockets: this + N (and the same name in the abstract
// namespace, where a server listens there too).
constexpr const char* LOCAL_SOCKETS = "/tmp/.X11-unix/X";
// A poll() on the socket lasts at most this long, so that a stop is seen soon.
constexpr std::chrono::milliseconds POLL_SLICE{50};
// The first pause before a refused or dropped connection is tried again; it
// doubles each time, up to the longest.
constexpr std::chrono::milliseconds FIRST_PAUSE{20};
constexpr std::chrono::milliseconds LONGEST_PAUSE{500};

// The opening of an X connection: the client's byte order (least significant
// byte first, which the server takes from any client), protocol 11.0, and no
// authorisation (names and data of length 0). The server answers with a
// refusal, a request to authenticate or its acceptance; any of them shows it
// answers.
constexpr unsigned char CONNECTION_OPENING[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Waits until `fd` has one of `events` (or an error, which the next call on
// it finds), `until` passes or `stop` is set; whether the first came.
bool wait_for(int fd, short events, Clock::time_point until, const std::atomic<bool>& stop) {
    for (;;) {
        if (stop.load()) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min(left, POLL_SLICE).count()));
        if (r > 0 || (r < 0 && errno != EINTR)) return true;
    }
}

class Socket {
public:
    explicit Socket(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<X11Asker> X11Asker::find(const char* name) {
    if (!name || !*name) return std::nullopt;
    char* host_text = nullptr;
    int display = 0;
    if (!xcb_parse_display(name, &host_text, &display, nullptr)) return std::nullopt;
    std::string host = host_text ? host_text : "";
    std::free(host_text);

    X11Asker asker;
    const auto add_local = [&](const std::string& path) {
        for (const bool abstract : {false, true}) {
            Address a;
            auto& un = reinterpret_cast<sockaddr_un&>(a.address);
            un.sun_family = AF_UNIX;
            const std::size_t at = abstract ? 1 : 0;  // an abstract name starts with a 0 byte
            if (path.size() + at >= sizeof un.sun_path) continue;
            std::memcpy(un.sun_path + at, path.data(), path.size());
            a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
            asker.addresses_.push_back(a);
        }
    };
    if (!host.empty() && host[0] == '/') {
        add_local(host);  // the path of the display's socket itself
    } else if (host.empty() || host == "unix") {
        add_local(LOCAL_SOCKETS + std::to_string(display));
    } else {
        addrinfo hints{};
        hints.ai_flags = AI_NUMERICSERV;
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
            host = host.substr(1, host.size() - 2);
            hints.ai_flags |= AI_NUMERICHOST;
            hints.ai_family = AF_INET6;
        }
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), std::to_string(DISPLAY_TCP_PORT + display).c_str(), &hints, &found) != 0)
            return std::nullopt;
        for (const addrinfo* i = found; i; i = i->ai_next) {
            if (i->ai_addrlen > sizeof(sockaddr_storage)) continue;
            Address a;
            std::memcpy(&a.address, i->ai_addr, i->ai_addrlen);
            a.length = i->ai_addrlen;
            asker.addresses_.push_back(a);
        }
        ::freeaddrinfo(found);
    }
    if (asker.addresses_.empty()) return std::nullopt;
    return asker;
}

X11Asker::Reply X11Asker::ask(const Address& address, Clock::time_point until, const std::atomic<bool>& stop) const {
    const Socket s(address.address.ss_family);
    if (s.fd() < 0) return Reply::Refused;
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) {
        // A local socket whose queue is full says EAGAIN: as busy as a refusal.
        if (errno != EINPROGRESS && errno != EINTR) return Reply::Refused;
        if (!wait_for(s.fd(), POLLOUT, until, stop)) return Reply::Silent;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Reply::Refused;
    }
    if (::send(s.fd(), CONNECTION_OPENING, sizeof CONNECTION_OPENING, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof CONNECTION_OPENING))
        return Reply::Refused;
    if (!wait_for(s.fd(), POLLIN, until, stop)) return Reply::Silent;
    unsigned char first = 0;
    return ::recv(s.fd(), &first, 1, 0) == 1 ? Reply::Answered : Reply::Refused;  // 0: it hung up
}

bool X11Asker::answers(Clock::time_point until, const std::atomic<bool>& stop) const {
    std::chrono::milliseconds pause = FIRST_PAUSE;
    while (!stop.load()) {
        for (const Address& a : addresses_) {
            switch (ask(a, until, stop)) {
            case Reply::Answered: return true;
            case Reply::Silent: return false;
            case Reply::Refused: break;  // the next address, or again after a pause
            }
        }
        if (Clock::now() >= until) return false;
        // In slices, as the socket's waits, so that a stop is seen soon.
        for (auto end = std::min(Clock::now() + pause, until); !stop.load() && Clock::now() < end;)
            std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), POLL_SLICE));
        pause = std::min(pause * 2, LONGEST_PAUSE);
    }
    return false;
}

}  // namespace quill::toolkit::sdl
