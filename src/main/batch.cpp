/*
 * Runs at most one batch job and reduces its outcome to an optional error text. An empty result
 * means success but also that no mode was chosen, so main checks the mode before calling.
 */
#include "main/batch.hpp"

#include "cli/parse_command_line.hpp"
#include "render/render_wav.hpp"
#include "factory/make_factory_samples.hpp"
#include "help/help_folder.hpp"

namespace quill {

std::optional<std::string> run_batch_mode(const CliOptions& options, SampleLoader& loader) {
    switch (cli_batch_mode(options)) {
        case CliBatchMode::MakeFactory:
            // The mode must imply that its option is set: each case dereferences it unchecked.
            if (auto made = make_factory_samples(*options.make_factory); !made) return made.error();
            return std::nullopt;
        case CliBatchMode::HelpHtml:
            if (Status written = write_help_file(*options.help_html); !written) return written.error();
            return std::nullopt;
        case CliBatchMode::RenderWav:
            if (auto status = render_wav_main(options, *options.render_wav, loader); !status)
                return status.error();
            return std::nullopt;
        case CliBatchMode::None:
            break;
    }
    return std::nullopt;
}

}  // namespace quill
