// The sound systems the program's audio devices and MIDI ports live on. An
// output that stopped with its system is tried again on that system alone:
// the audio host and the MIDI layer can be held to one (AudioHost::rescan,
// MidiPortLayer::serve_only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quill {

enum class SoundSystem : std::uint8_t {
    Jack,   // a JACK server: the one JACK_DEFAULT_SERVER names, else the default one
    Pulse,  // a PulseAudio server
    Alsa,   // the sound cards' own devices (audio) or the ALSA sequencer (MIDI)
};

// The name a user knows the system by: "JACK", "PulseAudio", "ALSA".
constexpr std::string_view sound_system_name(SoundSystem system) noexcept {
    switch (system) {
        case SoundSystem::Jack: return "JACK";
        case SoundSystem::Pulse: return "PulseAudio";
        case SoundSystem::Alsa: return "ALSA";
    }
    return "";
}

// A sound server by the name a user knows it: "the JACK server", "the
// PulseAudio server".
inline std::string sound_server_name(SoundSystem system) {
    return "the " + std::string(sound_system_name(system)) + " server";
}

// Why a stream whose sound server went away stopped: "the JACK server went
// away", "the PulseAudio server went away".
inline std::string server_went_away(SoundSystem system) { return sound_server_name(system) + " went away"; }

}  // namespace quill
