// Reception of samples over the MIDI Sample Dump Standard (with the extended
// dump header, sample name transmission and sample name request).
//
// The receiver never sends a dump and never asks for one: every header and
// data packet is answered with an ACK (a damaged data packet with a NAK, so
// that the sender sends it again), and each completed dump is written as a WAV
// file into the folder armed with UPLOAD HERE. The frame update calls
// sds_receive for every received SysEx message, sends the reply, shows the
// text, refreshes the samples list when `saved` is set and disarms UPLOAD HERE
// when `finished` is set.
// Thread: UI (all of it)
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill {

using SdsClock = std::chrono::steady_clock;

// One sample being received.
struct SdsTransfer {
    std::filesystem::path folder;
    std::vector<float> samples;  // interleaved when there are several channels
    std::optional<std::string> name;
    std::uint64_t length = 0;  // in words (samples of all channels)
    std::uint32_t channels = 1;
    std::uint32_t rate = 48000;  // Hz, 1 .. 2147483647
    std::uint16_t sample_number = 0;
    std::uint8_t bits = 16;  // 8 .. 28
};

// The file the last dump was saved to, for a late name and for name requests.
struct SdsSavedFile {
    std::filesystem::path path;
    // Set only when the file got a numbered name: a name for the same sample
    // within 5 seconds renames it once.
    std::optional<SdsClock::time_point> saved_at;
    std::uint16_t sample_number = 0;
};

// A name that came before its header.
struct SdsPendingName {
    std::uint16_t sample_number = 0;
    std::string name;
};

struct SdsReceiveState {
    std::optional<SdsTransfer> transfer;
    std::optional<SdsSavedFile> last_saved;
    std::optional<SdsPendingName> pending_name;
};

struct SdsResult {
    // False: the message is not a sample dump message, and nothing else is set.
    bool is_sds = false;
    std::optional<std::vector<std::uint8_t>> reply;  // to send back
    std::optional<std::string> text;                 // for the status bar
    bool saved = false;     // a file was written or given a new name
    bool finished = false;  // a transfer ended
};

// A late name renames the file saved under a numbered name within this time.
inline constexpr std::chrono::seconds SDS_RENAME_WINDOW{5};
// Room reserved up front for a transfer's samples, at most.
inline constexpr std::uint64_t SDS_RESERVE_SAMPLES = 4194304;

// Handles one received message (`armed_folder`: the UPLOAD HERE folder, when
// armed); `now` is the time used for the rename window.
SdsResult sds_receive(SdsReceiveState& state, std::span<const std::uint8_t> message,
                      const std::optional<std::filesystem::path>& armed_folder,
                      SdsClock::time_point now);
SdsResult sds_receive(SdsReceiveState& state, std::span<const std::uint8_t> message,
                      const std::optional<std::filesystem::path>& armed_folder);

// The steps sds_receive dispatches to. `message` is the received message
// without its final F7, at least as long as its kind needs.
SdsResult sds_header(SdsReceiveState& state, std::span<const std::uint8_t> message,
                     bool extended, const std::optional<std::filesystem::path>& armed_folder);
SdsResult sds_data_packet(SdsReceiveState& state, std::span<const std::uint8_t> message,
                          SdsClock::time_point now);
SdsResult sds_sample_name(SdsReceiveState& state, std::span<const std::uint8_t> message,
                          SdsClock::time_point now);

}  // namespace quill
