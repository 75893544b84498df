// What the front end and the conversion stages share: the settings of a run,
// the exit statuses and the one place that reports an error of the system.
#ifndef TAILPACK_CONVERT_RUN_SETTINGS_H
#define TAILPACK_CONVERT_RUN_SETTINGS_H

#include <string>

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

struct RunSettings {
    bool jump_option = false;     // "-s": move an initial JMP to the decompressor
    std::string source_path;      // the source argument, tail included
    std::string base_name;        // the BASENAME argument as given
    std::string temp_dir;         // $TEMP when set (even empty), else "/tmp"
    std::string temp_input_path;  // temp_dir + "/program.inp"
    std::string temp_output_path; // temp_dir + "/program.out"
};

// Writes "<prefix>: <the system's text for the last failed call>\n" to
// standard error.
void report_system_error(const std::string& prefix);

}  // namespace tailpack

#endif
