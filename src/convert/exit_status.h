// The process exit statuses of tailpack.
#ifndef TAILPACK_CONVERT_EXIT_STATUS_H
#define TAILPACK_CONVERT_EXIT_STATUS_H

namespace tailpack {

// The process exit status. Scripts depend on these numbers: never renumber.
enum ExitStatus : int {
    // The output file was written: verified, or written with a warning that
    // it could not be verified.
    StatusOk = 0,
    StatusUsage = 1,  // usage shown: wrong arguments, missing or malformed tail
    // The source could not be used: it could not be opened or read, is no
    // regular file, is too large for Apple II memory below C000, or holds a
    // header whose program cannot be packed (an AppleSingle file refused, a
    // SYSTEM file).
    StatusSourceOpen = 2,
    StatusBadAddress = 3,  // the address tag is not hexadecimal or exceeds BFFF
    // The cruncher's input could not be made: program.inp or its side file
    // program.inp.inf could not be written or held, a stale one left by an
    // earlier run could not be removed, or the lock on the temporary
    // directory could not be used.
    StatusTempInputCreate = 4,
    // The cruncher's output could not be taken: program.out could not be
    // made for the cruncher or read back (as when the cruncher could not be
    // started), a stale one could not be removed, or it is too short or too
    // large to hold a program, or was replaced while the cruncher ran.
    StatusTempOutputOpen = 5,
    // The output file could not be written: its folder cannot be written
    // (found before the cruncher runs), or the new file could not be made,
    // written, flushed or renamed into place.
    StatusOutputCreate = 6,
    StatusVerifyFailed = 7,  // the program does not unpack on an Apple II: nothing was written
};

// A run ended by a signal while the cruncher ran or the output file was
// written exits with 128 plus the signal's number, as a shell reports a
// process that a signal ended.
constexpr int kSignalStatusBase = 128;

}  // namespace tailpack

#endif
