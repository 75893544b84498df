// Texts of tailpack's that several end-to-end tests expect, byte for byte.
#ifndef TAILPACK_TESTS_E2E_MESSAGES_H
#define TAILPACK_TESTS_E2E_MESSAGES_H

#include <string>

namespace e2e {

// The usage text, which ends a run with wrong arguments or a missing or
// malformed tail.
inline const std::string kUsage = "usage: tailpack [-s] FILENAME1#06addr BASENAME\n"
                                  "       The CiderPress tail is required of the source only.\n"
                                  "         -s  Attempt to move an initial JMP to the decompressor stub.\n";

// After the cruncher could not be started: what to do about it.
inline const std::string kInstallHint =
    "tailpack needs exomizer installed and on PATH: see \"Installing exomizer\" in its README.\n";

// The cruncher's output cannot be opened; the path and the system's reason
// follow on the next line.
inline const std::string kSecondTemp = "Could not open the second temp file.\n";

// The first words of the line a run prints while another holds the lock on
// TEMP; TEMP and "'.\n" follow.
inline const std::string kWaiting = "Waiting for another tailpack run to finish with the temp files in '";

// The check's refusal of a CALL line whose address WRITTEN is followed by
// more of an expression.
inline std::string call_not_alone(const std::string& written)
{
    return std::string("Verification failed: ") + "the CALL address " + written +
           " is followed by more than the end of its statement, which Applesoft would evaluate as part of it" + ".\n";
}

}  // namespace e2e

#endif
