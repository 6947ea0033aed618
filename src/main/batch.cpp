#include "main/batch.hpp"

#include "cli/parse_command_line.hpp"
#include "factory/make_factory_samples.hpp"

namespace quill {

std::optional<std::string> run_batch_mode(const CliOptions& options) {
    switch (cli_batch_mode(options)) {
        case CliBatchMode::MakeFactory:
            if (auto made = make_factory_samples(*options.make_factory); !made) return made.error();
            return std::nullopt;
        case CliBatchMode::HelpHtml:
            return std::string("--help-html is not available in this build");
        case CliBatchMode::RenderWav:
            return std::string("--render-wav is not available in this build");
        case CliBatchMode::None:
            break;
    }
    return std::nullopt;
}

}  // namespace quill
