// What only the Windows tests use of the harness.
#ifndef TAILPACK_TESTS_E2E_HARNESS_WINDOWS_H
#define TAILPACK_TESTS_E2E_HARNESS_WINDOWS_H

#include <string>

namespace e2e {

// Windows' text for an error code (ERROR_...), without its final "\r\n".
std::string system_text(unsigned long error);

}  // namespace e2e

#endif
