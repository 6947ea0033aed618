// A FLAC stream of silence, made byte by byte: mono, 16 bits, every block a
// constant subframe of 0, so that an hour takes a few tens of kilobytes. The
// header may announce another length than the frames hold.
//
//   const std::string hour = flac_silence(48000, 3601 * 48000);   // 3601 s, about 37 KB
//   const std::string liar = flac_silence(48000, 48000, 3601 * 48000);
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace quill::test_support {

namespace flac_detail {

inline std::uint8_t crc8(const std::string& bytes, std::size_t from) {
    std::uint8_t crc = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

inline std::uint16_t crc16(const std::string& bytes, std::size_t from) {
    std::uint16_t crc = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) << 8);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

inline void put_be(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The frame number in FLAC's UTF-8-like coding (numbers below 2^16).
inline void put_frame_number(std::string& out, std::uint32_t n) {
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x800) {
        out += static_cast<char>(0xC0 | (n >> 6));
        out += static_cast<char>(0x80 | (n & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (n >> 12));
        out += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (n & 0x3F));
    }
}

}  // namespace flac_detail

// `frames` samples of silence at `rate` Hz (at most 2^16 - 1 blocks of 65535),
// with a header that announces `announced` samples (`frames` when 0).
inline std::string flac_silence(std::uint32_t rate, std::uint64_t frames, std::uint64_t announced = 0) {
    using namespace flac_detail;
    constexpr std::uint32_t BLOCK = 65535;
    std::string out = "fLaC";
    out += '\x80';  // the last metadata block, STREAMINFO
    put_be(out, 34, 3);
    put_be(out, BLOCK, 2);  // smallest and largest block
    put_be(out, BLOCK, 2);
    put_be(out, 0, 3);  // frame sizes unknown
    put_be(out, 0, 3);
    // rate (20 bits), channels - 1 (3), bits - 1 (5), total samples (36)
    const std::uint64_t total = announced != 0 ? announced : frames;
    put_be(out, (std::uint64_t{rate} << 44) | (std::uint64_t{0} << 41) | (std::uint64_t{15} << 36) |
                    (total & ((std::uint64_t{1} << 36) - 1)),
           8);
    out.append(16, '\0');  // no MD5
    std::uint32_t number = 0;
    for (std::uint64_t done = 0; done < frames; done += BLOCK, ++number) {
        const auto block = static_cast<std::uint32_t>(std::min<std::uint64_t>(BLOCK, frames - done));
        const std::size_t start = out.size();
        out += '\xFF';
        out += '\xF8';  // sync, fixed block size
        out += '\x70';  // block size: 16 bits at the end; rate: from STREAMINFO
        out += '\x08';  // mono, 16 bits
        put_frame_number(out, number);
        put_be(out, block - 1, 2);
        out += static_cast<char>(crc8(out, start));
        out += '\0';  // constant subframe
        put_be(out, 0, 2);
        put_be(out, crc16(out, start), 2);
    }
    return out;
}

}  // namespace quill::test_support
