// Program entry: prepare the data folders, install the sample library beside the
// program, read the command line, run a batch mode when one is asked for;
// otherwise open the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/parse_command_line.hpp"
#include "factory/refs/install_library.hpp"
#include "factory/refs/sample_cache.hpp"
#include "main/batch.hpp"
#include "main/window_run.hpp"
#include "model/migrate.hpp"
#include "sample/referenced_samples.hpp"
#include "util/counted_threads.hpp"
#include "util/time_limits.hpp"

int main(int argc, char** argv) {
    quill::migrate_settings_dir();
    quill::migrate_old_project_files();
    // Before the command line is read, so that --help runs install it as well.
    quill::install_sample_library();

    const quill::CliParseResult parsed = quill::parse_command_line(argc, argv);
    if (auto early = quill::cli_early_exit(parsed)) {
        std::fputs(early->stderr_text.c_str(), stderr);
        return early->exit_code;
    }
    const auto& options = std::get<quill::CliOptions>(parsed);

    if (quill::cli_batch_mode(options) != quill::CliBatchMode::None) {
        // Sample files are decoded from their paths; "factory:" references come
        // from the installed factory library through the shared cache (a slot whose
        // file is missing stays silent).
        quill::DecodingSampleLoader loader(quill::load_sample_cached);
        if (auto error = quill::run_batch_mode(options, loader)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        return 0;
    }

    std::string argument_text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argument_text += ' ';
        argument_text += argv[i];
    }
    const int code = quill::run_window(options, std::move(argument_text));
    if (quill::counted_threads_after(quill::THREADS_END_WAIT) > 0) {
        // A thread of ours still runs (a call into a sound server that never
        // answered, a job that did not stop, a session save still writing),
        // and everything of the user's is saved and closed by now: no exit
        // handler or static destructor may run under it.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
