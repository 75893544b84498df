// Any source name: the tail check must give one outcome, an address below
// C000 when it accepts, and never read past the name.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/tailpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::FILE* messages = std::fopen("/dev/null", "w");
    const std::string name(reinterpret_cast<const char*>(data), size);
    const tailpack::TailResult result = tailpack::parse_tail(name, messages);
    if (result.outcome == tailpack::TailOk && result.load_address > 0xBFFF) {
        std::abort();
    }
    if (result.outcome == tailpack::TailMissing && name.find('#') != std::string::npos) {
        std::abort();
    }
    const std::optional<std::uint32_t> value = tailpack::parse_hex(name);
    if (value && size <= 4 && *value > 0xFFFF) {
        std::abort();
    }
    return 0;
}
