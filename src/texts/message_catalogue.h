// Every message that tailpack prints from a text of its own, as the printf
// format that prints it, each under one name that the code prints it by.
// The documents' check (tests/docs/) reads the same list, kCatalogue, and
// holds each message's fixed text, the parts between its conversions, to
// the README's table of messages and the manual page's DIAGNOSTICS: a
// message changed here with the documents left alone fails it.
//
// The texts are without their newline (a message of two lines holds one
// "\n") and, for warnings, without the "WARNING: " that warning() puts
// before them. The texts that the check, the follow and the header reader
// put together (reasons, warnings, the lines they return for the run to
// print) are here too, with "%s" alone for what they fill in; they make
// them with texts::fill (texts/fill.h) and the run prints them through
// "%s". A few are parts of another message, or another form of one that
// the documents give in words: their fixed texts are held to the
// documents' words, not to a message of their own.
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
// Why a lock file in TEMP cannot be used, in kUnusableLock's "(%s)", for a
// FIFO, a device or the like.
inline constexpr char kNotRegular[] = "not a regular file";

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
    "Verified: unpacks %s at %s and enters at %04X (%llu cycles, %s s on a 1.023 MHz Apple II).";

// The output.
inline constexpr char kWrote[] = "Wrote '%s' (%zu bytes).";
inline constexpr char kWroteMore[] = "Wrote '%s' (%zu bytes, more than the %zu-byte image it unpacks).";

// The source's header (convert/detect_header.cpp): a source too large for
// Apple II memory, as a plain image, an AppleSingle data fork or a DOS 3.3
// body, with the largest image's size.
inline constexpr char kSourceTooLarge[] =
    "Source image '%s' is %s bytes; at most %s fit in Apple II memory below C000.";
inline constexpr char kDataForkTooLarge[] =
    "Source image '%s' is an AppleSingle file whose data fork is %s bytes; at most %s fit in Apple II memory below "
    "C000.";
inline constexpr char kDos33BodyTooLarge[] =
    "Source image '%s' is %s bytes after its DOS 3.3 header; at most %s fit in Apple II memory below C000.";
// An AppleSingle file tailpack cannot use, or whose address is not the
// name's: the source, then the addresses and the tail.
inline constexpr char kAppleSingleCutShort[] = "%s: the AppleSingle file is cut short: its entries run past its end.";
inline constexpr char kAppleSingleNoDataFork[] = "%s: the AppleSingle file has no data fork.";
inline constexpr char kAppleSingleLoadsElsewhere[] =
    "%s: the AppleSingle file loads at %s, but its name says %s; its tail should be #%s%s.";
inline constexpr char kAppleSingleSystemElsewhere[] =
    "%s: the AppleSingle file is a ProDOS SYSTEM program (type FF), which loads at %s, but its name says %s; its tail "
    "should be #%s%s.";
inline constexpr char kAppleSingleTooHigh[] =
    "%s: the AppleSingle file loads at %s, but its name says %s; no tail can load it there, the highest address is "
    "%s.";
// After kTailMissing, for an AppleSingle file whose entry gives its tail.
inline constexpr char kAppleSingleNameIt[] =
    "%s is an AppleSingle file of ProDOS type %s that loads at %s: name it %s#%s%s.";
// The image that is staged from an AppleSingle file or a DOS 3.3 binary
// file, and the warnings of a header tailpack does not take off.
inline constexpr char kFoundDataFork[] = "Found an AppleSingle file: packing its data fork of %s.";
inline constexpr char kFoundDataForkWithType[] =
    "Found an AppleSingle file: packing its data fork of %s (ProDOS type %s, aux type %s).";
inline constexpr char kAppleSingleNoFile[] =
    "the AppleSingle file's ProDOS entry gives type %s and aux type %s, which no ProDOS file has; its address is not "
    "checked.";
