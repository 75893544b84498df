// The temporary directory: runs that share it take turns, and files in it
// that this run did not make are never used.
//
// Every run uses the same two names there, program.inp and program.out, and
// leaves them for a look afterwards. Two runs at once (make -j) would delete
// and overwrite each other's files, so a run holds a lock on the file
// tailpack.lock in that directory from before it removes the stale files
// until it has read the cruncher's output. On POSIX systems the cruncher
// holds the lock too, and so does anything it starts: a cruncher that
// outlives its run (the run was killed with SIGKILL, or a wrapper script did
// not pass an interruption on) keeps later runs waiting until it has written
// its file, rather than writing over theirs. On Windows the cruncher never
// outlives its run (see platform.h). The lock file stays in place.
//
// In a shared /tmp another user could put a file or a link under a name the
// cruncher is about to write or read, in the moment between the removal of
// the stale files and the cruncher's own open. So before the cruncher runs,
// this run makes program.out itself, empty and its own alone (exomizer
// opens it with fopen(name, "wb"), which truncates and keeps it), and keeps
// it open until it has read it back, so that the file it finds then under
// the name can be told from its own: while it is open, no other file can
// get its inode, as one removed and made anew by the same user could. It
// holds the name of the side file that exomizer 3 reads beside its input,
// program.inp.inf (a load address), with a link to itself, which exomizer
// cannot open and so takes for no side file.
#include <string>
#include <utility>

#include "convert/messages.h"
#include "convert/temp_file_errors.h"
#include "convert/temp_files.h"
#include "platform/platform.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

// The names in the temporary directory besides the cruncher's input and
// output (see RunSettings), which tests, scripts and the messages know.
constexpr const char* kLockFileName = "tailpack.lock";
constexpr const char* kSideFileSuffix = ".inf";  // exomizer 3 reads INPUT.inf beside its input

std::string lock_file_path(const RunSettings& settings)
{
    return settings.temp_dir + "/" + kLockFileName;
}

std::string side_file_path(const RunSettings& settings)
{
    return settings.temp_input_path + kSideFileSuffix;
}

}  // namespace

Step<std::string> check_temp_dir(const RunSettings& settings)
{
    const platform::FolderControl control = platform::who_controls_folder(settings.temp_dir + "/");
    const char* const temp = settings.temp_dir.c_str();
    switch (control.kind) {
    case platform::FolderControl::Kind::Own:
    case platform::FolderControl::Kind::NotThere: break;
    case platform::FolderControl::Kind::OwnedByAnotherUser:
        if (control.itself) {
            error(texts::kTempOwnedByAnother, temp, control.owner);
        } else {
            error(texts::kTempInFolderOwnedByAnother, temp, control.folder.c_str(), control.owner);
        }
        return {StatusTempInputCreate, {}};
    case platform::FolderControl::Kind::WritableByOthers:
        if (control.itself) {
            error(texts::kTempWritableByOthers, temp);
        } else {
            error(texts::kTempInFolderWritableByOthers, temp, control.folder.c_str());
        }
        return {StatusTempInputCreate, {}};
    }
    const platform::NameForAnsiProgram name = platform::name_for_ansi_program(settings.temp_dir);
    switch (name.kind) {
    case platform::NameForAnsiProgram::Kind::AsItIs: break;
    case platform::NameForAnsiProgram::Kind::ShortName:
        progress(texts::kTempShortName, temp, name.name.c_str());
        return {StatusOk, name.name};
    case platform::NameForAnsiProgram::Kind::Unspellable:
        error(texts::kTempUnspellable, temp);
        return {StatusTempInputCreate, {}};
    }
    return {StatusOk, settings.temp_dir};
}

void report_full_temp(const RunSettings& settings)
{
    if (platform::is_full_for_user(settings.temp_dir)) {
        error(texts::kTempFull, settings.temp_dir.c_str());
    }
}

TempLock lock_temp_directory(const RunSettings& settings)
{
    const std::string path = lock_file_path(settings);
    TempLock lock;
    platform::LockResult result = platform::try_lock(path, lock.file);
    if (result == platform::LockResult::Busy) {
        progress(texts::kWaitingForLock, settings.temp_dir.c_str());
        flush_messages();
        result = platform::wait_for_lock(lock.file);
    }
    if (result == platform::LockResult::Locked) {
        lock.held = true;
        return lock;
    }
    if (lock.file.is_open()) {
        platform::release_lock(lock.file);
    }
    if (result == platform::LockResult::NoLocks) {
        warning(texts::kNoLocks, path.c_str(), platform::last_error_text().c_str());
    } else if (result == platform::LockResult::Unusable) {
        lock.unusable_because = platform::last_error_text();
    } else if (result == platform::LockResult::NotRegularFile) {
        lock.unusable_because = texts::kNotRegular;
    }
    // NoLockFile: a TEMP that is missing or takes no files, which making the
    // input file reports.
    return lock;
}

ExitStatus check_temp_lock(const RunSettings& settings, const TempLock& lock)
{
    if (lock.unusable_because.empty()) {
        return StatusOk;
    }
    error(texts::kUnusableLock, lock_file_path(settings).c_str(), lock.unusable_because.c_str());
    return StatusTempInputCreate;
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
    // A TEMP that is no searchable folder holds nothing any use could reach:
    // creating the input file will say what is wrong.
    const std::pair<std::string, ExitStatus> stale[] = {
        {settings.temp_input_path, StatusTempInputCreate},
        {settings.temp_output_path, StatusTempOutputOpen},
        {side_file_path(settings), StatusTempInputCreate},
    };
    for (const auto& [path, status] : stale) {
        if (platform::remove_file(path) == platform::RemoveResult::Failed &&
            platform::is_searchable_folder(settings.temp_dir)) {
            error(texts::kStaleFileStays);
            report_system_error(path);
            if (platform::owned_by_another_user(path)) {
                // It stays until its owner removes it: no later run here
                // gets past it either.
                error(texts::kAnotherUsersFiles, settings.temp_dir.c_str());
            }
            return status;
        }
    }
    return StatusOk;
}

Step<CruncherFiles> claim_cruncher_files(const RunSettings& settings)
{
    const std::string side_file = side_file_path(settings);
    if (!platform::hold_name_unreadable(side_file)) {
        report_first_temp_file_error(settings, side_file);
        return {StatusTempInputCreate, {}};
    }
    CruncherFiles files;
    files.side_file_held = true;

    bool made =
        platform::create_new_file(settings.temp_output_path, platform::NewFileAccess::Private, files.output_file);
    if (made) {
        made = platform::identify_file(files.output_file, files.output);
        if (!made) {
            files.output_file.reset();
            platform::remove_unfinished_file(settings.temp_output_path);
        }
    }
    if (!made) {
        report_second_temp_file_error(settings);
        release_cruncher_files(settings, files, false);
        return {StatusTempOutputOpen, {}};
    }
    files.output_made = true;
    return {StatusOk, std::move(files)};
}

void release_cruncher_files(const RunSettings& settings, CruncherFiles& files, bool cruncher_started)
{
    if (files.side_file_held) {
        platform::remove_file(side_file_path(settings));
        files.side_file_held = false;
    }
    if (files.output_made && !cruncher_started) {
        // As if it had never been made: report_no_cruncher_output's open of
        // the name then fails as the system words it. Closed first: Windows
        // removes no file that is open.
        files.output_file.reset();
        platform::remove_file(settings.temp_output_path);
        files.output_made = false;
    }
}

}  // namespace tailpack
