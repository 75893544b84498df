// The process exit statuses of tailpack.
#ifndef TAILPACK_CONVERT_EXIT_STATUS_H
#define TAILPACK_CONVERT_EXIT_STATUS_H

namespace tailpack {

// The process exit status. Scripts depend on these numbers: never renumber.
enum ExitStatus : int {
    StatusOk = 0,               // output file written (and verified)
    StatusUsage = 1,            // usage shown: wrong arguments, missing or malformed tail
    StatusSourceOpen = 2,       // the source image could not be read
    StatusBadAddress = 3,       // the address tag is not hexadecimal or exceeds BFFF
    StatusTempInputCreate = 4,  // the cruncher input file could not be written
    StatusTempOutputOpen = 5,   // the cruncher output file could not be read
    StatusOutputCreate = 6,     // the output file could not be written
    StatusVerifyFailed = 7,     // the program does not unpack on an Apple II: nothing was written
};

// A run ended by a signal while the cruncher ran exits with 128 plus the
// signal's number, as a shell reports a process that a signal ended.
constexpr int kSignalStatusBase = 128;

}  // namespace tailpack

#endif
