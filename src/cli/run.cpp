// The run driver: one invocation converts one file, in one straight pass.
// Each step prints its own messages and returns its status; the first step
// that fails ends the run with that status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "cli/tailpack.h"
#include "convert/convert.h"

namespace tailpack {

std::optional<RunSettings> parse_arguments(int argc, const char* const* argv,
                                           const char* temp_env)
{
    if (argc < 2) {
        return std::nullopt;
    }
    RunSettings settings;
    int first = 1;
    if (std::strcmp(argv[1], "-s") == 0) {  // an option in first place only
        settings.jump_option = true;
        first = 2;
    }
    if (argc - first != 2) {
        return std::nullopt;
    }
    settings.source_path = argv[first];
    settings.base_name = argv[first + 1];
    settings.temp_dir = temp_env != nullptr ? temp_env : "/tmp";
    settings.temp_input_path = settings.temp_dir + "/program.inp";
    settings.temp_output_path = settings.temp_dir + "/program.out";
    return settings;
}

ExitStatus run(int argc, const char* const* argv)
{
    // Line buffering keeps progress lines and error lines in order when both
    // go to one log file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const std::optional<RunSettings> parsed = parse_arguments(argc, argv, std::getenv("TEMP"));
    if (!parsed) {
        print_usage();
    }
    const RunSettings& settings = *parsed;

    // Files left by an earlier run must never be taken for this run's. A
    // file that is not there, or cannot be removed, is no concern here: the
    // input file is created exclusively later on.
    ::unlink(settings.temp_input_path.c_str());
    ::unlink(settings.temp_output_path.c_str());

    const TailResult tail = parse_tail(settings.source_path);
    if (tail.outcome == TailMissing || tail.outcome == TailMalformed) {
        print_usage();
    }
    if (tail.outcome == TailBadAddress) {
        return StatusBadAddress;
    }

    ImageBuffer image;
    StagedImage staged;
    ExitStatus status = stage_image(settings, tail.load_address, image, staged);
    if (status != StatusOk) {
        return status;
    }
    run_cruncher(settings, staged);

    ConvertedProgram program;
    status = convert_output(settings, program);
    if (status != StatusOk) {
        return status;
    }
    return check_program(program, image, staged);
}

}  // namespace tailpack
