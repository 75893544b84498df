// What tailpack asks of the operating system, as a few plain functions with
// one implementation for POSIX systems (Linux, macOS: posix_files.cpp and
// posix_process.cpp) and one for Windows (windows_files.cpp and
// windows_process.cpp); CMake builds the one that fits. Nothing above this
// layer includes a system header or knows which system it runs on.
//
// Paths, arguments and environment values are UTF-8 throughout; the Windows
// side converts to and from UTF-16 at its edge. A function that fails keeps
// the system's error, which last_error_text() then gives as the system's own
// text; a function that cleans up after a failure keeps the first error.
#ifndef TAILPACK_PLATFORM_PLATFORM_H
#define TAILPACK_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Closes a descriptor (POSIX) or HANDLE (Windows); an error is ignored.
void close_handle(std::intptr_t handle);

// An open file: a descriptor on POSIX, a HANDLE on Windows. It closes itself
// when it goes; close_file closes it earlier and says whether that worked,
// which matters for a file that was written.
class File {
public:
    static constexpr std::intptr_t kNone = -1;  // also Windows' INVALID_HANDLE_VALUE

    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.release()) {}
    File& operator=(File&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    ~File() { reset(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool is_open() const { return handle_ != kNone; }
    std::intptr_t handle() const { return handle_; }
    std::intptr_t release()
    {
        const std::intptr_t handle = handle_;
        handle_ = kNone;
        return handle;
    }
    void reset()
    {
        if (is_open()) {
            close_handle(release());
        }
    }

private:
    std::intptr_t handle_ = kNone;
};

// --- The process ----------------------------------------------------------

// Sets up the process before anything else runs: standard input, output and
// error that were closed when tailpack started are opened on the null
// device, so that no file tailpack opens takes their place; progress lines
// and error lines reach a console, pipe or log file in the order written,
// and before the output of a program started afterwards. A closed pipe on
// standard output (tailpack | head -1) and a file size limit (ulimit -f)
// make writes fail with an error rather than end tailpack, so that no run
// stops half way; the cruncher gets the size-limit signal at its default.
void prepare_process();

// The command line as UTF-8 words, the program name first.
std::vector<std::string> command_line(int argc, char** argv);

// The value of an environment variable; nothing when it is not set (an empty
// value is a value).
std::optional<std::string> environment_variable(const char* name);

// A number that no other running process has, for names of files of its own.
unsigned long process_id();

// The system's text for the error of the last call here that failed.
std::string last_error_text();

// --- Files -----------------------------------------------------------------

enum class RemoveResult { Removed, NotThere, Failed };

// Removes a file (never a directory). A file that is not there is no
// failure of its own, also where the system refuses the removal for another
// reason first (a read-only file system).
RemoveResult remove_file(const std::string& path);

// Whether the file at `path` (a link itself, not what it points to)
// belongs to another user than the one running tailpack. False when it
// cannot be told; the last error may change.
bool owned_by_another_user(const std::string& path);

// Whether `path` names a folder whose files can be reached.
bool is_searchable_folder(const std::string& path);

// The folder part of a path, separator included: "out/" for "out/demo", ""
// for a bare name.
std::string folder_of(const std::string& path);

// Whether files can be made in `folder` (as folder_of gives it; "" is the
// current folder): on POSIX by the system's own test of the user's rights,
// which also sees a read-only file system; on Windows, whose folders take
// files whatever their attributes say, whether it is there. False, with the
// error that making a file there would give, when not.
bool can_create_files_in(const std::string& folder);

// Who besides the user could change what the folder `path` holds, or where
// its path leads, as the system resolves it: every folder a name of it is
// looked up in must be the user's or root's, and none may be writable by
// others unless it is sticky (its "other" write bit, or its group write bit
// where the group is not the user's private one: a group named as the user
// whose listed members are at most the user); a link in a folder that others
// can write must be the user's or root's too. Access control lists are not
// read. On Windows, where each user's TEMP is the user's own, always Own.
struct FolderControl {
    enum class Kind {
        Own,                 // no one else, as far as the owners and bits tell
        NotThere,            // the path leads to no folder that can be reached: nothing to judge
        OwnedByAnotherUser,  // `folder` belongs to the user `owner`
        WritableByOthers,    // others can write `folder`, which is not sticky
    };
    Kind kind = Kind::Own;
    std::string folder;   // the folder (or link) that gives others control, as resolved
    bool itself = false;  // `folder` is the folder `path` leads to, not one on the way
    unsigned long owner = 0;
};
FolderControl who_controls_folder(const std::string& path);

// How a program that reads its command line in the system's ANSI code page,
// as exomizer does on Windows, can be handed the folder `path`: as it is
// where the code page spells every character of it exactly (always on
// POSIX), otherwise by the short (8.3) name the system keeps for it where
// the code page spells that. A folder that is not there is handed as it
// is: making a file in it says what is wrong.
struct NameForAnsiProgram {
    enum class Kind {
        AsItIs,
        ShortName,    // `name`, in UTF-8
        Unspellable,  // neither the path nor any short name of it
    };
    Kind kind = Kind::AsItIs;
    std::string name;
};
NameForAnsiProgram name_for_ansi_program(const std::string& path);

// Whether the system could make a file under `path` as far as its name
// goes: on Windows not when a part of it, before its first ".", is a
// reserved device name (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9), when it
// holds one of <>:"|?* outside a leading drive ("C:"), or when a folder of
// it ends in a space or a period; on POSIX always. False, with the error
// the system gives for such a name, when not.
bool is_valid_file_name(const std::string& path);

// Whether the file system that holds `folder` has no space left for the
// user (statvfs's f_bavail, GetDiskFreeSpaceExW's bytes free to the
// caller). False when it cannot be told.
bool is_full_for_user(const std::string& folder);

// Removes a file that this run made and could not finish. The error that
// made it fail stays the last error.
void remove_unfinished_file(const std::string& path);

enum class ReadRule {
    AnyRegularFile,  // follows links; the file must be a regular file
    NoLink,          // also not through a link
};

enum class OpenResult {
    Opened,
    Failed,          // last_error_text() says why; a directory fails too
    NotRegularFile,  // a FIFO, device or other file that is not a plain file
};

// Opens a regular file for reading and finds its size. A FIFO or device
// never makes the open wait.
OpenResult open_for_reading(const std::string& path, ReadRule rule, File& file, std::uint64_t& size);

// What tells one file from another, and who may change it: device and
// inode, owner and permission bits on POSIX; volume and file ID on Windows,
// where the owner is checked to be the user and there are no bits.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool owned_by_user = false;
    std::uint32_t mode = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.volume == b.volume && a.index == b.index && a.owned_by_user == b.owned_by_user && a.mode == b.mode;
}

bool identify_file(const File& file, FileIdentity& identity);

// Reads exactly `length` bytes; a file that ends early is a failure.
bool read_exactly(const File& file, std::uint8_t* data, std::size_t length);

enum class NewFileAccess {
    Private,  // only the user can read or write it
    Plain,    // as a plain create makes it: everyone, less the umask
};

// Creates a file that must not exist yet, not through a link. A Private
// file is readable and writable by the user alone, whatever the umask or
// the folder's inherited permissions, and stays open to other programs of
// the user for writing.
bool create_new_file(const std::string& path, NewFileAccess access, File& file);

// Holds a name that a program would open as a file with something that no
// open can read: on POSIX a symbolic link to itself, which every open
// refuses with "Too many levels of symbolic links". On Windows, where each
// user's TEMP is the user's own, it does nothing.
bool hold_name_unreadable(const std::string& path);

// Whether the last failure was a file that already stood under the name.
bool last_error_was_file_exists();

// Writes all `length` bytes, however many calls that takes.
bool write_all(const File& file, const std::uint8_t* data, std::size_t length);

// Has the file's bytes reach the disk before it is renamed into place.
bool flush_to_disk(const File& file);

// Closes the file now; false, with the system's error, when the close
// fails (as it can on a network file system, for a write it could not
// finish).
bool close_file(File& file);

// Renames `from` over `to` in one step: `to` names either its old file or
// the new one, never a partial one. Both lie in one directory.
bool replace_file(const std::string& from, const std::string& to);

// --- The lock on the temporary directory --------------------------------

enum class LockResult {
    Locked,
    Busy,            // another process holds it; wait_for_lock waits
    NoLockFile,      // none is there, and none can be made: the directory is missing, unwritable or read-only
    NoLocks,         // the file system does not lock; last_error_text() says why
    Unusable,        // the file there cannot be opened or locked (a directory, a link, no permission):
                     // last_error_text() says why
    NotRegularFile,  // a FIFO, device or socket stands under the name
};

// Opens the lock file at `path`, or makes it, readable by every user
// whatever the umask (0644 on POSIX), and tries to take an exclusive lock on
// it without waiting. Any user who may read the file can lock it: the lock
// needs no right to write. The lock file itself is left in place. The lock
// lasts while any process holds the open file: tailpack until it releases
// it or ends, however it ends, and on POSIX also a program started by
// run_program with the lock to hold, and whatever that program starts,
// until each has ended. So there a cruncher that outlives a killed tailpack
// keeps later runs waiting until it is done, and a cruncher that hangs
// keeps them waiting until it is ended. On Windows the lock is tailpack's
// alone: run_program ignores its lock argument, and the job object ends the
// cruncher, and whatever it started, with tailpack.
LockResult try_lock(const std::string& path, File& lock);

// Waits until the lock that try_lock found Busy is free and takes it:
// Locked, or why not (NoLocks or Unusable).
LockResult wait_for_lock(const File& lock);

// Releases the lock (where no program started here holds it too) and closes
// its file.
void release_lock(File& lock);

// --- Running the cruncher ------------------------------------------------

struct ProgramResult {
    enum class Kind {
        NotStarted,   // not found or not runnable; last_error_text() says why
        Exited,       // code: its exit status
        Killed,       // code: the signal (POSIX) or exception code (Windows) that ended it
        Interrupted,  // tailpack was interrupted (code: the signal number); the program was ended
    };
    Kind kind = Kind::NotStarted;
    unsigned long code = 0;
    std::string description;  // Killed: what ended it, as "signal 11 (Segmentation fault)"
};

// Starts the program named by arguments[0], found on the search path as the
// system's command interpreter finds it, with these arguments and no
// interpreter between, and waits for it. It shares tailpack's standard
// streams and environment. On POSIX it also holds the open lock file `lock`
// (when given), and so does whatever it starts. When tailpack gets SIGINT,
// SIGTERM or SIGHUP (Ctrl+C, Ctrl+Break or a closed console on Windows)
// meanwhile, the program is ended and waited for, and the result says so.
// What the program started is ended with it where that touches nothing
// else: on POSIX when tailpack has no controlling terminal (the program then
// runs in a process group of its own); under a terminal the program alone,
// never the process group, which holds the other commands of a pipeline
// (tailpack ... | tee log). On Windows the job object ends them all.
ProgramResult run_program(const std::vector<std::string>& arguments, const File* lock);

// --- Interruptions while a file is written ---------------------------------

// Holds back SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and a closed
// console on Windows) from here, so that a file being written can be
// removed before tailpack ends; ones that were ignored stay ignored.
void hold_interrupts();

// The signal number of an interruption that came since hold_interrupts, or 0.
int held_interrupt();

// The command line as it would be typed into the system's command
// interpreter, each word quoted as it needs: a POSIX shell, or cmd.exe.
std::string command_line_for_display(const std::vector<std::string>& arguments);

// --- Quoting rules, for both systems (pure; quoting.cpp) --------------------

// A word as a POSIX shell needs it: plain words as they are, others in
// single quotes.
std::string quote_for_posix_shell(const std::string& word);

// A word as the Microsoft C runtime splits a command line back into words:
// plain words as they are, others in double quotes with backslashes doubled
// before a quote and at the end.
std::string quote_for_windows_runtime(const std::string& word);

// A word quoted for the runtime and then for cmd.exe, so that it reaches the
// program unchanged when the line is pasted into cmd.exe.
std::string quote_for_cmd(const std::string& word);

// The words, each quoted by `quote`, with one space between them.
std::string join_quoted(const std::vector<std::string>& words, std::string (*quote)(const std::string&));

}  // namespace platform

#endif
