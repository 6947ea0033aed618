#include "audio/pulse_sockets.hpp"

#include <unistd.h>

#include <pwd.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "util/text_file.hpp"

namespace quill {

namespace {

// What the library takes for white space: in a value, and at the start of a
// configuration line (no carriage return there).
constexpr std::string_view SPACE = "\n\r \t";
constexpr std::string_view LINE_SPACE = " \t\n";
// Where a configuration line's comment begins: anywhere in it.
constexpr std::string_view COMMENT = "#;\n";
// The library reads a configuration line into a buffer of this many bytes
// (its end among them): a longer line is read as several.
constexpr std::size_t LINE_BUFFER = 4096;
// ".include" lines inside included files, at most: the library follows
// them without end (a file that includes itself never ends there either).
constexpr int INCLUDE_DEPTH = 16;
// The machine's id: the first of these files that opens, its first line
// (at most 32 characters); the host name when that is empty.
constexpr std::array<const char*, 2> MACHINE_ID_FILES{"/etc/machine-id", "/var/lib/dbus/machine-id"};
constexpr std::size_t MACHINE_ID_LENGTH = 32;
constexpr const char* SYSTEM_CLIENT_CONF = "/etc/pulse/client.conf";
constexpr std::string_view CONF_NAME = "client.conf";
constexpr std::string_view SOCKET_NAME = "native";

std::string_view strip(std::string_view s) {
    const std::size_t first = s.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(SPACE) - first + 1);
}

bool absolute(std::string_view path) { return path.starts_with('/'); }

std::string joined(std::string_view folder, std::string_view name) {
    std::string out(folder);
    out += '/';
    out += name;
    return out;
}

bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether the library takes `v` for a yes or a no: its own words, then the
// C locale's (the program sets no other), a "y" or an "n" first.
bool boolean_value(std::string_view v) {
    if (v == "1" || v == "0") return true;
    for (std::string_view word : {"y", "t", "yes", "true", "on", "n", "f", "no", "false", "off"})
        if (same_letters(v, word)) return true;
    return v.starts_with('y') || v.starts_with('Y') || v.starts_with('n') || v.starts_with('N');
}

// Whether the library takes `v` for a 32-bit unsigned number (decimal, or
// hexadecimal after "0x").
bool size_value(std::string_view v) {
    int base = 10;
    if (v.starts_with("0x")) {
        base = 16;
        v.remove_prefix(2);
    } else {
        while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
    }
    if (v.empty()) return false;
    std::uint64_t n = 0;
    for (char c : v) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
        else return false;
        n = n * base + digit;
        if (n > UINT32_MAX) return false;
    }
    return true;
}

// Reads client.conf files as the library's configuration parser does
// (pulsecore/conf-parser.c): the server they name.
class ConfigReading {
public:
    explicit ConfigReading(const PulseServerSources& sources) : sources_(sources) {}

    // The file `name`, then the ".conf" files of its ".d" folder.
    void read_with_folder(const std::string& name, const std::string& text) {
        read_text(name, text, 0);
        auto names = sources_.list(name + ".d");
        if (!names) return;
        std::sort(names->begin(), names->end());
        for (const std::string& n : *names) {
            if (!n.ends_with(".conf")) continue;
            const std::string path = joined(name + ".d", n);
            if (const PulseConfigFile file = sources_.read(path); file.state == PulseConfigFile::State::Read)
                read_text(path, file.text, 0);
        }
    }

