// Messages of the MIDI Sample Dump Standard that the receiver reads and writes.
// All are F0 7E, the device channel, then the message's own bytes; fields of
// several 7-bit bytes come least significant byte first.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quill {

inline constexpr std::uint8_t SDS_START = 0xF0;          // start of System Exclusive
inline constexpr std::uint8_t SDS_NON_REAL_TIME = 0x7E;  // universal non-real-time
inline constexpr std::uint8_t SDS_END = 0xF7;            // end of System Exclusive
inline constexpr std::uint8_t SDS_HEADER = 0x01;
inline constexpr std::uint8_t SDS_DATA_PACKET = 0x02;
inline constexpr std::uint8_t SDS_EXTENDED = 0x05;  // followed by a sub-id
inline constexpr std::uint8_t SDS_NAME = 0x03;
inline constexpr std::uint8_t SDS_NAME_REQUEST = 0x04;
inline constexpr std::uint8_t SDS_EXTENDED_HEADER = 0x05;
inline constexpr std::uint8_t SDS_NAK = 0x7E;
inline constexpr std::uint8_t SDS_ACK = 0x7F;

// Length of a data packet up to and including its last data byte, and where
// its checksum stands.
inline constexpr std::size_t SDS_PACKET_DATA_END = 125;
inline constexpr std::size_t SDS_PACKET_DATA_BYTES = 120;

// The number in `count` 7-bit bytes from `at` on, least significant first.
// Thread: any
std::uint64_t sds_field(std::span<const std::uint8_t> message, std::size_t at, std::size_t count);

// ACK (or NAK) of a header, name (packet 0) or data packet.
// Thread: any
std::vector<std::uint8_t> sds_ack(std::uint8_t channel, std::uint8_t packet);
std::vector<std::uint8_t> sds_nak(std::uint8_t channel, std::uint8_t packet);

// The checksum of a data packet: the exclusive or of the bytes from 7E to the
// last data byte, in 7 bits. `message` holds at least SDS_PACKET_DATA_END bytes.
// Thread: any
std::uint8_t sds_packet_checksum(std::span<const std::uint8_t> message);

// The sample name transmission that answers a name request: only the bytes 20
// to 7E of `name` are kept, at most 127 of them; no language tag.
// Thread: any
std::vector<std::uint8_t> sds_name_reply(std::uint8_t channel, std::uint16_t sample_number,
                                         std::string_view name);

}  // namespace quill
