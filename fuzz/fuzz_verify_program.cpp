// The check on arbitrary program bytes, addresses and images, with the step
// limit lowered so that each input runs quickly, and the follow of each
// program that passes past its entry.
#include <cstdlib>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/verify_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6) {
        return 0;
    }
    // Six header bytes: load address, start address, image length.
    apple2::VerifyRequest request;
    request.load_address = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    request.start_address = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    const std::size_t body = size - 6;
    const std::size_t image_length = static_cast<std::size_t>(data[4] | data[5] << 8) % (body + 1);
    request.image = data + 6;
    request.image_length = image_length;
    // The program is the rest, with CALL at the head of its first line.
    std::vector<std::uint8_t> program(data + 6 + image_length, data + size);
    if (program.size() > 4) {
        program[4] = 0x8C;
    }
    request.program = program.data();
    request.program_length = program.size();
    request.step_limit = 20000;
    request.keep_machine = true;
    const apple2::VerifyReport report = apple2::verify_program(request);
    if ((report.machine != nullptr) != (report.outcome == apple2::VerifyOutcome::Verified)) {
        std::abort();
    }
    if (report.machine) {
        // A warning exactly for the ends that warn, each in the same words.
        const apple2::FollowReport follow = apple2::follow_program(*report.machine, 20000);
        const bool warns = follow.end == apple2::FollowEnd::NotLoaded || follow.end == apple2::FollowEnd::Brk ||
                           follow.end == apple2::FollowEnd::Undefined;
        if (warns != (follow.warning.rfind("once entered, the program ", 0) == 0) ||
            (!warns && !follow.warning.empty()) || follow.instructions > 20000) {
            std::abort();
        }
    }
    request.keep_machine = false;
    const bool has_reason = !report.reason.empty();
    if ((report.outcome != apple2::VerifyOutcome::Verified) != has_reason) {
        std::abort();
    }
    // A program is Verified only by both runs, and the same bytes always get
    // the same verdict.
    if (report.outcome == apple2::VerifyOutcome::Verified && report.runs != 2) {
        std::abort();
    }
    const apple2::VerifyReport again = apple2::verify_program(request);
    if (again.outcome != report.outcome || again.reason != report.reason || again.cycles != report.cycles) {
        std::abort();
    }
    return 0;
}