inline constexpr char kAppleSingleNotBin[] = "the AppleSingle file's ProDOS type is %s, not 06 (BIN).";
inline constexpr char kAppleSingleOtherVersion[] =
    "the source is an AppleSingle file (cc65's default output for the Apple II), not a raw image:\n"
    "         its header would be unpacked at %s as part of the program. Its data fork is %s at offset %s.";
// kAppleSingleOtherVersion for a file without a data fork.
inline constexpr char kAppleSingleOtherVersionNoFork[] =
    "the source is an AppleSingle file (cc65's default output for the Apple II), not a raw image:\n"
    "         its header would be unpacked at %s as part of the program. It has no data fork.";
inline constexpr char kFoundDos33Header[] = "Found a DOS 3.3 binary file header: packing the %s after it.";
inline constexpr char kFoundDos33HeaderLeftOut[] =
    "Found a DOS 3.3 binary file header: packing the %s after it; the %s after those, the rest of its last sector, "
    "are left out.";
// kFoundDos33HeaderLeftOut for one byte left out.
inline constexpr char kFoundDos33HeaderByteLeftOut[] =
    "Found a DOS 3.3 binary file header: packing the %s after it; the %s after those, the rest of its last sector, "
    "is left out.";
inline constexpr char kDos33HeaderElsewhere[] =
    "the file begins with a DOS 3.3 binary header for %s (%s); if it is one, its tail should be #%s%s.";

// The staged image's end (convert/stage_image.cpp).
inline constexpr char kImagePastBfff[] = "the image runs to %s, past BFFF: it would be unpacked into the I/O space at "
                                         "C000.";
inline constexpr char kImagePastFfff[] =
    "the image runs past FFFF, the top of memory: it would be unpacked into the I/O space at C000 and the ROM.";

// An image over the RAM of exomizer's unpacker (apple2/unpacker_clash.cpp):
// the image, the area and the part ("variables", "code", "table"), before
// the crunch; after a failed check, the image, the bytes the unpacker used
// there (kMoreRanges past the eighth run) and the part.
inline constexpr char kOverlapsUnpacker[] =
    "the image (%s) overlaps %s, where exomizer's unpacker keeps its %s; the check will tell whether it still works.";
inline constexpr char kCoversUnpacker[] =
    "The image (%s) covers %s, where the unpacker keeps its own %s; exomizer's unpacker cannot rebuild a program that "
    "loads there.";
// A list of runs of bytes ("0334-0341, 03A0"), past the eighth: how many
// more.
inline constexpr char kMoreRanges[] = "%s and %s more ranges";

// The check's reasons, after "Verification failed: ": the first line
// (apple2/call_line.cpp) ...
inline constexpr char kLinkEndsProgram[] =
    "the first BASIC line's link (%s) has the high byte 00, which ends the program before it runs";
inline constexpr char kPlainMinus[] =
    "the CALL line holds %s at %s, which Applesoft does not read as minus (its token is %s)";
inline constexpr char kNoCallAddress[] = "the BASIC line has no address after CALL";
inline constexpr char kCallOutOfRange[] = "the CALL address %s is out of range";
inline constexpr char kCallOutsideProgram[] = "the CALL address %s (%s) is outside %s-%s, where the program is";
inline constexpr char kCallFollowedByMore[] =
    "the CALL address %s is followed by more than the end of its statement, which Applesoft would evaluate as part "
    "of it";
// ... the run of the unpacker (apple2/run_reasons.cpp): the access ("wrote
// to", "read from"), the region ("I/O", "ROM"), where, and the count
// ("1 access") ...
inline constexpr char kHazard[] = "the unpacker %s %s at %s (instruction at %s); %s to C000-FFFF in all";
inline constexpr char kHazardWrite[] = "wrote to";
inline constexpr char kHazardRead[] = "read from";
inline constexpr char kRegionIo[] = "I/O";
inline constexpr char kRegionRom[] = "ROM";
inline constexpr char kRanInto[] = "the unpacker ran into %s at %s before reaching %s";
inline constexpr char kHitBrk[] = "the unpacker hit BRK at %s before reaching %s";
inline constexpr char kHitUndocumented[] = "the unpacker hit undocumented opcode %s at %s before reaching %s";
inline constexpr char kLoopsForever[] = "the unpacker loops forever at %s without reaching %s";
inline constexpr char kStepLimit[] = "the unpacker did not reach %s within %s instructions (PC at %s)";
inline constexpr char kBytesDiffer[] =
    "%s of %s unpacked bytes differ from the image, the first at %s (expected %s, found %s)";
