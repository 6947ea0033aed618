/*
 * Resolves device names against an AudioHost. Both list walks ask the host for its devices again,
 * filter by direction and only then read names, so nothing is cached here. A failed listing yields
 * the same empty result as no match; lookup_error lets a caller put the host's own reason before
 * the plain "missing" text.
 */
#include "audio/audio_devices.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace quill {

namespace {

bool supports(AudioHost& host, AudioDevice device, AudioDirection direction) {
    return direction == AudioDirection::Input ? host.is_input(device) : host.is_output(device);
}

}  // namespace

std::string audio_device_name(AudioHost& host, AudioDevice device) {
    return host.device_name(device).value_or(std::string{});
}

Error lookup_error(AudioHost& host, std::string missing) {
    if (std::optional<Error> why = host.unavailable()) return std::move(*why);
    return Error{std::move(missing)};
}

std::string missing_output_device(std::string_view name) { return fmt::format("no audio output device \"{}\"", name); }

std::optional<AudioDevice> find_audio_device(AudioHost& host, AudioDirection direction,
                                             std::string_view name) {
    auto list = host.devices();
    if (!list) return std::nullopt;
    for (const AudioDevice device : *list) {
        if (!supports(host, device, direction)) continue;
        const auto found = host.device_name(device);
        // Tests the optional itself rather than audio_device_name's empty text, so a device
        // without a name cannot match an empty `name`.
        if (found && *found == name) return device;
    }
    return std::nullopt;
}

std::vector<std::string> list_audio_devices(AudioHost& host, AudioDirection direction) {
    std::vector<std::string> names;
    auto list = host.devices();
    if (!list) return names;
    for (const AudioDevice device : *list) {
        if (!supports(host, device, direction)) continue;
        auto name = audio_device_name(host, device);
        // Devices sharing a name are listed once, since find_audio_device can reach only the first
        // of them.
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace quill
