/*
 * Turns the program arguments into an option record, a help request or an error, then derives the
 * early exit, batch mode and window size. Help and the screenshot option are matched here; other
 * arguments go through the option table, whose apply functions write into one local record. That
 * record is returned only after the last argument was accepted, so an error never hands back
 * partly filled options.
 */
#include "cli/parse_command_line.hpp"

#include <cmath>
#include <vector>

#include "cli/option_table.hpp"
#include "cli/unicode_text.hpp"
#include "util/utf8.hpp"
#include "cli/usage_text.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

constexpr std::string_view SCREENSHOT = "--screenshot";

}  // namespace

CliParseResult parse_command_line(std::span<const std::string> args) {
    CliOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!valid_utf8(arg))
            return CliError{"argument " + utf8_lossy(arg) + " is not valid Unicode text"};
        if (arg == "-h" || arg == "--help") return CliHelp{};
        // The character after the prefix must be '=' or the end, so "--screenshots" goes on to the
        // table lookup. "--screenshot=a.png" stores "a.png"; the bare form stores an empty string
        // and leaves the next argument alone.
        if (arg.starts_with(SCREENSHOT) &&
            (arg.size() == SCREENSHOT.size() || arg[SCREENSHOT.size()] == '=')) {
            options.screenshot =
                arg.size() == SCREENSHOT.size() ? std::string() : arg.substr(SCREENSHOT.size() + 1);
            continue;
        }
        const CliOptionSpec* spec = find_cli_option(arg);
        if (spec == nullptr) return CliError{"unknown option " + arg};
        std::string_view value;
        if (spec->takes_value) {
            if (i + 1 == args.size()) return CliError{arg + " needs a value"};
            // Advancing i here keeps the loop from reading the value as an option: "-h" in this
            // place is a value, not a help request.
            const std::string& next = args[++i];
            if (!valid_utf8(next))
                return CliError{"argument " + utf8_lossy(next) + " is not valid Unicode text"};
            value = next;
        }
        if (auto error = spec->apply(options, value)) return CliError{std::move(*error)};
    }
    return options;
}

CliParseResult parse_command_line(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_command_line(args);
}

std::optional<CliEarlyExit> cli_early_exit(const CliParseResult& result) {
    if (std::holds_alternative<CliHelp>(result))
        return CliEarlyExit{std::string(USAGE_TEXT) + "\n", 0};
    if (const auto* error = std::get_if<CliError>(&result))
        return CliEarlyExit{error->message + "\n\n" + std::string(USAGE_TEXT) + "\n", 2};
    return std::nullopt;
}

CliBatchMode cli_batch_mode(const CliOptions& options) noexcept {
    if (options.make_factory) return CliBatchMode::MakeFactory;
    if (options.help_html) return CliBatchMode::HelpHtml;
    if (options.render_wav) return CliBatchMode::RenderWav;
    return CliBatchMode::None;
}

CliSize window_inner_size(const CliOptions& options) noexcept {
    constexpr CliSize DEFAULT{1060.0f, 900.0f};
    if (!options.size) return DEFAULT;
    const auto [w, h] = *options.size;
    // Infinity has to be refused before the clamp, which would otherwise limit it to 16384. A size
    // of 500 x 20000 passes and becomes 800 x 16384.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0f) || !(h > 0.0f)) return DEFAULT;
    return {clamp_nan(w, 800.0f, 16384.0f), clamp_nan(h, 800.0f, 16384.0f)};
}

}  // namespace quill