inline constexpr char kWrotePastImage[] = "the unpacker also wrote %s at %s past the image";
// ... and the runs that part (apple2/verify_program.cpp), with where
// (apple2/lockstep.cpp); or a reason of the second run alone.
inline constexpr char kDependsOnMemory[] =
    "the unpacker's result depends on what memory or registers held before it ran: %s";
inline constexpr char kRunsDifferentlyOn65C02[] = "the unpacker runs differently on the 65C02 (enhanced Apple IIe, "
                                                  "IIc): %s";
inline constexpr char kInSecondRun[] = "%s in the second run (65C02, other free RAM and registers)";
// Where the runs part, after kDependsOnMemory's or kRunsDifferentlyOn65C02's
// ": ": the address, then the runs' names ("one run", "the other"; "the
// 6502", "the 65C02") with what each does there, a write as kPartingWrite.
inline constexpr char kPartingAt[] = "at %s %s";
inline constexpr char kRunOne[] = "one run";
inline constexpr char kRunOther[] = "the other";
inline constexpr char kRun6502[] = "the 6502";
inline constexpr char kRun65C02[] = "the 65C02";
inline constexpr char kPartingWrite[] = "%s to %s";
inline constexpr char kPartingWrites[] = "%s writes %s, %s %s";
inline constexpr char kPartingWritesOnly[] = "%s writes %s, %s nothing";
inline constexpr char kPartingWritesNothing[] = "%s writes nothing, %s %s";
inline constexpr char kPartingCannotRun[] = "%s cannot run the opcode %s, %s goes on at %s";
inline constexpr char kPartingGoesOn[] = "%s goes on at %s, %s at %s";

// The check's warnings (apple2/run_warnings.cpp, convert/check_program.cpp).
inline constexpr char kBasicSystemHimem[] =
    "the program of %s bytes will not load under BASIC.SYSTEM, whose HIMEM is %s (at most %s bytes)";
inline constexpr char kWroteTextWindow[] = "the unpacker wrote to the text window at %s";
inline constexpr char kWroteCursor[] = "the unpacker wrote to the cursor (CH, CV) at %s";
inline constexpr char kWroteTextBase[] = "the unpacker wrote to the text line's base (BASL, BASH) at %s";
inline constexpr char kWroteTextMode[] = "the unpacker wrote to the text mode (INVFLG) at %s";
inline constexpr char kWroteHooks[] = "the unpacker wrote to the output and input hooks (CSW, KSW) at %s";
inline constexpr char kWrotePage3Vectors[] = "the unpacker wrote to the page-3 vectors at %s";
inline constexpr char kWroteGlobalPage[] = "the unpacker wrote to the ProDOS global page at %s";
inline constexpr char kWroteBelowImage[] = "the unpacker also wrote %s at %s below the image";
inline constexpr char kEntryBrk[] = "the program begins with BRK (00) at %s: it would break into the monitor at once; "
                                    "is a header or a wrong load address left in the image?";

// The follow past the entry (apple2/follow_program.cpp).
inline constexpr char kFollowNothingLoaded[] =
    "once entered, the program runs code at %s, where nothing was loaded (the image is at %s); is the load address "
    "in its name right, or must something be loaded there first?";
inline constexpr char kFollowBrk[] =
    "once entered, the program reaches BRK at %s after %s; is a header or a wrong load address left in the image?";
inline constexpr char kFollowUndefinedOpcode[] =
    "once entered, the program reaches the opcode %s at %s, which neither the 6502 nor the 65C02 defines; is a "
    "header or a wrong load address left in the image?";
