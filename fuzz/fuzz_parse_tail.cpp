// Any source name: the tail check must give one outcome, an address below
// C000 when it accepts, and never read past the name.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/tailpack.h"

// The tail check writes its messages to standard error, a line or two for
// nearly every input: -close_fd_mask=2 discards them, while libFuzzer and the
// sanitizers still report. Put before the given flags, which may change it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static char quiet[] = "-close_fd_mask=2";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), quiet);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const tailpack::TailResult result = tailpack::parse_tail(name);
    if (result.outcome == tailpack::TailOk && result.load_address > 0xBFFF) {
        std::abort();
    }
    if (result.outcome == tailpack::TailMissing && name.find('#') != std::string::npos) {
        std::abort();
    }
    // The second line's case: a refused tag of hexadecimal digits from C000.
    if (result.outcome == tailpack::TailBadAddress) {
        const std::optional<std::uint32_t> tag =
            tailpack::parse_hex(std::string_view(name).substr(name.rfind('#') + 3));
        if (result.above_ram != (tag && *tag > 0xBFFF)) {
            std::abort();
        }
    } else if (result.above_ram) {
        std::abort();
    }
    const std::optional<std::uint32_t> value = tailpack::parse_hex(name);
    if (value && size <= 4 && *value > 0xFFFF) {
        std::abort();
    }
    return 0;
}
