/*
 * Builds reply messages as byte vectors, and reads packed numbers and checksums out of received
 * ones. ACK and NAK share one six-byte layout and differ in a single byte. The readers do not
 * check lengths, so a caller must first make sure that the message holds the bytes asked for.
 */
#include "sds/sds_messages.hpp"

namespace quill {

namespace {

constexpr std::size_t MAX_NAME_BYTES = 127;

std::vector<std::uint8_t> handshake(std::uint8_t kind, std::uint8_t channel, std::uint8_t packet) {
    return {SDS_START, SDS_NON_REAL_TIME, static_cast<std::uint8_t>(channel & 0x7F), kind,
            static_cast<std::uint8_t>(packet & 0x7F), SDS_END};
}

}  // namespace

std::uint64_t sds_field(std::span<const std::uint8_t> message, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    // Widened to 64 bits before the shift, since a fifth byte reaches bit 34. Bytes 05 02 give 5 +
    // 2 × 128 = 261.
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t{message[at + i] & 0x7Fu} << (7 * i);
    return value;
}

std::vector<std::uint8_t> sds_ack(std::uint8_t channel, std::uint8_t packet) {
    return handshake(SDS_ACK, channel, packet);
}

std::vector<std::uint8_t> sds_nak(std::uint8_t channel, std::uint8_t packet) {
    return handshake(SDS_NAK, channel, packet);
}

std::uint8_t sds_packet_checksum(std::span<const std::uint8_t> message) {
    std::uint8_t sum = 0;
    // Starts after F0 and stops before index 125, where the checksum itself stands.
    for (std::size_t i = 1; i < SDS_PACKET_DATA_END; ++i) sum ^= message[i];
    return sum & 0x7F;
}

std::vector<std::uint8_t> sds_name_reply(std::uint8_t channel, std::uint16_t sample_number,
                                         std::string_view name) {
    std::vector<std::uint8_t> kept;
    for (const char c : name) {
        const auto b = static_cast<std::uint8_t>(c);
        // The limit keeps the name's length within one 7-bit byte.
        if (b >= 0x20 && b <= 0x7E && kept.size() < MAX_NAME_BYTES) kept.push_back(b);
    }
    std::vector<std::uint8_t> message;
    message.reserve(10 + kept.size());
    // Number 300 goes out as 2C 02; the zero after it is the length of the absent language tag.
    for (const std::uint8_t b : {SDS_START, SDS_NON_REAL_TIME, static_cast<std::uint8_t>(channel & 0x7F),
                                 SDS_EXTENDED, SDS_NAME,
                                 static_cast<std::uint8_t>(sample_number & 0x7F),
                                 static_cast<std::uint8_t>((sample_number >> 7) & 0x7F),
                                 std::uint8_t{0}, static_cast<std::uint8_t>(kept.size())})
        message.push_back(b);
    for (const std::uint8_t b : kept) message.push_back(b);
    message.push_back(SDS_END);
    return message;
}

}  // namespace quill
