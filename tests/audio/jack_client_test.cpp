// Which memory maps show a JACK client waiting on a signal that is not its
// own: the check an opening makes before it keeps the client.
#include <gtest/gtest.h>

#include <string>

#include "audio/jack_client.hpp"

namespace quill {
namespace {

constexpr const char* SYSTEM = "7f8f9f11c000-7f8f9f11d000 rw-s 00000000 00:1b 69221  /dev/shm/jack_sem.0_s_system\n";
constexpr const char* MIDI = "7f8f9f116000-7f8f9f117000 rw-s 00000000 00:1b 69261  /dev/shm/jack_sem.0_s_Quillbeat MIDI\n";
constexpr const char* OWN = "7f8f9f114000-7f8f9f115000 rw-s 00000000 00:1b 69267  /dev/shm/jack_sem.0_s_Quillbeat\n";
constexpr const char* LISTER_GONE =
    "7f4aa3917000-7f4aa3918000 rw-s 00000000 00:1b 69631  /dev/shm/jack_sem.0_s_lsp (deleted)\n";
constexpr const char* OWN_GONE =
    "7f4aa3917000-7f4aa3918000 rw-s 00000000 00:1b 69631  /dev/shm/jack_sem.1000_s_Quillbeat (deleted)\n";
constexpr const char* LIBRARY = "7f8faa800000-7f8faa828000 r--p 00000000 08:01 1234  /usr/lib/x86_64-linux-gnu/libc.so.6\n";

TEST(JackClientSignal, AClientIsTakenAsWaitingOnAnothersSignalOnlyWhereTheLibraryMapsSignalsButNotItsOwn) {
    struct Case {
        std::string maps;
        const char* client;
        bool elsewhere;
    };
    const Case cases[] = {
        // The map of a client that waits on its own signal.
        {std::string(LIBRARY) + SYSTEM + MIDI + OWN, "Quillbeat", false},
        {std::string(SYSTEM) + MIDI + OWN, "Quillbeat MIDI", false},
        // The output's client left on a departed lister's signal: its own is
        // not mapped, and the name of another client that ends like it does not count.
        {std::string(LIBRARY) + SYSTEM + MIDI + LISTER_GONE, "Quillbeat", true},
        {std::string(SYSTEM) + MIDI, "MIDI", true},
        // Its own signal's file went away: not its own any more.
        {std::string(SYSTEM) + OWN_GONE, "Quillbeat", true},
        // A renamed client ("-01") has a signal of its name.
        {std::string(SYSTEM) + OWN, "Quillbeat-01", true},
        {std::string(SYSTEM) + "7f00-7f01 rw-s 0 00:1b 1  /dev/shm/jack_sem.0_s_Quillbeat-01\n", "Quillbeat-01", false},
        // A library that maps no signal files (PipeWire's), or none yet.
        {LIBRARY, "Quillbeat", false},
        {"", "Quillbeat", false},
        // A map whose last line has no line end.
        {std::string(SYSTEM) + "7f00-7f01 rw-s 0 00:1b 1  /dev/shm/jack_sem.0_s_Quillbeat", "Quillbeat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maps + "client " + c.client);
        EXPECT_EQ(waits_on_another_clients_signal(c.maps, c.client), c.elsewhere);
    }
}

}  // namespace
}  // namespace quill
