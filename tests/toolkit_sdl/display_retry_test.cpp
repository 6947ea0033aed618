// Opening the window on a display server that hangs up new connections for a
// while (as one does while it resets after its last client left, or when it
// is too busy to take them): the window asks again and opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/display.hpp"

namespace quill::toolkit {
namespace {

namespace fs = std::filesystem;

fs::path display_socket(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }
fs::path display_lock(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

// A display of its own (":N", its lock file taken as an X server takes it)
// whose first `drops` connections are closed as soon as they come, and whose
// later ones are passed on, byte for byte, to the display `real`.
class HangingUpDisplay {
public:
    HangingUpDisplay(int real, int drops) : real_(real), drops_(drops) {
        for (int n = 400; n < 500 && number_ < 0; ++n) {
            const int lock = ::open(display_lock(n).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (lock < 0) continue;
            const std::string pid = std::to_string(::getpid());
            (void)!::write(lock, (std::string(10 - pid.size(), ' ') + pid + "\n").data(), 11);
            ::close(lock);
            if (fs::exists(display_socket(n))) {
                fs::remove(display_lock(n));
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
    ~HangingUpDisplay() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        for (std::thread& t : pipes_) t.join();
        if (listener_ >= 0) {
            ::close(listener_);
            fs::remove(display_socket(number_));
        }
        if (number_ >= 0) fs::remove(display_lock(number_));
    }

    bool ready() const { return listener_ >= 0; }
    std::string name() const { return ":" + std::to_string(number_); }
    int hung_up() const { return hung_up_; }

private:
    static sockaddr_un unix_address(const fs::path& path) {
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
};

// The number of the display DISPLAY names (":5" or ":5.0"), when it is local.
std::optional<int> local_display_number() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') return std::nullopt;
    return std::atoi(display + 1);
}

TEST(DisplayRetry, AServerThatHangsUpNewConnectionsForAWhileStillOpensTheWindow) {
    const std::optional<int> real = local_display_number();
    if (!real || !fs::exists(display_socket(*real))) {
        if (test_support::display_required()) FAIL() << "no local display";
        GTEST_SKIP() << "no local display";
    }
    HangingUpDisplay display(*real, 3);
    ASSERT_TRUE(display.ready());
    const std::string old = std::getenv("DISPLAY");
    ::setenv("DISPLAY", display.name().c_str(), 1);
    auto window = open_sdl_window(WindowOptions{});
    ::setenv("DISPLAY", old.c_str(), 1);
    ASSERT_TRUE(window) << window.error();
    EXPECT_EQ(display.hung_up(), 3);
    window->reset();
}

// A display named but never answering: "no display" once DISPLAY_WAIT is over.
TEST(DisplayRetry, ADisplayThatNeverAnswersIsGivenUp) {
    if (!local_display_number()) GTEST_SKIP() << "no local display";
    HangingUpDisplay display(0, 1 << 30);
    ASSERT_TRUE(display.ready());
    const std::string old = std::getenv("DISPLAY");
    ::setenv("DISPLAY", display.name().c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto window = open_sdl_window(WindowOptions{});
    const auto took = std::chrono::steady_clock::now() - start;
    ::setenv("DISPLAY", old.c_str(), 1);
    ASSERT_FALSE(window);
    EXPECT_NE(window.error().find("no display"), std::string::npos) << window.error();
    EXPECT_GE(took, DISPLAY_WAIT / 2) << "asked again for a while";
    EXPECT_GT(display.hung_up(), 3);
}

}  // namespace
}  // namespace quill::toolkit
