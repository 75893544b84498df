// The run driver: one invocation converts one file, in one straight pass.
// Each step prints its own messages and returns its status with what it
// made, which the driver hands to the steps after it; the first step that
// fails ends the run with that status. Wrong arguments and a missing or
// malformed tail end it inside print_usage instead (a missing one after the
// tail that an AppleSingle source names, if any). A cruncher that could not
// be started is an outcome of its own: the run then ends as for an output
// that is not there.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/tailpack.h"
#include "convert/check_program.h"
#include "convert/convert_output.h"
#include "convert/messages.h"
#include "convert/run_cruncher.h"
#include "convert/stage_image.h"
#include "convert/temp_files.h"
#include "platform/platform.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

// The temporary directory and the names of the cruncher's files in it,
// which tests, scripts and the messages know.
constexpr const char* kDefaultTempDir = "/tmp";         // when TEMP is not set
constexpr const char* kInputFileName = "program.inp";   // the cruncher's input, written by this run
constexpr const char* kOutputFileName = "program.out";  // the cruncher's output

}  // namespace

std::optional<RunSettings> parse_arguments(int argc, const char* const* argv, const char* temp_env)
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
    // TEMP is taken as it is, even empty.
    settings.temp_dir = temp_env != nullptr ? temp_env : kDefaultTempDir;
    settings.temp_input_path = settings.temp_dir + "/" + kInputFileName;
    settings.temp_output_path = settings.temp_dir + "/" + kOutputFileName;
    settings.cruncher_temp_dir = settings.temp_dir;
    return settings;
}

namespace {

// What the steps under the lock hand on to the check and the write.
struct Crunched {
    PlacedImage image;         // the image from the source, and where it goes
    ConvertedProgram program;  // the cruncher's program, made Applesoft
};

// The part of the run that uses the temporary files, while the lock on them
// is held: from removing the stale ones to reading the cruncher's output.
Step<Crunched> steps_under_temp_lock(const RunSettings& settings, const TempLock& lock)
{
    // Files left by an earlier run must never be taken for this run's; but
    // without a lock that can be used they may be another run's, and stay
    // (the run ends where the input file would be made).
    if (lock.unusable_because.empty()) {
        const ExitStatus status = remove_stale_files(settings);
        if (status != StatusOk) {
            return {status, {}};
        }
    }

    const TailResult tail = parse_tail(settings.source_path);
    if (tail.outcome == TailMissing) {
        suggest_tail(settings.source_path);
    }
    if (tail.outcome == TailMissing || tail.outcome == TailMalformed) {
        print_usage();
    }
    if (tail.outcome == TailBadAddress) {
        if (tail.above_ram) {
            error(texts::kHighestLoadAddress);
        }
        return {StatusBadAddress, {}};
    }

    Step<PlacedImage> image = stage_image(settings, tail.load_address, lock);
    if (image.status != StatusOk) {
        return {image.status, {}};
    }
    // Open from here until the output has been read: to the end.
    Step<CruncherFiles> files = claim_cruncher_files(settings);
    if (files.status != StatusOk) {
        return {files.status, {}};
    }
    // A program that could not be written is not worth the crunch and the
    // check.
    const ExitStatus folder = check_output_folder(settings);
    if (folder != StatusOk) {
        release_cruncher_files(settings, files.value, false);
        return {folder, {}};
    }
    const Step<CruncherOutcome> cruncher = run_cruncher(settings, image.value.placement, lock);
    release_cruncher_files(settings, files.value, cruncher.value == CruncherOutcome::Ran);
    if (cruncher.status != StatusOk) {
        return {cruncher.status, {}};
    }
    if (cruncher.value == CruncherOutcome::NotStarted) {
        return {report_no_cruncher_output(settings), {}};
    }
    Step<ImageBuffer> output = read_cruncher_output(settings, files.value);
    if (output.status != StatusOk) {
        report_full_temp(settings);
        return {output.status, {}};
    }
    return {StatusOk, {std::move(image.value), convert_output(std::move(output.value))}};
}

}  // namespace

ExitStatus run(int argc, char** argv)
{
    platform::prepare_process();
    const std::vector<std::string> words = platform::command_line(argc, argv);
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    const std::optional<std::string> temp = platform::environment_variable("TEMP");
    const std::optional<RunSettings> parsed =
        parse_arguments(static_cast<int>(arguments.size()), arguments.data(), temp ? temp->c_str() : nullptr);
    if (!parsed) {
        print_usage();
    }
    RunSettings settings = *parsed;
    const Step<std::string> temp_dir = check_temp_dir(settings);
    if (temp_dir.status != StatusOk) {
        return temp_dir.status;
    }
    settings.cruncher_temp_dir = temp_dir.value;

    TempLock lock = lock_temp_directory(settings);
    const Step<Crunched> crunched = steps_under_temp_lock(settings, lock);
    unlock_temp_directory(lock);
    if (crunched.status != StatusOk) {
        return crunched.status;
    }
    // Only a program that unpacks, or one that cannot be checked, is written.
    const ExitStatus status = check_program(crunched.value.program, crunched.value.image);
    if (status != StatusOk) {
        // What the cruncher left on a full disk can be a program cut short.
        report_full_temp(settings);
        return status;
    }
    return write_output(settings, crunched.value.program, crunched.value.image.placement.data_length);
}

}  // namespace tailpack
