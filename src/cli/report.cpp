// The usage text and the one place where an error of the operating system
// becomes a message.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/tailpack.h"

namespace tailpack {

void print_usage()
{
    std::fputs("usage: tailpack [-s] FILENAME1#06addr BASENAME\n"
               "       The CiderPress tail is required of the source only.\n"
               "         -s  Attempt to move an initial JMP to the decompressor stub.\n",
               stderr);
    std::exit(StatusUsage);
}

void report_system_error(const std::string& prefix)
{
    const char* text = std::strerror(errno);
    std::fprintf(stderr, "%s: %s\n", prefix.c_str(), text);
}

}  // namespace tailpack
