#include "json/writer.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/float_text.hpp"
#include "util/utf8.hpp"

namespace quill::json {

namespace {

// Big enough that a large text goes out in few pieces, small enough to stay
// in the caches; anything longer than the buffer is written through it in
// parts.
constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 18;
// Where a kept text starts; it doubles as it needs.
constexpr std::size_t KEPT_START = 256;
constexpr std::size_t OPEN_CONTAINERS = 64;  // reserved nesting depth

// A line end and the indentation of up to LINE_START_SIZE - 1 spaces, copied
// with one fixed-size copy (a few wide moves) and cut to the length needed.
constexpr std::size_t LINE_START_SIZE = 128;
constexpr auto LINE_START = [] {
    std::array<char, LINE_START_SIZE> out{};
    out[0] = '\n';
    for (std::size_t i = 1; i < LINE_START_SIZE; ++i) out[i] = ' ';
    return out;
}();

// Whether a byte stands for itself in a JSON string as written here: ASCII
// from the blank up, but for '"' and '\'.
constexpr bool plain_byte(unsigned char b) noexcept { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

// The end of the run of plain bytes that starts at `i`. Eight bytes are looked
// at together while none of them needs care: texts of tens of megabytes (the
// session in the storage file) are mostly such runs.
std::size_t plain_run_end(std::string_view text, std::size_t i) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    // Non-zero when some byte of v is below n (1 <= n <= 0x80); exact as to
    // whether there is one, though not as to which.
    const auto has_less = [](std::uint64_t v, std::uint64_t n) { return (v - ONES * n) & ~v & HIGHS; };
    while (text.size() - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t care = (w & HIGHS) | has_less(w, 0x20) | has_less(w ^ (ONES * '"'), 1) |
                                   has_less(w ^ (ONES * '\\'), 1);
        if (care != 0) break;
        i += 8;
    }
    while (i < text.size() && plain_byte(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// The string literal of `text`, quotes included, through `put` (pieces of
// text) and `put_char`.
template <typename Put, typename PutChar>
void quote(std::string_view text, Put&& put, PutChar&& put_char) {
    static constexpr char HEX[] = "0123456789abcdef";
    put_char('"');
    if (plain_ascii_text(text)) {
        put(text);
        put_char('"');
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII that stand for themselves go in whole.
        const std::size_t run = i;
        i = plain_run_end(text, i);
        if (i > run) put(text.substr(run, i - run));
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_sequence_length(text, i);
            if (n == 0) {
                put("\xEF\xBF\xBD");  // U+FFFD for a byte that starts no character
                ++i;
            } else {
                put(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': put("\\\""); break;
            case '\\': put("\\\\"); break;
            case '\b': put("\\b"); break;
            case '\t': put("\\t"); break;
            case '\n': put("\\n"); break;
            case '\f': put("\\f"); break;
            case '\r': put("\\r"); break;
            default:
                if (c < 0x20) {
                    const char esc[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
                    put(std::string_view(esc, 6));
                } else {
                    put_char(static_cast<char>(c));
                }
        }
        ++i;
    }
    put_char('"');
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    quote(text, [&](std::string_view s) { out.append(s); }, [&](char c) { out += c; });
}

Writer::Writer(Form form) : form_(form) {
    out_.resize(KEPT_START);
    cur_ = out_.data();
    end_ = cur_ + out_.size();
    has_items_.reserve(OPEN_CONTAINERS);
}

Writer::Writer(Form form, TextSink& sink) : form_(form), sink_(&sink), buffer_(new char[BUFFER_SIZE]) {
    cur_ = buffer_.get();
    end_ = cur_ + BUFFER_SIZE;
    has_items_.reserve(OPEN_CONTAINERS);
}

void Writer::hand_over() {
    const std::string_view pending(buffer_.get(), static_cast<std::size_t>(cur_ - buffer_.get()));
    if (!pending.empty()) sink_->write(pending);
    cur_ = buffer_.get();
}

void Writer::make_room(std::size_t n) {
    if (sink_) {
        assert(n <= BUFFER_SIZE && "asks for at most a buffer at once");
        hand_over();
        return;
    }
    const auto used = static_cast<std::size_t>(cur_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + n));
    cur_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void Writer::put_long(std::string_view s) {
    while (!s.empty()) {
        const std::size_t free = static_cast<std::size_t>(end_ - cur_);
        if (free == 0) {
            make_room(1);
            continue;
        }
        const std::size_t n = std::min(free, s.size());
        std::memcpy(cur_, s.data(), n);
        cur_ += n;
        s.remove_prefix(n);
    }
}

void Writer::quoted_escaped(std::string_view s) {
    quote(s, [this](std::string_view piece) { put(piece); }, [this](char c) { put(c); });
}

const std::string& Writer::text() const {
    assert(!sink_ && "a streamed text is not kept");
    out_.resize(static_cast<std::size_t>(cur_ - out_.data()));
    cur_ = end_ = out_.data() + out_.size();
    return out_;
}

std::string Writer::take() {
    (void)text();
    std::string out = std::move(out_);
    out_.clear();
    cur_ = end_ = out_.data();
    return out;
}

void Writer::finish() {
    if (sink_) hand_over();
}

const char* Writer::line_start() noexcept { return LINE_START.data(); }

void Writer::newline_indent_long(std::size_t spaces) {
    if (spaces < INDENT_RUN) {
        std::memcpy(room(INDENT_RUN), LINE_START.data(), INDENT_RUN);
        cur_ += spaces + 1;
        return;
    }
    put('\n');
    for (std::size_t n = spaces; n > 0;) {
        const std::size_t k = std::min(n, INDENT_RUN - 1);
        put(std::string_view(LINE_START.data() + 1, k));
        n -= k;
    }
}

void Writer::f32(float value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    before_value();
    char* p = room(F32_TEXT_MAX);
    cur_ = write_f32(p, value);
}

}  // namespace quill::json
