// A display server of the tests' own, for openings of the window against one
// that misbehaves: it hangs up its first connections, then passes the later
// ones on to a real display, or takes them and never answers.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quill::test_support {

inline std::filesystem::path display_socket(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }
inline std::filesystem::path display_lock(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

// A display of its own (":N", its lock file taken as an X server takes it)
// whose first `drops` connections are closed as soon as they come, and whose
// later ones are passed on, byte for byte, to the display `real`, or, with
// `real` below 0, kept open without a byte in answer.
class FakeDisplay {
public:
    FakeDisplay(int real, int drops) : real_(real), drops_(drops) {
        for (int n = 400; n < 500 && number_ < 0; ++n) {
            const int lock = ::open(display_lock(n).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (lock < 0) continue;
            const std::string pid = std::to_string(::getpid());
            (void)!::write(lock, (std::string(10 - pid.size(), ' ') + pid + "\n").data(), 11);
            ::close(lock);
            if (std::filesystem::exists(display_socket(n))) {
                std::filesystem::remove(display_lock(n));
                continue;
            }
            number_ = n;
        }
        if (number_ < 0) return;
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unix_address(display_socket(number_));
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        server_ = std::thread([this] { serve(); });
    }
    ~FakeDisplay() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        for (std::thread& t : pipes_) t.join();
        for (int fd : silent_) ::close(fd);
        if (listener_ >= 0) {
            ::close(listener_);
            std::filesystem::remove(display_socket(number_));
        }
        if (number_ >= 0) std::filesystem::remove(display_lock(number_));
    }

    bool ready() const { return listener_ >= 0; }
    std::string name() const { return ":" + std::to_string(number_); }
    int hung_up() const { return hung_up_; }

private:
    static sockaddr_un unix_address(const std::filesystem::path& path) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        path.native().copy(a.sun_path, sizeof a.sun_path - 1);
        return a;
    }

    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            if (hung_up_ < drops_) {
                ++hung_up_;
                ::close(client);
                continue;
            }
            if (real_ < 0) {
                silent_.push_back(client);
                continue;
            }
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = unix_address(display_socket(real_));
            if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            pipes_.emplace_back([this, client, server] { pass_on(client, server); });
        }
    }

    // Bytes both ways until either side closes.
    void pass_on(int a, int b) {
        char buffer[65536];
        while (!stop_) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            bool open = true;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                open = n > 0;
                for (ssize_t done = 0; open && done < n;) {
                    const ssize_t w = ::write(p[1 - i].fd, buffer + done, static_cast<std::size_t>(n - done));
                    open = w > 0;
                    done += w;
                }
            }
            if (!open) break;
        }
        ::close(a);
        ::close(b);
    }

    int real_;
    int drops_;
    int number_ = -1;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> hung_up_{0};
    std::thread server_;
    std::vector<std::thread> pipes_;
    std::vector<int> silent_;
};

}  // namespace quill::test_support
