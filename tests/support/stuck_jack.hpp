// A JACK server that never answers.
//
// A JACK client finds its server by the server's name: a local socket
// /dev/shm/jack_<name>_<uid>_0. StuckJackServer listens there, takes every
// connection and never replies, as a server that hangs does: the client
// library then waits for an answer for good.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

namespace quill::test_support {

class StuckJackServer {
public:
    explicit StuckJackServer(std::string name)
        : name_(std::move(name)), path_("/dev/shm/jack_" + name_ + "_" + std::to_string(::getuid()) + "_0") {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ::unlink(path_.c_str());
        ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(listener_, 64) == 0;
        if (ok_) thread_ = std::thread([this] { serve(); });
    }
    ~StuckJackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (const int fd : accepted_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
        ::unlink(path_.c_str());
    }
    StuckJackServer(const StuckJackServer&) = delete;
    StuckJackServer& operator=(const StuckJackServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }
    // Connections taken so far.
    int connections() const { return count_.load(); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            accepted_.push_back(fd);  // kept open, never answered
            ++count_;
        }
    }

    std::string name_;
    std::string path_;
    int listener_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::vector<int> accepted_;
    std::thread thread_;
};

}  // namespace quill::test_support
