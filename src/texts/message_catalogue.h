// Every message that tailpack prints from a text of its own, as the printf
// format that prints it, each under one name that the code prints it by.
// The documents' check (tests/docs/) reads the same list, kCatalogue, and
// holds each message's fixed text, the parts between its conversions, to
// the README's table of messages and the manual page's DIAGNOSTICS: a
// message changed here with the documents left alone fails it.
//
// The texts are without their newline (a message of two lines holds one
// "\n") and, for warnings, without the "WARNING: " that warning() puts
// before them. The texts that other parts put together from pieces (the
// header found in the source, the check's reasons, the follow's warnings)
// are printed through "%s" and are not here; the end-to-end tests hold those
// to the documents through tests/e2e/expected_texts.h.
//
// To add a message: a `constexpr char` here, with a comment on when it is
// printed, and its entry in kCatalogue (the check fails for one that is
// missing there); then see CONTRIBUTING.md, "To add a message".
//
// A leaf below every layer: plain text, no other include.
#ifndef TAILPACK_TEXTS_MESSAGE_CATALOGUE_H
#define TAILPACK_TEXTS_MESSAGE_CATALOGUE_H

namespace texts {

// The usage text, with wrong arguments or a missing or malformed tail.
inline constexpr char kUsage[] = "usage: tailpack [-s] FILENAME1#06addr BASENAME\n"
                                 "       The CiderPress tail is required of the source only.\n"
                                 "         -s  Attempt to move an initial JMP to the decompressor stub.";

// The tail: the source name's "#", type and load address.
inline constexpr char kTailMissing[] = "CiderPress tail is missing!";
inline constexpr char kTailMalformed[] = "CiderPress tail is incorrectly formatted!";
inline constexpr char kTailNotBin[] = "CiderPress tail indicates file is not of BIN type.\n"
                                      "         Resulting file may be unusable.";
inline constexpr char kTailBadAddress[] = "CiderPress tail address tag is not a valid hex value (%s)";
// After kTailBadAddress, for a tag of hexadecimal digits above BFFF.
inline constexpr char kHighestLoadAddress[] =
    "The highest load address is BFFF: C000-FFFF is the Apple II's I/O and ROM.";

// The system's error for a file or a program: its name, then the system's
// text.
inline constexpr char kSystemError[] = "%s: %s";
// The source, or the cruncher's output, is a FIFO, a device or the like.
inline constexpr char kNotARegularFile[] = "%s: not a regular file";

// The jump option.
inline constexpr char kFoundJump[] = "Found initial jump from %04X to %04X.";
inline constexpr char kNoJump[] = "Did not find a JMP at the beginning of the image.";

// TEMP, before the lock: a folder that someone else controls (POSIX), or
// a path that exomizer, which reads its arguments in the ANSI code page,
// cannot be handed as it is (Windows).
inline constexpr char kTempOwnedByAnother[] =
    "TEMP '%s' is owned by another user (uid %lu), who could replace the cruncher's files while it runs; set TEMP to a "
    "folder of your own.";
inline constexpr char kTempInFolderOwnedByAnother[] =
    "TEMP '%s' lies in '%s', which is owned by another user (uid %lu), who could replace the cruncher's files while it "
    "runs; set TEMP to a folder of your own.";
inline constexpr char kTempWritableByOthers[] =
    "TEMP '%s' can be written by others and is not sticky, so anyone could replace the cruncher's files while it runs; "
    "set TEMP to a folder of your own.";
inline constexpr char kTempInFolderWritableByOthers[] =
    "TEMP '%s' lies in '%s', which others can write and is not sticky, so anyone could replace the cruncher's files "
    "while it runs; set TEMP to a folder of your own.";
inline constexpr char kTempShortName[] = "TEMP '%s' is given to exomizer as '%s'.";
inline constexpr char kTempUnspellable[] =
    "TEMP '%s' holds characters that exomizer cannot open on this system; set TEMP to a folder whose path it can.";

// The lock on TEMP and the stale files in it.
inline constexpr char kWaitingForLock[] = "Waiting for another tailpack run to finish with the temp files in '%s'.";
inline constexpr char kNoLocks[] =
    "could not lock '%s' (%s): another run that uses the same TEMP may change this run's temp files.";
inline constexpr char kUnusableLock[] = "Could not lock '%s' (%s): set TEMP to a folder of your own.";
inline constexpr char kStaleFileStays[] = "Could not delete the temp file left by an earlier run.";
inline constexpr char kAnotherUsersFiles[] =
    "Set TEMP to a folder of your own: another user's run left its files in '%s'.";

// The cruncher's files in TEMP.
inline constexpr char kFirstTempFile[] = "Could not open the first temp file.  Is '%s' writable?";
inline constexpr char kSecondTempFile[] = "Could not open the second temp file.";
inline constexpr char kSecondTempFileUnread[] = "Could not read the second temp file.";
inline constexpr char kSecondTempFileReplaced[] =
    "The second temp file '%s' was replaced while the cruncher ran, so it is not this run's output.";
inline constexpr char kSecondTempFileTooLarge[] =
    "The second temp file '%s' holds %s of program data; at most %zu fit from 0801 to BFFF.";
inline constexpr char kSecondTempFileTooShort[] =
    "The second temp file '%s' is too short to hold a program (size %llu).";

// After the reason the cruncher's output is missing, short or refused by
// the check, when TEMP's file system has no space left for the user.
inline constexpr char kTempFull[] = "TEMP '%s' is on a full file system: the cruncher's output may be cut short; free "
                                    "some space or set TEMP elsewhere.";

// The cruncher's run.
inline constexpr char kExecuting[] = "Executing: %s";
// The last line of a run whose cruncher could not be started.
inline constexpr char kInstallExomizer[] =
    "tailpack needs exomizer installed and on PATH: see \"Installing exomizer\" in its README.";
inline constexpr char kCruncherStatus[] = "exomizer ended with status %lu; its output is read all the same.";
inline constexpr char kCruncherKilled[] = "exomizer was ended by %s; its output is read all the same.";
inline constexpr char kGotBytes[] = "Got %s from the output file.";

// The conversion and the check.
inline constexpr char kPatchingSys[] = "Located and patching the C64 'SYS' call.";
inline constexpr char kNoSys[] = "C64 'SYS' call not where expected";
inline constexpr char kNoSysNotVerified[] =
    "could not verify the program: the C64 'SYS' call was not found, so nothing was patched";
inline constexpr char kEmptyImage[] = "the image is empty: there is no program to enter.";
inline constexpr char kVerificationFailed[] = "Verification failed: %s.";
inline constexpr char kVerified[] =
    "Verified: unpacks %s and enters at %04X (%llu cycles, %s s on a 1.023 MHz Apple II).";

// The output.
inline constexpr char kWrote[] = "Wrote '%s' (%zu bytes).";
inline constexpr char kWroteMore[] = "Wrote '%s' (%zu bytes, more than the %zu-byte image it unpacks).";

// Where a message goes: progress on standard output, warnings (after
// "WARNING: ") and errors on standard error.
enum class Stream { Progress, Warning, Error };

struct Message {
    const char* name;
    Stream stream;
    const char* format;
};

inline constexpr Message kCatalogue[] = {
    {"kUsage", Stream::Error, kUsage},
    {"kTailMissing", Stream::Error, kTailMissing},
    {"kTailMalformed", Stream::Error, kTailMalformed},
    {"kTailNotBin", Stream::Warning, kTailNotBin},
    {"kTailBadAddress", Stream::Error, kTailBadAddress},
    {"kHighestLoadAddress", Stream::Error, kHighestLoadAddress},
    {"kSystemError", Stream::Error, kSystemError},
    {"kNotARegularFile", Stream::Error, kNotARegularFile},
    {"kFoundJump", Stream::Progress, kFoundJump},
    {"kNoJump", Stream::Progress, kNoJump},
    {"kTempOwnedByAnother", Stream::Error, kTempOwnedByAnother},
    {"kTempInFolderOwnedByAnother", Stream::Error, kTempInFolderOwnedByAnother},
    {"kTempWritableByOthers", Stream::Error, kTempWritableByOthers},
    {"kTempInFolderWritableByOthers", Stream::Error, kTempInFolderWritableByOthers},
    {"kTempShortName", Stream::Progress, kTempShortName},
    {"kTempUnspellable", Stream::Error, kTempUnspellable},
    {"kWaitingForLock", Stream::Progress, kWaitingForLock},
    {"kNoLocks", Stream::Warning, kNoLocks},
    {"kUnusableLock", Stream::Error, kUnusableLock},
    {"kStaleFileStays", Stream::Error, kStaleFileStays},
    {"kAnotherUsersFiles", Stream::Error, kAnotherUsersFiles},
    {"kFirstTempFile", Stream::Error, kFirstTempFile},
    {"kSecondTempFile", Stream::Error, kSecondTempFile},
    {"kSecondTempFileUnread", Stream::Error, kSecondTempFileUnread},
    {"kSecondTempFileReplaced", Stream::Error, kSecondTempFileReplaced},
    {"kSecondTempFileTooLarge", Stream::Error, kSecondTempFileTooLarge},
    {"kSecondTempFileTooShort", Stream::Error, kSecondTempFileTooShort},
    {"kTempFull", Stream::Error, kTempFull},
    {"kExecuting", Stream::Progress, kExecuting},
    {"kInstallExomizer", Stream::Error, kInstallExomizer},
    {"kCruncherStatus", Stream::Warning, kCruncherStatus},
    {"kCruncherKilled", Stream::Warning, kCruncherKilled},
    {"kGotBytes", Stream::Progress, kGotBytes},
    {"kPatchingSys", Stream::Progress, kPatchingSys},
    {"kNoSys", Stream::Warning, kNoSys},
    {"kNoSysNotVerified", Stream::Warning, kNoSysNotVerified},
    {"kEmptyImage", Stream::Warning, kEmptyImage},
    {"kVerificationFailed", Stream::Error, kVerificationFailed},
    {"kVerified", Stream::Progress, kVerified},
    {"kWrote", Stream::Progress, kWrote},
    {"kWroteMore", Stream::Progress, kWroteMore},
};

}  // namespace texts

#endif
