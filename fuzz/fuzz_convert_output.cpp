// Any cruncher output: the conversion keeps every byte but the first token,
// which becomes CALL exactly when it was SYS, and the check of the result
// ends with an outcome whatever the bytes hold.
#include <algorithm>
#include <cstdlib>

#include "apple2/apple2_facts.h"
#include "apple2/verify_program.h"
#include "convert/convert_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size - 2 > apple2::kLargestProgram) {
        return 0;  // refused before conversion
    }
    const tailpack::ImageBuffer original(data + 2, data + size);
    tailpack::ImageBuffer program = original;
    const bool patched = tailpack::patch_sys_call(program);
    if (program.size() != original.size() || patched != (original.size() > 4 && original[4] == 0x9E)) {
        std::abort();
    }
    for (std::size_t i = 0; i < program.size(); ++i) {
        if (program[i] != original[i] && !(i == 4 && patched && program[i] == 0x8C)) {
            std::abort();
        }
    }
    if (patched) {
        // The image the program should rebuild: its own first bytes, at 0800.
        apple2::VerifyRequest request;
        request.program = program.data();
        request.program_length = program.size();
        request.image = original.data();
        request.image_length = std::min<std::size_t>(original.size(), 256);
        request.load_address = 0x0800;
        request.start_address = 0x0800;
        request.step_limit = 20000;
        const apple2::VerifyReport report = apple2::verify_program(request);
        if (report.outcome == apple2::VerifyOutcome::Failed && report.reason.empty()) {
            std::abort();
        }
    }
    return 0;
}
