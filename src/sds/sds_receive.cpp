// Dispatch of received sample dump messages, and sample names.
#include "sds/sds_receive.hpp"

#include <fmt/format.h>

#include <system_error>
#include <utility>

#include "sds/sds_messages.hpp"
#include "sds/sds_names.hpp"
#include "util/rename_no_replace.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

// The minimum lengths leave out the final F7 and follow from the last byte each reader touches:
// index 12 in a header, 6 in a name request and 32 in an extended header.
constexpr std::size_t MIN_HEADER = 13;
constexpr std::size_t MIN_NAME_REQUEST = 7;
constexpr std::size_t MIN_EXTENDED_HEADER = 33;

// The name carried by a sample name transmission, or nothing when the message
// is shorter than its own lengths say.
std::optional<std::string> read_name(std::span<const std::uint8_t> m) {
    if (m.size() <= 8) return std::nullopt;
    const std::size_t tag = m[7];
    // The name's length byte stands after the language tag, so its place depends on the tag length
    // and is checked before it is read. With no tag, a four-letter name needs 9 + 4 = 13 bytes.
    if (8 + tag >= m.size()) return std::nullopt;
    const std::size_t length = m[8 + tag];
    if (9 + tag + length > m.size()) return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char>(m[9 + tag + i] & 0x7F));
    return name;
}

bool within_rename_window(SdsClock::time_point saved_at, SdsClock::time_point now) {
    if (now < saved_at) return true;
    // Compares whole seconds: 4.9 s counts as 4 and passes, 5.0 s does not.
    return std::chrono::duration_cast<std::chrono::seconds>(now - saved_at) < SDS_RENAME_WINDOW;
}

// Gives the last saved file its received name.
void rename_saved_file(SdsSavedFile& saved, const std::string& name, SdsResult& result) {
    const std::optional<std::string> safe = sanitize_sample_name(name);
    if (!safe) return;
    // The first name under which nothing exists; nothing is ever replaced.
    fs::path target;
    // Starts as "exists" so that the loop runs at least once; success or any other error ends it.
    std::error_code ec = std::make_error_code(std::errc::file_exists);
    for (std::size_t n = 0; ec == std::errc::file_exists; ++n) {
        const std::optional<fs::path> candidate = sample_name_path(saved.path.parent_path(), *safe, n);
        if (!candidate) {
            result.text = "UPLOAD HERE: the name failed: no free file name";
            return;
        }
        target = *candidate;
        ec = rename_no_replace(saved.path, target);
    }
    if (ec) {
        result.text = fmt::format("UPLOAD HERE: the name failed: {}", ec.message());
        return;
    }
    // Later name requests are answered from this path, so it must follow the rename.
    saved.path = target;
    result.text = fmt::format("UPLOAD HERE: {} saved", file_stem_text(target));
    result.saved = true;
}

SdsResult name_request(const SdsReceiveState& state, std::span<const std::uint8_t> m) {
    SdsResult result;
    result.is_sds = true;
    const auto number = static_cast<std::uint16_t>(sds_field(m, 5, 2));
    std::string name;
    if (state.last_saved && state.last_saved->sample_number == number)
        name = file_stem_text(state.last_saved->path);
    // When the number is not that of the last saved file, the reply still goes out, with an empty
    // name.
    result.reply = sds_name_reply(m[2], number, name);
    return result;
}

}  // namespace

// Applies a name to the running transfer, else to the file just saved, else keeps it for a header
// to come. The name is acknowledged in all three cases, even when the rename fails.
SdsResult sds_sample_name(SdsReceiveState& state, std::span<const std::uint8_t> message,
                          SdsClock::time_point now) {
    SdsResult result;
    result.is_sds = true;
    result.reply = sds_ack(message[2], 0);
    const auto number = static_cast<std::uint16_t>(sds_field(message, 5, 2));
    std::string name = read_name(message).value_or(std::string{});

    if (state.transfer && state.transfer->sample_number == number) {
        state.transfer->name = std::move(name);
        return result;
    }
    SdsSavedFile* saved = state.last_saved ? &*state.last_saved : nullptr;
    if (saved && saved->sample_number == number && saved->saved_at &&
        within_rename_window(*saved->saved_at, now)) {
        // Cleared before the attempt, so an unusable name or a failed rename uses up the chance
        // too.
        saved->saved_at.reset();  // a file gets one new name at most
        rename_saved_file(*saved, name, result);
        return result;
    }
    // Replaces any name already waiting; the next accepted header takes it or drops it.
    state.pending_name = SdsPendingName{number, std::move(name)};
    return result;
}

SdsResult sds_receive(SdsReceiveState& state, std::span<const std::uint8_t> message,
                      const std::optional<fs::path>& armed_folder, SdsClock::time_point now) {
    // Six bytes are required so that index 4, the sub-id, still exists once a final F7 is cut off.
    if (message.size() <= 5 || message[0] != SDS_START || message[1] != SDS_NON_REAL_TIME) return {};
    // From here on lengths exclude F7, as the minimums and the step functions expect; a message
    // that came without it is handled alike.
    if (message.back() == SDS_END) message = message.first(message.size() - 1);
    const std::size_t n = message.size();
    switch (message[3]) {
        case SDS_HEADER:
            if (n >= MIN_HEADER) return sds_header(state, message, false, armed_folder);
            break;
        case SDS_DATA_PACKET:
            if (n >= SDS_PACKET_DATA_END) return sds_data_packet(state, message, now);
            break;
        case SDS_EXTENDED:
            if (message[4] == SDS_NAME && read_name(message)) return sds_sample_name(state, message, now);
            if (message[4] == SDS_NAME_REQUEST && n >= MIN_NAME_REQUEST) return name_request(state, message);
            if (message[4] == SDS_EXTENDED_HEADER && n >= MIN_EXTENDED_HEADER)
                return sds_header(state, message, true, armed_folder);
            break;
        default:
            break;
    }
    // A known kind that is too short ends here as well and is reported as no sample dump message,
    // without a reply.
    return {};
}

SdsResult sds_receive(SdsReceiveState& state, std::span<const std::uint8_t> message,
                      const std::optional<fs::path>& armed_folder) {
    return sds_receive(state, message, armed_folder, SdsClock::now());
}

}  // namespace quill