    // What "default-server" said last; none when no line set it (or set it
    // empty).
    const std::optional<std::string>& server() const noexcept { return server_; }

private:
    // False where the library stops reading the file.
    bool read_text(const std::string& name, std::string_view text, int depth) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::size_t length = std::min(end == std::string_view::npos ? text.size() : end + 1, LINE_BUFFER - 1);
            std::string_view line = text.substr(0, length);
            text.remove_prefix(length);
            line = line.substr(0, line.find('\0'));
            if (!read_line(name, line, depth)) return false;
        }
        return true;
    }

    bool read_line(const std::string& name, std::string_view line, int depth) {
        line.remove_prefix(std::min(line.find_first_not_of(LINE_SPACE), line.size()));
        line = line.substr(0, line.find_first_of(COMMENT));
        if (line.empty()) return true;
        if (line.starts_with(".include ")) return include(name, strip(line.substr(9)), depth);
        if (line.front() == '[') return line.size() >= 2 && line.back() == ']' && line != "[Properties]";
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = strip(line.substr(0, eq));
        const std::string_view value = strip(line.substr(eq + 1));
        if (key == "default-server") {
            server_ = value.empty() ? std::nullopt : std::optional<std::string>(value);
            return true;
        }
        for (std::string_view k : {"daemon-binary", "extra-arguments", "default-sink", "default-source",
                                   "default-dbus-server", "cookie-file"})
            if (key == k) return true;
        for (std::string_view k : {"autospawn", "disable-shm", "enable-shm", "enable-memfd", "auto-connect-localhost",
                                   "auto-connect-display"})
            if (key == k) return boolean_value(value);
        if (key == "shm-size-bytes") return size_value(value);
        return false;
    }

    // ".include FILE": a relative FILE is beside the file that names it. A
    // file that is not there is nothing; one that cannot be read ends the
    // reading of the file that named it.
    bool include(const std::string& name, std::string_view file, int depth) {
        std::string path(file);
        if (!absolute(path))
            if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
                path = joined(std::string_view(name).substr(0, slash), path);
        if (depth >= INCLUDE_DEPTH) return false;
        const PulseConfigFile included = sources_.read(path);
        if (included.state == PulseConfigFile::State::Absent) return true;
        return included.state == PulseConfigFile::State::Read && read_text(path, included.text, depth + 1);
    }

    const PulseServerSources& sources_;
    std::optional<std::string> server_;
};

// The one client.conf the library opens: its name and text.
std::optional<std::pair<std::string, std::string>> client_conf(const PulseServerSources& s) {
    using State = PulseConfigFile::State;
    const auto opened = [&](const std::string& path) -> std::optional<std::pair<std::string, std::string>> {
        PulseConfigFile file = s.read(path);
        if (file.state != State::Read) return std::nullopt;
        return std::pair{path, std::move(file.text)};
    };
    if (s.client_config) return opened(*s.client_config);
    std::string user;
    if (s.config_path) {
        user = joined(*s.config_path, CONF_NAME);
    } else {
        if (!absolute(s.home)) return std::nullopt;
        if (auto found = opened(joined(joined(s.home, ".pulse"), CONF_NAME))) return found;
        user = joined(joined(s.home, ".config/pulse"), CONF_NAME);
    }
    PulseConfigFile file = s.read(user);
    if (file.state == State::Read) return std::pair{user, std::move(file.text)};
    if (file.state == State::Unreadable) return std::nullopt;
    return opened(SYSTEM_CLIENT_CONF);
}

std::string machine_id(const PulseServerSources& s) {
    for (const char* path : MACHINE_ID_FILES) {
        const PulseConfigFile file = s.read(path);
        if (file.state != PulseConfigFile::State::Read) continue;
        std::string_view id = std::string_view(file.text).substr(0, MACHINE_ID_LENGTH);
        id = id.substr(0, id.find_first_of("\r\n"));
        if (!id.empty()) return std::string(id);
        break;
    }
    return s.host_name;
}

// The local sockets of a server list.
std::vector<std::string> list_sockets(const PulseServerSources& s, std::string_view list) {
    std::vector<std::string> out;
    std::optional<std::string> id;
    while (!list.empty()) {
        list.remove_prefix(std::min(list.find_first_not_of(SPACE), list.size()));
        const std::size_t end = std::min(list.find_first_of(SPACE), list.size());
        std::string_view entry = list.substr(0, end);
        list.remove_prefix(end);
        if (entry.starts_with('{')) {
            if (!id) id = machine_id(s);
            const std::string own = "{" + *id + "}";
            if (!entry.starts_with(own)) continue;  // another machine's
            entry.remove_prefix(own.size());
        }
        if (entry.starts_with("unix:")) entry.remove_prefix(5);
        else if (!entry.starts_with('/')) continue;  // TCP
        if (!entry.empty()) out.emplace_back(entry);
    }
    return out;
}

