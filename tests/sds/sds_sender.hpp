// The sending side of a sample dump, for the tests: the messages a sampler
// sends, built from plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quill::sds_test {

using Bytes = std::vector<std::uint8_t>;

// Builds the byte messages a sampler would send, so the tests can state sample numbers, rates and
// values as plain numbers. Multi-byte fields are split into 7-bit groups, lowest first, because
// data bytes inside such a message must keep their top bit clear: 300 in two groups is 0x2C, 0x02.
// Bits beyond the given count are dropped without notice.
inline void put_field(Bytes& m, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) m.push_back(static_cast<std::uint8_t>((value >> (7 * i)) & 0x7F));
}

inline Bytes header(std::uint16_t number, unsigned bits, std::uint32_t period_ns, std::uint32_t length,
                    std::uint8_t channel = 0) {
    Bytes m{0xF0, 0x7E, channel, 0x01};
    put_field(m, number, 2);
    m.push_back(static_cast<std::uint8_t>(bits));
    // Three groups hold 21 bits, so period and length go up to 2097151.
    put_field(m, period_ns, 3);
    put_field(m, length, 3);
    put_field(m, 0, 3);  // loop start
    put_field(m, 0, 3);  // loop end
    m.push_back(0x7F);   // no loop
    m.push_back(0xF7);
    return m;
}

inline Bytes extended_header(std::uint16_t number, unsigned bits, std::uint64_t rate_whole,
                             std::uint64_t rate_fraction, std::uint64_t length, std::uint8_t channels) {
    Bytes m{0xF0, 0x7E, 0x00, 0x05, 0x05};
    put_field(m, number, 2);
    m.push_back(static_cast<std::uint8_t>(bits));
    put_field(m, rate_whole, 4);
    // The fraction fills 28 bits, so 1 << 27 means half a hertz.
    put_field(m, rate_fraction, 4);
    put_field(m, length, 5);
    put_field(m, 0, 5);  // loop start
    put_field(m, 0, 5);  // loop end
    m.push_back(0x7F);   // loop type
    m.push_back(channels);
    m.push_back(0xF7);
    return m;
}

// Offset-binary sample values (0 .. 2^bits - 1), left-justified in groups of 7-bit bytes.
inline Bytes data_packet(std::uint8_t packet, unsigned bits, const std::vector<std::uint32_t>& values,
                         std::uint8_t channel = 0) {
    Bytes m{0xF0, 0x7E, channel, 0x02, packet};
    const unsigned b = (bits + 6) / 7;
    for (const std::uint32_t v : values) {
        // Moves the value to the top of its groups: 2048 in 12 bits takes 2 bytes, is shifted by 2
        // to 8192 and goes out as 0x40, 0x00, high group first.
        const std::uint64_t justified = std::uint64_t{v} << (7 * b - bits);
        for (unsigned i = 0; i < b; ++i)
            m.push_back(static_cast<std::uint8_t>((justified >> (7 * (b - 1 - i))) & 0x7F));
    }
    // Five leading bytes plus 120 data bytes; a short packet is padded with zeros, and surplus
    // values are cut off.
    m.resize(125, 0x00);
    std::uint8_t sum = 0;
    // The checksum leaves out the F0 and covers everything from 0x7E to the last data byte.
    for (std::size_t i = 1; i < 125; ++i) sum ^= m[i];
    m.push_back(sum & 0x7F);
    m.push_back(0xF7);
    return m;
}

inline Bytes name_message(std::uint16_t number, const std::string& name, const std::string& tag = "") {
    Bytes m{0xF0, 0x7E, 0x00, 0x05, 0x03};
    put_field(m, number, 2);
    // Tag and name each follow a length of one byte, so keep both under 128 characters.
    m.push_back(static_cast<std::uint8_t>(tag.size()));
    m.insert(m.end(), tag.begin(), tag.end());
    m.push_back(static_cast<std::uint8_t>(name.size()));
    m.insert(m.end(), name.begin(), name.end());
    m.push_back(0xF7);
    return m;
}

inline Bytes name_request(std::uint16_t number, std::uint8_t channel = 0) {
    Bytes m{0xF0, 0x7E, channel, 0x05, 0x04};
    put_field(m, number, 2);
    m.push_back(0xF7);
    return m;
}

inline Bytes ack(std::uint8_t packet, std::uint8_t channel = 0) {
    return {0xF0, 0x7E, channel, 0x7F, packet, 0xF7};
}

}  // namespace quill::sds_test
