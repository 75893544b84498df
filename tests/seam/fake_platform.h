// A fake system under platform.h, for tests that need what a real one gives
// only by chance: a disk that loses what was never flushed, a call that
// fails at the step chosen, a name already taken, an interruption that
// arrives between two given calls. fake_platform.cpp defines every function
// of platform.h on it, in place of the POSIX and Windows sides; a test
// program that links it runs the tool's own steps unchanged on top.
//
// The fake is one process on one disk: files live in memory under their
// paths as given ('/' parts them), folders must be made before files go in
// them, and the current folder is always there. Changes of names (create,
// rename, remove) are kept on the disk at once, as a journaling file system
// keeps them; the bytes of a file only once flush_to_disk has sent them
// (lose_power shows what stays). Errors are POSIX's, with glibc's texts.
//
// It behaves as one of two systems where they differ: POSIX, which removes
// a file that is still open (the name goes, the open file stays), or
// Windows, which refuses to. The environment variable FAKE_SYSTEM=windows,
// read by reset(), picks Windows; ctest runs every seam test on both.
#ifndef TAILPACK_TESTS_SEAM_FAKE_PLATFORM_H
#define TAILPACK_TESTS_SEAM_FAKE_PLATFORM_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fake {

using Bytes = std::vector<std::uint8_t>;

// The calls of platform.h that a test can make fail or have an
// interruption arrive at.
enum class Call {
    RemoveFile,
    OpenForReading,
    IdentifyFile,
    ReadExactly,
    CreateNewFile,
    HoldNameUnreadable,
    WriteAll,
    FlushToDisk,
    CloseFile,
    ReplaceFile,
    TryLock,
    RunProgram,
    HeldInterrupt,
};

enum class Error {
    NoSuchFile,        // ENOENT
    FileExists,        // EEXIST
    PermissionDenied,  // EACCES
    IsADirectory,      // EISDIR
    NoSpace,           // ENOSPC
    InputOutput,       // EIO
    TooManyLinks,      // ELOOP
    BadFile,           // EBADF
    NoLocks,           // ENOLCK: try_lock then finds a file system without locks
};

// The system's text for the error, as last_error_text() gives it.
const char* error_text(Error error);

// An empty disk, no failures, no interruption, nothing held, process 42,
// on the system that FAKE_SYSTEM names.
void reset();

enum class System { Posix, Windows };
System system();
void set_system(System system);

// Whether a file of this name is open (through any of its handles).
bool is_open(const std::string& path);

void add_folder(const std::string& path);
// A file already on the disk, flushed.
void add_file(const std::string& path, const Bytes& bytes);
// The bytes of the file at `path`; nothing for no file (or a folder).
std::optional<Bytes> file_bytes(const std::string& path);
// Every name on the disk, files and folders, in order.
std::vector<std::string> names();

// What stays after the power goes: each file keeps the bytes flushed to it.
void lose_power();

// From now on, every call of this kind fails with `error` and does nothing.
void fail(Call call, Error error);

// A step of the code under test that is made to fail: its name for the
// test's trace, the call and the error that call gives.
struct FailedStep {
    const char* step;
    Call call;
    Error error;
};

// The interruption `signal_number` (SIGTERM is 15) arrives when the first
// call of this kind begins, or when it has ended.
void interrupt_before(Call call, int signal_number);
void interrupt_after(Call call, int signal_number);
// Whether it has arrived: a test whose moment never came proves nothing.
bool interrupt_arrived();

void set_process_id(unsigned long id);

// From now on the disk has no space left for the user, as a full one: only
// is_full_for_user sees it.
void fill_disk();

// What name_for_ansi_program says of the folder `path` from now on: that
// the ANSI code page cannot spell it, and the short name the system has
// for it, if any.
void set_unspellable(const std::string& path, const std::optional<std::string>& short_name);

}  // namespace fake

#endif
