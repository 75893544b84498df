// The cruncher run. exomizer's sfx mode turns a program file into a
// self-extracting Commodore 64 program; "-n" leaves out its decrunch effect,
// which flashes C64 colour RAM and border registers (on an Apple II those
// addresses are ROM and the text screen).
//
// The cruncher is started directly, with an argument vector, never through a
// command interpreter: no character of $TEMP can change what runs. The
// command line that is printed is quoted as the system's interpreter needs
// it, so it can be pasted.
//
// Whatever the cruncher's end, what it made is judged when it is read back:
// a Commodore program file, its load address first, which must be the very
// file this run made for it to write into (see temp_files.h).
#include <cstddef>
#include <string>
#include <vector>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "convert/file_io.h"
#include "convert/messages.h"
#include "convert/run_cruncher.h"
#include "convert/temp_file_errors.h"
#include "convert/temp_files.h"
#include "platform/platform.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr const char* kCruncher = "exomizer";

constexpr std::size_t kLoadAddressLength = 2;  // left out: the program loads at 0801 anyway
// The least a program needs: its load address, then the first line's link,
// line number and token.
constexpr std::size_t kShortestOutput = kLoadAddressLength + apple2::kFirstTokenOffset + 1;

// exomizer takes any word that begins with "-" for an option, even where it
// expects a file name.
std::string as_file_argument(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// A file in TEMP as the cruncher is handed it: through cruncher_temp_dir.
std::string for_cruncher(const RunSettings& settings, const std::string& path)
{
    return settings.cruncher_temp_dir + path.substr(settings.temp_dir.size());
}

void report_replaced(const std::string& path)
{
    error(texts::kSecondTempFileReplaced, path.c_str());
}

}  // namespace

std::vector<std::string> cruncher_arguments(const RunSettings& settings, const StagedImage& staged)
{
    return {kCruncher,
            "sfx",
            "0x" + apple2::hex(staged.start_address, 4),
            "-n",
            "-o",
            as_file_argument(for_cruncher(settings, settings.temp_output_path)),
            as_file_argument(for_cruncher(settings, settings.temp_input_path))};
}

Step<CruncherOutcome> run_cruncher(const RunSettings& settings, const StagedImage& staged, const TempLock& lock)
{
    const std::vector<std::string> arguments = cruncher_arguments(settings, staged);
    progress(texts::kExecuting, platform::command_line_for_display(arguments).c_str());
    // The cruncher writes to the same streams: what came before goes first.
    flush_messages();

    const platform::ProgramResult result = platform::run_program(arguments, lock.held ? &lock.file : nullptr);
    switch (result.kind) {
    case platform::ProgramResult::Kind::NotStarted:
        report_system_error(kCruncher);
        return {StatusOk, CruncherOutcome::NotStarted};
    case platform::ProgramResult::Kind::Exited:
        // A full disk gives status 0 and a truncated file, and a failure can
        // leave a file too: what it wrote is judged when it is read back.
        if (result.code != 0) {
            warning(texts::kCruncherStatus, result.code);
        }
        break;
    case platform::ProgramResult::Kind::Killed: warning(texts::kCruncherKilled, result.description.c_str()); break;
    case platform::ProgramResult::Kind::Interrupted:
        return {static_cast<ExitStatus>(kSignalStatusBase + static_cast<int>(result.code)), CruncherOutcome::Ran};
    }
    return {StatusOk, CruncherOutcome::Ran};
}

Step<ImageBuffer> read_cruncher_output(const RunSettings& settings, const CruncherFiles& files)
{
    const std::string& path = settings.temp_output_path;
    ImageBuffer bytes;
    const WholeFile whole =
        read_whole_file(path, platform::ReadRule::NoLink, kLoadAddressLength + apple2::kLargestProgram, bytes);
    switch (whole.result) {
    case ReadResult::Read:
    case ReadResult::TooLarge: break;
    case ReadResult::OpenFailed: report_second_temp_file_error(settings); return {StatusTempOutputOpen, {}};
    case ReadResult::NotRegularFile:
        // A FIFO or a device: no call failed, so there is no system error.
        error(texts::kSecondTempFile);
        error(texts::kNotARegularFile, path.c_str());
        return {StatusTempOutputOpen, {}};
    case ReadResult::ReadFailed:
        error(texts::kSecondTempFileUnread);
        report_system_error(path);
        return {StatusTempOutputOpen, {}};
    }
    if (!files.output_made || !(whole.identity == files.output)) {
        report_replaced(path);
        return {StatusTempOutputOpen, {}};
    }
    if (whole.result == ReadResult::TooLarge) {
        error(texts::kSecondTempFileTooLarge, path.c_str(), apple2::byte_count(whole.size - kLoadAddressLength).c_str(),
              apple2::kLargestProgram);
        return {StatusTempOutputOpen, {}};
    }
    if (whole.size < kShortestOutput) {
        error(texts::kSecondTempFileTooShort, path.c_str(), static_cast<unsigned long long>(whole.size));
        return {StatusTempOutputOpen, {}};
    }
    Step<ImageBuffer> data = {StatusOk, ImageBuffer(bytes.begin() + kLoadAddressLength, bytes.end())};
    progress(texts::kGotBytes, apple2::byte_count(data.value.size()).c_str());
    return data;
}

ExitStatus report_no_cruncher_output(const RunSettings& settings)
{
    // The name is empty now: reading it fails at the open, in the system's
    // words, as reading any output that is not there does. (A file that
    // someone put there meanwhile is no output of this run's either.)
    read_cruncher_output(settings, CruncherFiles());
    report_full_temp(settings);
    // Last, so that it is what the user reads: what to do about it.
    error(texts::kInstallExomizer);
    return StatusTempOutputOpen;
}

}  // namespace tailpack
