// The options the command line knows, each with the reader that stores its value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.hpp"

namespace quill {

// Stores one option into the record; returns the option's message when the value is bad.
// Flags are called with an empty value.
using CliOptionApply = std::optional<std::string> (*)(CliOptions& options, std::string_view value);

struct CliOptionSpec {
    std::string_view name;
    bool takes_value;
    CliOptionApply apply;
};

// The option whose name equals arg exactly, or nullptr. --screenshot, -h and --help
// are handled by the parser itself and are not in the table.
const CliOptionSpec* find_cli_option(std::string_view arg) noexcept;

}  // namespace quill
