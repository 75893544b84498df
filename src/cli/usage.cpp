// The usage text.
#include <cstdio>
#include <cstdlib>

#include "cli/tailpack.h"
#include "texts/message_catalogue.h"

namespace tailpack {

void print_usage()
{
    std::fprintf(stderr, "%s\n", texts::kUsage);
    std::exit(StatusUsage);
}

}  // namespace tailpack
