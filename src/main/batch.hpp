// The batch modes of the command line.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_options.hpp"
#include "model/sample_source.hpp"

namespace quill {

// Runs the batch mode the options ask for (the first present of --make-factory,
// --help-html, --render-wav), loading samples through `loader`. Returns the error
// text of a failed run.
std::optional<std::string> run_batch_mode(const CliOptions& options, SampleLoader& loader);

}  // namespace quill
