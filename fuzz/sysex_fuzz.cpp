// libFuzzer target: arbitrary bytes as MIDI input deliveries, through the
// program's SysEx path: the input callback gathers SysEx messages, the sample
// dump receiver takes those that are sample dump messages (writing the
// received samples into a scratch folder), and the program's own dumps are
// parsed and read as a project (then normalised), a pattern or a preset. A
// crash, a hang or memory beyond the fuzzer's limit is a fault.
//
// The input is cut into deliveries at each byte 0xF7 (kept) and before each
// byte 0xF0, as a port may deliver a SysEx message in pieces. Built outside
// the main build with clang; see run_fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "audio/midi/midi_in_channel.hpp"
#include "audio/midi/midi_input.hpp"
#include "audio/midi/midi_sysex_dump.hpp"
#include "model/library_files.hpp"
#include "model/pattern.hpp"
#include "model/project.hpp"
#include "sds/sds_receive.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& upload_folder() {
    static const fs::path folder = fs::temp_directory_path() / ("quill-sysex-fuzz-" + std::to_string(::getpid()));
    return folder;
}

void read_dump(const quill::SysexDump& dump) {
    switch (static_cast<quill::SysexDumpType>(dump.type)) {
        case quill::SysexDumpType::Project:
            if (auto p = quill::Project::from_json(dump.text)) p->normalize();
            break;
        case quill::SysexDumpType::Pattern:
            (void)quill::Pattern::from_json(dump.text);
            break;
        case quill::SysexDumpType::Preset:
            if (auto p = quill::preset_from_json(dump.text)) (void)p->upgraded();
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [sender, receiver] = quill::midi_in_channel();
    quill::MidiInputState input{std::move(sender), [] {}, {}, false, 1 << 20, false};

    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        const bool end = i == size;
        if (end || (data[i] == 0xF0 && i > start)) {
            if (i > start) quill::midi_input_callback(input, std::span(data + start, i - start));
            start = i;
        } else if (data[i] == 0xF7) {
            quill::midi_input_callback(input, std::span(data + start, i + 1 - start));
            start = i + 1;
        }
    }

    quill::SdsReceiveState sds;
    std::optional<fs::path> armed = upload_folder();
    bool saved = false;
    auto now = quill::SdsClock::time_point{} + std::chrono::seconds(100);
    while (auto message = receiver.try_recv()) {
        if (message->bytes.empty() || message->bytes[0] != 0xF0) continue;
        now += std::chrono::seconds(1);
        const quill::SdsResult r = quill::sds_receive(sds, message->bytes, armed, now);
        if (r.is_sds) {
            saved = saved || r.saved;
            if (r.finished) armed.reset();
            continue;
        }
        if (auto dump = quill::parse_sysex_dump(message->bytes)) read_dump(*dump);
    }
    if (saved) {
        std::error_code ec;
        fs::remove_all(upload_folder(), ec);
    }
    return 0;
}
