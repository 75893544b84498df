// How tailpack speaks: every message of a run goes through these. Each takes
// a printf format and the text of one message without its newline (a
// message of two lines holds one "\n"); the newline is added.
#ifndef TAILPACK_CONVERT_MESSAGES_H
#define TAILPACK_CONVERT_MESSAGES_H

#include <string>

// The compiler checks each format against its arguments. MinGW's C++ runtime
// uses its own printf, which knows %zu and %llu as glibc's does, and names
// that flavour __MINGW_PRINTF_FORMAT.
#if defined(__MINGW32__)
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#elif defined(__GNUC__)
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)                                                           \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define TAILPACK_PRINTF_FORMAT(format_index, first_argument)
#endif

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
