// Where the PulseAudio client library looks for its server, as the program
// finds it: the environment and the files the library reads, given as a
// table (no file of this machine is read).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/pulse_sockets.hpp"

namespace quill {
namespace {

// Runs a table of setups through pulse_server_sockets and compares the socket paths it returns,
// order included. Each SocketsCase holds the variables and a map from path to text that stands for
// the file system. The sockets helper turns that map into the read and list functions the search
// calls, and adds a host name and a machine id, so a result depends on the table alone.
constexpr const char* HOME = "/home/u";
constexpr const char* SYSTEM_CONF = "/etc/pulse/client.conf";
// A file there that cannot be read.
constexpr const char* UNREADABLE = "\x01";

// A variable left out of sources is not the same as one set to empty: server = "" yields no socket
// at all, while a case without server goes on to client.conf and the defaults.
struct SocketsCase {
    const char* what;
    PulseServerSources sources;  // the variables
    // Keys are full paths. A folder exists only as the parent of some key, which is why one case
    // lists an empty cookie file: it makes ~/.pulse exist.
    std::map<std::string, std::string> files;
    std::vector<std::string> want;
};

// Takes the case by value because it completes it. Both functions below refer to this copy's
// files, so they are valid only until this call returns.
std::vector<std::string> sockets(SocketsCase c) {
    c.sources.host_name = "box";
    // emplace leaves an existing entry alone, so a case that gives its own empty /etc/machine-id
    // keeps it and the id falls back to "box".
    c.files.emplace("/etc/machine-id", "abc123\n");
    c.sources.read = [&files = c.files](const std::string& path) {
        PulseConfigFile file;
        const auto found = files.find(path);
        // A path outside the table returns the PulseConfigFile as constructed, which stands for a
        // file that is not there.
        if (found == files.end()) return file;
        // The marker is compared by its text, not by its pointer, since the map holds std::string
        // copies.
        file.state = found->second == UNREADABLE ? PulseConfigFile::State::Unreadable : PulseConfigFile::State::Read;
        file.text = found->second;
        return file;
    };
    c.sources.list = [&files = c.files](const std::string& folder) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> names;
        // Only direct children count: listing /etc/pulse gives client.conf but not the files
        // inside client.conf.d.
        for (const auto& [path, text] : files)
            if (std::filesystem::path(path).parent_path() == folder)
                names.push_back(std::filesystem::path(path).filename().string());
        // A folder without entries cannot be told from a missing one here, so both are reported as
        // missing.
        if (names.empty()) return std::nullopt;
        // The map hands out its paths sorted. Without the reversal, a search that forgot to sort
        // the .d folder would still pass.
        std::reverse(names.begin(), names.end());  // a folder's own order is no order
        return names;
    };
    return pulse_server_sockets(c.sources);
}

TEST(PulseSockets, AreFoundWhereTheClientLibraryLooks) {
    const std::string user_pulse = std::string(HOME) + "/.pulse/client.conf";
    const std::string user_config = std::string(HOME) + "/.config/pulse/client.conf";
    // The defaults are the native socket in the runtime folder, then this one. The folder is
    // runtime_path itself, else pulse under xdg_runtime_dir, else the old folder named after the
    // machine id; with an empty home and neither variable set, only this socket remains.
    const std::string system = PULSE_SYSTEM_SOCKET;
    // In the first case {abc123} matches the machine id and is kept, {other} and both TCP entries
    // are dropped, and a bare path such as /run/c counts as a socket. Where a bad line ends a
    // file, the settings before it stay in force: /before is kept and /after is not read.
    const SocketsCase cases[] = {
        {"PULSE_SERVER: its local entries in order, not another machine's nor TCP; no client.conf",
         {.server = "{abc123}unix:/run/a  tcp:host:4713\t{other}unix:/run/b /run/c tcp6:[::1] {abc123}/run/d "
                    "unix:/run/e",
          .home = HOME},
         {{SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/run/a", "/run/c", "/run/d", "/run/e"}},
        {"PULSE_SERVER empty: no server at all", {.server = "", .runtime_path = "/rt", .home = HOME}, {}, {}},
        {"the machine's id is the host name where its file has none",
         {.server = "{box}unix:/run/h {zzz}unix:/run/z", .home = HOME},
         {{"/etc/machine-id", ""}, {"/var/lib/dbus/machine-id", "zzz\n"}},
         {"/run/h"}},
        {"PULSE_CLIENTCONFIG: its default-server, after comments anywhere on a line",
         {.client_config = "/cfg/client.conf", .home = HOME},
         {{"/cfg/client.conf",
           "; default-server = unix:/commented\n# default-server = unix:/hashed\n"
           "  default-server =  unix:/conf/native unix:/conf/other; after\nautospawn = no\n"},
          {user_config, "default-server = unix:/user\n"}},
         {"/conf/native", "/conf/other"}},
        {"PULSE_CLIENTCONFIG naming no file: no client.conf",
         {.client_config = "/cfg/none.conf", .xdg_runtime_dir = "/run/user/1", .home = HOME},
         {{user_config, "default-server = unix:/user\n"}, {SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/run/user/1/pulse/native", system}},
        {"~/.pulse/client.conf before ~/.config/pulse/client.conf",
         {.home = HOME},
         {{user_pulse, "default-server = unix:/dot-pulse\n"},
          {user_config, "default-server = unix:/dot-config\n"},
          {SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/dot-pulse"}},
        {"~/.config/pulse/client.conf before the system's",
         {.home = HOME},
         {{user_config, "default-server = unix:/dot-config\n"}, {SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/dot-config"}},
        {"the system's client.conf", {.home = HOME}, {{SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/etc-server"}},
        {"PULSE_CONFIG_PATH in place of the user's folders; the system's without a file there",
         {.config_path = "/pcp", .home = HOME},
         {{user_pulse, "default-server = unix:/dot-pulse\n"}, {SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/etc-server"}},
        {"a user's client.conf that cannot be read: none read",
         {.runtime_path = "/rt", .home = HOME},
         {{user_config, UNREADABLE}, {SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {"/rt/native", system}},
        {"no home folder: no client.conf, no runtime folder",
         {.home = ""},
         {{SYSTEM_CONF, "default-server = unix:/etc-server\n"}},
         {system}},
        {"the .d folder after the file, its .conf files in the order of their names",
         {.home = HOME},
         {{SYSTEM_CONF, "default-server = unix:/main\n"},
          {"/etc/pulse/client.conf.d/20-b.conf", "default-server = unix:/b\n"},
          {"/etc/pulse/client.conf.d/10-a.conf", "default-server = unix:/a\n"},
          {"/etc/pulse/client.conf.d/30-c.txt", "default-server = unix:/c\n"}},
         {"/b"}},
        {".include where it stands, beside its file; a missing one is nothing",
         {.client_config = "/cfg/client.conf", .home = HOME},
         {{"/cfg/client.conf",
           "default-server = unix:/first\n.include more.conf\n.include /cfg/missing.conf\nautospawn = no\n"},
          {"/cfg/more.conf", "default-server = unix:/included\n"}},
         {"/included"}},
        {"a line the library does not take ends its file",
         {.client_config = "/cfg/client.conf", .home = HOME},
         {{"/cfg/client.conf", "default-server = unix:/before\nautospawn = perhaps\ndefault-server = unix:/after\n"}},
         {"/before"}},
        {"an .include that cannot be read ends its file",
         {.client_config = "/cfg/client.conf", .runtime_path = "/rt", .home = HOME},
         {{"/cfg/client.conf", ".include locked.conf\ndefault-server = unix:/after\n"},
          {"/cfg/locked.conf", UNREADABLE}},
         {"/rt/native", system}},
        {"the .d folder read after a line that ended the file",
         {.client_config = "/cfg/client.conf", .home = HOME},
         {{"/cfg/client.conf", "[Properties]\ndefault-server = unix:/after\n"},
          {"/cfg/client.conf.d/x.conf", "default-server = unix:/from-folder\n"}},
         {"/from-folder"}},
        {"default-server set empty: the defaults",
         {.client_config = "/cfg/client.conf", .runtime_path = "/rt", .xdg_runtime_dir = "/run/user/1", .home = HOME},
         {{"/cfg/client.conf", "default-server = unix:/a\ndefault-server =\n"}},
         {"/rt/native", system}},
        {"the runtime folder in XDG_RUNTIME_DIR", {.xdg_runtime_dir = "/run/user/1", .home = HOME}, {},
         {"/run/user/1/pulse/native", system}},
        {"the old runtime folder, by the machine's id, in XDG_CONFIG_HOME",
         {.xdg_config_home = "/xdg", .home = HOME},
         {},
         {"/xdg/pulse/abc123-runtime/native", system}},
        {"the old runtime folder in ~/.pulse where that is",
         {.xdg_config_home = "/xdg", .home = HOME},
         {{std::string(HOME) + "/.pulse/cookie", ""}},
         {"/home/u/.pulse/abc123-runtime/native", system}},
    };
    for (const SocketsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // sockets works on a copy, so the table stays const and no case changes another.
        EXPECT_EQ(sockets(c), c.want);
    }
}

}  // namespace
}  // namespace quill
