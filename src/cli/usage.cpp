// The usage text.
#include <cstdio>
#include <cstdlib>

#include "cli/tailpack.h"

namespace tailpack {

void print_usage()
{
    std::fputs("usage: tailpack [-s] FILENAME1#06addr BASENAME\n"
               "       The CiderPress tail is required of the source only.\n"
               "         -s  Attempt to move an initial JMP to the decompressor stub.\n",
               stderr);
    // Must not return: run() dereferences the optional settings right after calling this, and they
    // are empty when the arguments were wrong.
    std::exit(StatusUsage);
}

}  // namespace tailpack
