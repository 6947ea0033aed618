// The command-line parser and what main does with its result.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "cli/cli_options.hpp"

namespace quill {

// -h or --help was given (before any error).
struct CliHelp {
    bool operator==(const CliHelp&) const = default;
};

// The first bad argument ended the parse with this message.
struct CliError {
    std::string message;
    bool operator==(const CliError&) const = default;
};

using CliParseResult = std::variant<CliOptions, CliHelp, CliError>;

// Reads the arguments (program name already skipped) in order. Every argument is an
// option; a value option takes the next argument whatever it looks like. The first
// error ends the parse; -h/--help end it at once. Only effect outside the result:
// --kit-mix sets demo_kit_balanced.
CliParseResult parse_command_line(std::span<const std::string> args);

// The same over the process arguments, skipping argv[0].
CliParseResult parse_command_line(int argc, const char* const* argv);

// What main writes to standard error and the exit code when the parse gave no
// options: for help the usage text and a line break (exit 0); for an error the
// message, a blank line, the usage text and a line break (exit 2). Nothing when the
// parse gave options.
struct CliEarlyExit {
    std::string stderr_text;
    int exit_code = 0;
};
std::optional<CliEarlyExit> cli_early_exit(const CliParseResult& result);

// The batch mode a run performs: the first present of --make-factory, --help-html
// and --render-wav, or none (the window opens).
enum class CliBatchMode { None, MakeFactory, HelpHtml, RenderWav };
CliBatchMode cli_batch_mode(const CliOptions& options) noexcept;

// The window's inner size at start: 1060 x 900, or --size when both sides are finite
// and above 0, each side then limited to 800-16384.
CliSize window_inner_size(const CliOptions& options) noexcept;

}  // namespace quill
