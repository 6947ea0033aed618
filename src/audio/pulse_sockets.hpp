// The local sockets where the PulseAudio client library looks for its
// server when a program asks for the default one, found here without the
// library, in its order (Debian's library, 16.1): so that a socket it could
// not connect to can be looked at afterwards (audio/pulse_server.cpp tells a
// stopped server from none by it).
//
// The library's server is the first of:
// 1. PULSE_SERVER, when it is set (even empty: no server then);
// 2. the X11 root window's PULSE_SERVER property, read by the library only in
//    an X-forwarded session (SSH_CONNECTION and DISPLAY set). The window
//    libraries are the window layer's alone, so it is not read here: the
//    sockets found are those of a display without the property;
// 3. client.conf's "default-server": of the file PULSE_CLIENTCONFIG names when
//    it is set; else of the user's, $PULSE_CONFIG_PATH/client.conf, or without
//    it ~/.pulse/client.conf, then ~/.config/pulse/client.conf; else of
//    /etc/pulse/client.conf; only the first file found is read, then the
//    ".conf" files of the folder named as it with ".d" added (in the order of
//    their names), and each ".include FILE" line where it stands. A line the
//    library does not take (a setting it does not know, a value it cannot
//    read, no "=") ends the reading of its file there; what came before stays;
//    the ".d" folder is read all the same;
// 4. else the user's runtime socket (PULSE_RUNTIME_PATH, else
//    XDG_RUNTIME_DIR/pulse, else the old per-machine folder of the user's
//    PulseAudio folder), then the system-wide socket.
// Of a server list (entries apart by white space) the local sockets are the
// entries "unix:PATH" and "/PATH", each perhaps after "{machine id}": an entry
// of another machine's id is not tried. TCP entries are not sockets here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quill {

// The system-wide server's socket.
inline constexpr const char* PULSE_SYSTEM_SOCKET = "/var/run/pulse/native";

// A file the library would read: its text, or why not.
struct PulseConfigFile {
    enum class State { Read, Absent, Unreadable };
    State state = State::Absent;
    std::string text;
};

// What the library reads to find its server. Each variable: none when unset.
struct PulseServerSources {
    std::optional<std::string> server{};           // PULSE_SERVER
    std::optional<std::string> client_config{};    // PULSE_CLIENTCONFIG
    std::optional<std::string> config_path{};      // PULSE_CONFIG_PATH
    std::optional<std::string> runtime_path{};     // PULSE_RUNTIME_PATH
    std::optional<std::string> xdg_runtime_dir{};  // XDG_RUNTIME_DIR
    std::optional<std::string> xdg_config_home{};  // XDG_CONFIG_HOME
    // The user's home folder as the library finds it (HOME, USERPROFILE, else
    // the user database); one that is not an absolute path is none.
    std::string home{};
    // The machine's host name, its id where no machine-id file has one.
    std::string host_name{};
    // A file's text.
    std::function<PulseConfigFile(const std::string& path)> read{};
    // The names in a folder; none when there is no such folder.
    std::function<std::optional<std::vector<std::string>>(const std::string& folder)> list{};
};

// The local sockets of the server `sources` name, in the order tried.
std::vector<std::string> pulse_server_sockets(const PulseServerSources& sources);

// What this process's environment and files give.
// Thread: any (reads files; not the audio thread)
PulseServerSources pulse_server_sources_here();

}  // namespace quill
