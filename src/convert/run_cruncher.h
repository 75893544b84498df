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

// Runs exomizer on the cruncher input file and waits for it; the cruncher
// and whatever it starts hold the lock too. What it made is judged when it
// is read back, so this ends the run only when tailpack is interrupted
// meanwhile (with kSignalStatusBase + the signal). `started` says whether a
// cruncher ran at all.
ExitStatus run_cruncher(const RunSettings& settings, const StagedImage& staged, const TempLock& lock, bool& started);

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

}  // namespace tailpack

#endif
