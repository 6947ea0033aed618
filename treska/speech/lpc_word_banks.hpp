// The built-in word banks of the LPC speech synthesiser, packed as bit
// streams (see lpc_speech_synth_controller.hpp for the format), and the words
// each one speaks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quill::treska {

inline constexpr std::size_t LPC_WORD_BANK_COUNT = 5;

struct LpcWordBank {
    const std::uint8_t* data;
    std::size_t size;  // bytes
};

extern const std::array<LpcWordBank, LPC_WORD_BANK_COUNT> LPC_WORD_BANKS;

// The words of each bank, in order.
extern const std::array<std::span<const char* const>, LPC_WORD_BANK_COUNT> LPC_WORD_BANK_WORDS;

}  // namespace quill::treska
