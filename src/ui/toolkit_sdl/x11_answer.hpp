// Whether an X display answers, asked over a connection of our own beside the
// X library's: for the watch over the window's opening, which must tell a
// display that does not answer from a start that is only slow.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

namespace quill::toolkit::sdl {

class X11Asker {
public:
    using Clock = std::chrono::steady_clock;

    // Where the X display that `name` names (DISPLAY's forms, read by the X
    // library's own parser) listens, found now: the name of a display on
    // another host is looked up here, before the window's opening (whose
    // OpenGL driver may hold the dynamic linker for long, which a name lookup
    // can need). None when `name` is empty or names no X display, or when the
    // host's name does not resolve.
    static std::optional<X11Asker> find(const char* name);

    // Asks the display once: connects and sends the opening of an X
    // connection (without authorisation: a refusal is an answer as much as an
    // acceptance) and waits for the first byte back. True when one came before
    // `until`. A display that refuses or hangs up the connection (one that
    // resets, or is too busy to take it) is asked again after a short pause
    // until then. Returns soon after `stop` is set (what it returns then means
    // nothing). Allocates nothing; its waits are poll()s on its own socket.
    bool answers(Clock::time_point until, const std::atomic<bool>& stop) const;

private:
    struct Address {
        sockaddr_storage address{};
        socklen_t length = 0;
    };
    enum class Reply { Answered, Silent, Refused };
    Reply ask(const Address& address, Clock::time_point until, const std::atomic<bool>& stop) const;

    std::vector<Address> addresses_;  // tried in turn
};

}  // namespace quill::toolkit::sdl
