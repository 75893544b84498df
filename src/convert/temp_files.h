// The temporary directory and the cruncher's files in it: their names, the
// lock that runs sharing the directory take turns by, and the names this run
// takes before the cruncher starts.
#ifndef TAILPACK_CONVERT_TEMP_FILES_H
#define TAILPACK_CONVERT_TEMP_FILES_H

#include <string>

#include "convert/exit_status.h"
#include "convert/run_settings.h"
#include "convert/step.h"
#include "platform/platform.h"

namespace tailpack {

// The lock that keeps runs sharing a temporary directory from using its
// files at the same time, held from before the stale files are removed until
// the cruncher's output has been read, and on POSIX systems by the cruncher
// and whatever it starts for as long as they run (see platform::try_lock).
struct TempLock {
    bool held = false;
    platform::File file;
    // Why the lock file that stands there cannot be used ("Is a directory",
    // "not a regular file"); empty when it can, or where there is none.
    std::string unusable_because;
};

// Before the lock, with nothing written or removed: StatusOk and the
// name of TEMP that the cruncher is to be handed, or the message and
// StatusTempInputCreate. On POSIX systems TEMP must be a folder that no one
// else controls (see platform::who_controls_folder); on Windows its path
// must reach exomizer, which reads its arguments in the ANSI code page,
// as it is or by its short name, which a progress line then gives. A TEMP
// that is not there passes as it is: making the input file says so.
Step<std::string> check_temp_dir(const RunSettings& settings);

// After a run whose cruncher's output is missing, cut short or refused by
// the check: a line saying so when TEMP's file system has no space left.
void report_full_temp(const RunSettings& settings);

// Takes the lock, waiting for another run that holds it (and saying so);
// where the file system cannot lock, the run goes on after a warning. A lock
// file that is there and cannot be used (a directory, a link, a FIFO, one
// this user may not read) is noted silently: check_temp_lock then ends the
// run where the input file would be made, and the stale files, which may be
// another run's, stay. A TEMP that is no searchable folder or takes no files
// gets nothing: creating the input file says what is wrong.
TempLock lock_temp_directory(const RunSettings& settings);
void unlock_temp_directory(TempLock& lock);

// Removes the temporary files of an earlier run, the cruncher's side file
// "program.inp.inf" included. One that is there and cannot be removed ends
// the run (4 for the input file and its side file, 5 for the output).
ExitStatus remove_stale_files(const RunSettings& settings);

// The names the cruncher writes and reads besides its input, taken by this
// run before the cruncher starts so that nobody else can put anything there.
struct CruncherFiles {
    bool output_made = false;
    // program.out as this run made it, open (for the cruncher to open it
    // too) from its making until this goes, after the run has read it.
    platform::File output_file;
    platform::FileIdentity output;
    bool side_file_held = false;
};

// Before the input file is made: StatusOk when the lock could be used, or
// could not be had at all; otherwise "Could not lock 'PATH' (WHY): set TEMP
// to a folder of your own." and StatusTempInputCreate.
ExitStatus check_temp_lock(const RunSettings& settings, const TempLock& lock);

// Makes program.out, empty and the user's alone, for the cruncher to write
// into, and keeps it open (see CruncherFiles); holds the side file's name
// with something the cruncher cannot read. Status 4 when the side file's
// name cannot be held, 5 when program.out cannot be made.
Step<CruncherFiles> claim_cruncher_files(const RunSettings& settings);

// After the cruncher: lets the side file's name go, and removes the empty
// program.out when no cruncher was started to write it.
void release_cruncher_files(const RunSettings& settings, CruncherFiles& files, bool cruncher_started);

}  // namespace tailpack

#endif
