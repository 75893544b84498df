// The cruncher run: exomizer makes a self-extracting Commodore 64 program of
// the cruncher input file, and what it made is read back.
#ifndef TAILPACK_CONVERT_RUN_CRUNCHER_H
#define TAILPACK_CONVERT_RUN_CRUNCHER_H

#include <string>
#include <vector>

#include "convert/exit_status.h"
#include "convert/image_buffer.h"
#include "convert/run_settings.h"
#include "convert/stage_image.h"
#include "convert/step.h"

namespace tailpack {

struct CruncherFiles;  // temp_files.h
struct TempLock;       // temp_files.h

// Whether a cruncher ran to write the output.
enum class CruncherOutcome {
    Ran,         // it ran and ended, however it ended: what it wrote is read back
    NotStarted,  // none could be started (not found, not runnable): nothing wrote the output
};

// Runs exomizer on the cruncher input file and waits for it; the cruncher
// and whatever it starts hold the lock too. What it made is judged when it
// is read back, so its status is StatusOk unless tailpack is interrupted
// meanwhile (kSignalStatusBase + the signal; the outcome is then Ran). One
// that could not be started gets the system's error;
// report_no_cruncher_output then ends the run.
Step<CruncherOutcome> run_cruncher(const RunSettings& settings, const StagedImage& staged, const TempLock& lock);

// The cruncher's argument words, program name first:
// exomizer sfx 0xSSSS -n -o OUTPUT INPUT. A path that begins with "-" gets
// "./" before it, so that the cruncher cannot take it for an option.
std::vector<std::string> cruncher_arguments(const RunSettings& settings, const StagedImage& staged);

// Reads back what the cruncher wrote, which must still be the very file
// `files` made, not a link, with the owner and permissions it was made with:
// in a shared /tmp, anything else was not made by this run's cruncher. Its
// program data, without the load address; StatusTempOutputOpen, the message
// printed, when it cannot be read, is another file or holds no program that
// fits from 0801 to BFFF.
Step<ImageBuffer> read_cruncher_output(const RunSettings& settings, const CruncherFiles& files);

// For a cruncher that could not be started, once release_cruncher_files has
// removed the program.out it never wrote: "Could not open the second temp
// file." and the system's error for opening that name, as for any output
// that is not there, then, last, what to do about it. StatusTempOutputOpen.
ExitStatus report_no_cruncher_output(const RunSettings& settings);

}  // namespace tailpack

#endif
