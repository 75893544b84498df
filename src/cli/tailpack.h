// The command-line front end of tailpack: the run settings, the exit
// statuses, the CiderPress tail check and the one place that reports errors
// of the operating system.
#ifndef TAILPACK_CLI_TAILPACK_H
#define TAILPACK_CLI_TAILPACK_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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
    StatusVerifyFailed = 7,     // the output file was written but does not unpack
};

struct RunSettings {
    bool jump_option = false;     // "-s": move an initial JMP to the decompressor
    std::string source_path;      // the source argument, tail included
    std::string base_name;        // the BASENAME argument as given
    std::string temp_dir;         // $TEMP when set (even empty), else "/tmp"
    std::string temp_input_path;  // temp_dir + "/program.inp"
    std::string temp_output_path; // temp_dir + "/program.out"
};

enum TailOutcome { TailOk, TailMissing, TailMalformed, TailBadAddress };

struct TailResult {
    TailOutcome outcome = TailMissing;
    std::uint16_t load_address = 0;  // meaningful with TailOk only
};

// Reads the command line (argv[0] is the program name). Returns nothing when
// the arguments are wrong and the usage text is due. temp_env is the value of
// TEMP, or null when it is not set.
std::optional<RunSettings> parse_arguments(int argc, const char* const* argv,
                                           const char* temp_env);

// The whole run; its result is the process exit status.
ExitStatus run(int argc, const char* const* argv);

// Writes the usage text to standard error and ends the process with
// StatusUsage.
[[noreturn]] void print_usage();

// Writes "<prefix>: <text of errno>\n" to standard error.
void report_system_error(const std::string& prefix);

// The value of a hexadecimal text (either case); nothing when a character is
// not a hexadecimal digit or the value does not fit in 32 bits. "" gives 0.
std::optional<std::uint32_t> parse_hex(std::string_view text);

// Finds and checks the CiderPress tail ("#06addr") of a source name, writing
// its messages to `messages`.
TailResult parse_tail(std::string_view source_path, std::FILE* messages = stderr);

}  // namespace tailpack

#endif
