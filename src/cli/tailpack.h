// The command-line front end of tailpack: the arguments, the CiderPress tail
// check and the run driver.
#ifndef TAILPACK_CLI_TAILPACK_H
#define TAILPACK_CLI_TAILPACK_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/exit_status.h"
#include "convert/run_settings.h"

namespace tailpack {

enum TailOutcome { TailOk, TailMissing, TailMalformed, TailBadAddress };

struct TailResult {
    TailOutcome outcome = TailMissing;
    std::uint16_t load_address = 0;  // meaningful with TailOk only
    bool above_ram = false;          // TailBadAddress for hexadecimal from C000 to FFFF
};

// Reads the command line (argv[0] is the program name) into the settings of
// the run, the temporary paths included. Returns nothing when the arguments
// are wrong and the usage text is due. temp_env is the value of TEMP (even
// empty), or null when it is not set, which gives "/tmp".
std::optional<RunSettings> parse_arguments(int argc, const char* const* argv, const char* temp_env);

// The whole run; its result is the process exit status.
ExitStatus run(int argc, char** argv);

// Writes the usage text to standard error and ends the process with
// StatusUsage.
[[noreturn]] void print_usage();

// The value of a hexadecimal text (either case); nothing when a character is
// not a hexadecimal digit or the value does not fit in 32 bits. "" gives 0.
std::optional<std::uint32_t> parse_hex(std::string_view text);

// Finds and checks the CiderPress tail ("#06addr") of a source name, and
// says what is wrong with it (on standard error).
TailResult parse_tail(std::string_view source_path);

}  // namespace tailpack

#endif
