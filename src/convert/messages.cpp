// The one place where tailpack's messages are written, and where an error of
// the operating system becomes a message.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "convert/messages.h"
#include "platform/platform.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

// Each message goes to the stream in one piece: on standard error, which is
// unbuffered, that is one write, so that the lines of runs that share a
// terminal (make -j) do not run into each other.
void write_line(std::FILE* stream, const char* prefix, const char* format, std::va_list arguments)
{
    std::va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line = prefix;
    if (length > 0) {
        const std::size_t start = line.size();
        line.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&line[start], static_cast<std::size_t>(length) + 1, format, arguments);
        line.resize(start + static_cast<std::size_t>(length));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace

void progress(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    write_line(stdout, "", format, arguments);
    va_end(arguments);
}

void warning(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    write_line(stderr, "WARNING: ", format, arguments);
    va_end(arguments);
}

void error(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    write_line(stderr, "", format, arguments);
    va_end(arguments);
}

void report_system_error(const std::string& prefix)
{
    error(texts::kSystemError, prefix.c_str(), platform::last_error_text().c_str());
}

void flush_messages()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace tailpack