inline constexpr char kFollowNmosOpcode[] =
    "once entered, the program reaches the opcode %s at %s, which only the NMOS 6502 runs (undocumented) and the "
    "65C02 does not have; is a header or a wrong load address left in the image, or is the program only for the "
    "older machine?";
inline constexpr char kFollowCpuVectors[] =
    "once entered, the program runs code at %s, among the 6502's vectors at %s-FFFF, which are never code; is a "
    "header or a wrong load address left in the image?";
inline constexpr char kFollowMliCount[] =
    "once entered, the program calls ProDOS (JSR $BF00 at %s) with call %s and a parameter list at %s whose count "
    "is %s, where that call takes %s; is a header or a wrong load address left in the image?";
inline constexpr char kFollowZeroPagePointer[] =
    "once entered, the program jumps through the pointer at %s, which nothing set in full (JMP ($%s) at %s); is a "
    "header or a wrong load address left in the image?";
// The bytes ("080A", "080A and 080C") and "holds" or "hold", then where
// Applesoft reads after the CALL.
inline constexpr char kFollowReturnsToBasic[] =
    "once entered, the program returns to BASIC with RTS, but %s no longer %s 00, where Applesoft reads on after "
    "the CALL; end it with JMP $03D0, or leave %s and %s at 00.";
// A warning of the follow up to its question, then the one load address
// at which the program runs instead (apple2/suggest_load_address.cpp).
inline constexpr char kFollowRunsAt[] = "%s; it runs without this at %s: is its tail #%s%s?";