// The user's own server's socket (pulsecore/core-util.c, pa_get_runtime_dir).
std::optional<std::string> user_socket(const PulseServerSources& s) {
    if (s.runtime_path) {
        if (s.runtime_path->empty()) return std::nullopt;  // the library cannot make that folder
        return joined(*s.runtime_path, SOCKET_NAME);
    }
    if (s.xdg_runtime_dir) return joined(joined(*s.xdg_runtime_dir, "pulse"), SOCKET_NAME);
    // The old place: in the user's PulseAudio folder, a link to the
    // machine's runtime folder.
    if (!absolute(s.home)) return std::nullopt;
    std::string folder = joined(s.home, ".pulse");
    if (!s.list(folder)) {
        folder = s.xdg_config_home && !s.xdg_config_home->empty() ? joined(*s.xdg_config_home, "pulse")
                                                                  : joined(s.home, ".config/pulse");
    }
    return joined(joined(folder, machine_id(s) + "-runtime"), SOCKET_NAME);
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::vector<std::string> pulse_server_sockets(const PulseServerSources& sources) {
    // The server list the library is given (pulse/client-conf.c,
    // pa_client_conf_load: the file, then the X11 property, then the
    // environment, each over the one before).
    std::optional<std::string> server = sources.server;
    if (!server) {
        if (const auto conf = client_conf(sources)) {
            ConfigReading reading(sources);
            reading.read_with_folder(conf->first, conf->second);
            server = reading.server();
        }
    }
    // pulse/context.c, pa_context_connect: the list named, or the defaults.
    if (server) return list_sockets(sources, *server);
    std::vector<std::string> out;
    if (auto user = user_socket(sources)) out.push_back(std::move(*user));
    out.emplace_back(PULSE_SYSTEM_SOCKET);
    return out;
}

PulseServerSources pulse_server_sources_here() {
    PulseServerSources s;
    s.server = environment("PULSE_SERVER");
    s.client_config = environment("PULSE_CLIENTCONFIG");
    s.config_path = environment("PULSE_CONFIG_PATH");
    s.runtime_path = environment("PULSE_RUNTIME_PATH");
    s.xdg_runtime_dir = environment("XDG_RUNTIME_DIR");
    s.xdg_config_home = environment("XDG_CONFIG_HOME");
    if (auto home = environment("HOME")) {
        s.home = std::move(*home);
    } else if (auto profile = environment("USERPROFILE")) {
        s.home = std::move(*profile);
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::array<char, 4096> buffer{};
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            s.home = found->pw_dir;
    }
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (::gethostname(host.data(), host.size() - 1) == 0) s.host_name = host.data();
    s.read = [](const std::string& path) {
        PulseConfigFile file;
        if (::access(path.c_str(), F_OK) != 0) {
            file.state = errno == ENOENT ? PulseConfigFile::State::Absent : PulseConfigFile::State::Unreadable;
            return file;
        }
        Result<std::string> text = read_binary_file(path, MAX_RECORD_FILE_BYTES);
        if (!text) {
            file.state = PulseConfigFile::State::Unreadable;
            return file;
        }
        file.state = PulseConfigFile::State::Read;
        file.text = std::move(*text);
        return file;
    };
    s.list = [](const std::string& folder) -> std::optional<std::vector<std::string>> {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec);
        if (ec) return std::nullopt;
        std::vector<std::string> names;
        for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            names.push_back(it->path().filename().string());
        }
        return names;
    };
    return s;
}

}  // namespace quill
