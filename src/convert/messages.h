// How tailpack speaks: every message of a run goes through these. Each takes
// a printf format and the text of one message without its newline (a
// message of two lines holds one "\n"); the newline is added.
#ifndef TAILPACK_CONVERT_MESSAGES_H
#define TAILPACK_CONVERT_MESSAGES_H

#include <string>

#include "common/compiler.h"  // the compiler checks each format against its arguments

namespace tailpack {

// What the run is doing, on standard output.
void progress(const char* format, ...) TAILPACK_PRINTF_FORMAT(1, 2);

// A warning, on standard error, after "WARNING: ".
void warning(const char* format, ...) TAILPACK_PRINTF_FORMAT(1, 2);

// Why the run ends, on standard error.
void error(const char* format, ...) TAILPACK_PRINTF_FORMAT(1, 2);

// "<prefix>: <the system's text for the last failed call>", on standard
// error.
void report_system_error(const std::string& prefix);

// Writes out what is still buffered, before another program writes to the
// same streams or the run waits.
void flush_messages();

}  // namespace tailpack

#endif