// Where a message goes: progress on standard output, warnings (after
// "WARNING: ") and errors on standard error; a reason in the place of
// kVerificationFailed's "%s"; a part of another message, or another form
// of one, which the documents give in words.
enum class Stream { Progress, Warning, Error, Reason, Part };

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
    {"kNotRegular", Stream::Part, kNotRegular},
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
    {"kSourceTooLarge", Stream::Error, kSourceTooLarge},
    {"kDataForkTooLarge", Stream::Error, kDataForkTooLarge},
    {"kDos33BodyTooLarge", Stream::Error, kDos33BodyTooLarge},
    {"kAppleSingleCutShort", Stream::Error, kAppleSingleCutShort},
    {"kAppleSingleNoDataFork", Stream::Error, kAppleSingleNoDataFork},
    {"kAppleSingleLoadsElsewhere", Stream::Error, kAppleSingleLoadsElsewhere},
    {"kAppleSingleSystemElsewhere", Stream::Error, kAppleSingleSystemElsewhere},
    {"kAppleSingleTooHigh", Stream::Error, kAppleSingleTooHigh},
    {"kAppleSingleNameIt", Stream::Error, kAppleSingleNameIt},
    {"kFoundDataFork", Stream::Progress, kFoundDataFork},
    {"kFoundDataForkWithType", Stream::Progress, kFoundDataForkWithType},
    {"kAppleSingleNoFile", Stream::Warning, kAppleSingleNoFile},
    {"kAppleSingleNotBin", Stream::Warning, kAppleSingleNotBin},
    {"kAppleSingleOtherVersion", Stream::Warning, kAppleSingleOtherVersion},
    {"kAppleSingleOtherVersionNoFork", Stream::Part, kAppleSingleOtherVersionNoFork},
    {"kFoundDos33Header", Stream::Progress, kFoundDos33Header},
    {"kFoundDos33HeaderLeftOut", Stream::Progress, kFoundDos33HeaderLeftOut},
    {"kFoundDos33HeaderByteLeftOut", Stream::Part, kFoundDos33HeaderByteLeftOut},
    {"kDos33HeaderElsewhere", Stream::Warning, kDos33HeaderElsewhere},
    {"kImagePastBfff", Stream::Warning, kImagePastBfff},
    {"kImagePastFfff", Stream::Warning, kImagePastFfff},
    {"kOverlapsUnpacker", Stream::Warning, kOverlapsUnpacker},
    {"kCoversUnpacker", Stream::Error, kCoversUnpacker},
    {"kMoreRanges", Stream::Part, kMoreRanges},
    {"kLinkEndsProgram", Stream::Reason, kLinkEndsProgram},
    {"kPlainMinus", Stream::Reason, kPlainMinus},
    {"kNoCallAddress", Stream::Reason, kNoCallAddress},
    {"kCallOutOfRange", Stream::Reason, kCallOutOfRange},
    {"kCallOutsideProgram", Stream::Reason, kCallOutsideProgram},
    {"kCallFollowedByMore", Stream::Reason, kCallFollowedByMore},
    {"kHazard", Stream::Reason, kHazard},
    {"kHazardWrite", Stream::Part, kHazardWrite},
    {"kHazardRead", Stream::Part, kHazardRead},
    {"kRegionIo", Stream::Part, kRegionIo},
    {"kRegionRom", Stream::Part, kRegionRom},
    {"kRanInto", Stream::Reason, kRanInto},
    {"kHitBrk", Stream::Reason, kHitBrk},
    {"kHitUndocumented", Stream::Reason, kHitUndocumented},
    {"kLoopsForever", Stream::Reason, kLoopsForever},
    {"kStepLimit", Stream::Reason, kStepLimit},
    {"kBytesDiffer", Stream::Reason, kBytesDiffer},
    {"kWrotePastImage", Stream::Reason, kWrotePastImage},
    {"kDependsOnMemory", Stream::Reason, kDependsOnMemory},
    {"kRunsDifferentlyOn65C02", Stream::Reason, kRunsDifferentlyOn65C02},
    {"kInSecondRun", Stream::Reason, kInSecondRun},
    {"kPartingAt", Stream::Part, kPartingAt},
    {"kRunOne", Stream::Part, kRunOne},
    {"kRunOther", Stream::Part, kRunOther},
    {"kRun6502", Stream::Part, kRun6502},
    {"kRun65C02", Stream::Part, kRun65C02},
    {"kPartingWrite", Stream::Part, kPartingWrite},
    {"kPartingWrites", Stream::Part, kPartingWrites},
    {"kPartingWritesOnly", Stream::Part, kPartingWritesOnly},
    {"kPartingWritesNothing", Stream::Part, kPartingWritesNothing},
    {"kPartingCannotRun", Stream::Part, kPartingCannotRun},
    {"kPartingGoesOn", Stream::Part, kPartingGoesOn},
    {"kBasicSystemHimem", Stream::Warning, kBasicSystemHimem},
    {"kWroteTextWindow", Stream::Warning, kWroteTextWindow},
    {"kWroteCursor", Stream::Warning, kWroteCursor},
    {"kWroteTextBase", Stream::Warning, kWroteTextBase},
    {"kWroteTextMode", Stream::Warning, kWroteTextMode},
    {"kWroteHooks", Stream::Warning, kWroteHooks},
    {"kWrotePage3Vectors", Stream::Warning, kWrotePage3Vectors},
    {"kWroteGlobalPage", Stream::Warning, kWroteGlobalPage},
    {"kWroteBelowImage", Stream::Warning, kWroteBelowImage},
    {"kEntryBrk", Stream::Warning, kEntryBrk},
    {"kFollowNothingLoaded", Stream::Warning, kFollowNothingLoaded},
    {"kFollowBrk", Stream::Warning, kFollowBrk},
    {"kFollowUndefinedOpcode", Stream::Warning, kFollowUndefinedOpcode},
    {"kFollowNmosOpcode", Stream::Warning, kFollowNmosOpcode},
    {"kFollowCpuVectors", Stream::Warning, kFollowCpuVectors},
    {"kFollowMliCount", Stream::Warning, kFollowMliCount},
    {"kFollowZeroPagePointer", Stream::Warning, kFollowZeroPagePointer},
    {"kFollowReturnsToBasic", Stream::Warning, kFollowReturnsToBasic},
    {"kFollowRunsAt", Stream::Warning, kFollowRunsAt},
};

}  // namespace texts

#endif
