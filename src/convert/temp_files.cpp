// The temporary directory: runs that share it take turns, and files in it
// that this run did not make are never used.
//
// Every run uses the same two names there, program.inp and program.out, and
// leaves them for a look afterwards. Two runs at once (make -j) would delete
// and overwrite each other's files, so a run holds a lock on the file
// tailpack.lock in that directory from before it removes the stale files
// until it has read the cruncher's output. The lock file stays in place; the
// lock itself goes with the process, so a killed run never leaves it held.
#include <cstdio>

#include "convert/convert.h"

namespace tailpack {

namespace {

constexpr const char* kLockFileName = "tailpack.lock";

std::string lock_file_path(const RunSettings& settings)
{
    return settings.temp_dir + "/" + kLockFileName;
}

}  // namespace

TempLock lock_temp_directory(const RunSettings& settings)
{
    const std::string path = lock_file_path(settings);
    TempLock lock;
    platform::LockResult result = platform::try_lock(path, lock.file);
    if (result == platform::LockResult::Busy) {
        std::printf("Waiting for another tailpack run to finish with the temp files in '%s'.\n",
                    settings.temp_dir.c_str());
        std::fflush(stdout);
        if (platform::wait_for_lock(lock.file)) {
            result = platform::LockResult::Locked;
        } else {
            platform::release_lock(lock.file);
            result = platform::LockResult::CannotLock;
        }
    }
    switch (result) {
    case platform::LockResult::Locked:
        lock.held = true;
        break;
    case platform::LockResult::CannotLock:
        std::fprintf(stderr,
                     "WARNING: could not lock '%s' (%s): another run that uses the same TEMP may "
                     "change this run's temp files.\n",
                     path.c_str(), platform::last_error_text().c_str());
        break;
    case platform::LockResult::NoLockFile:
    case platform::LockResult::Busy:
        // No directory to share: creating the input file will say so.
        break;
    }
    return lock;
}

void unlock_temp_directory(TempLock& lock)
{
    if (lock.held) {
        platform::release_lock(lock.file);
        lock.held = false;
    }
}

ExitStatus remove_stale_files(const RunSettings& settings)
{
    // A file that is not there is what is wanted. One that stays, such as
    // another user's in a shared /tmp, must not be taken for this run's.
    const std::pair<const std::string*, ExitStatus> stale[] = {
        {&settings.temp_input_path, StatusTempInputCreate},
        {&settings.temp_output_path, StatusTempOutputOpen},
    };
    for (const auto& [path, status] : stale) {
        if (platform::remove_file(*path) == platform::RemoveResult::Failed) {
            std::fputs("Could not delete the temp file left by an earlier run.\n", stderr);
            report_system_error(*path);
            return status;
        }
    }
    return StatusOk;
}

}  // namespace tailpack
