// The one place where an error of the operating system becomes a message.
#include <cstdio>

#include "convert/run_settings.h"
#include "platform/platform.h"

namespace tailpack {

void report_system_error(const std::string& prefix)
{
    std::fprintf(stderr, "%s: %s\n", prefix.c_str(), platform::last_error_text().c_str());
}

}  // namespace tailpack
