// The check on arbitrary program bytes, addresses and images, with the step
// limit lowered so that each input runs quickly, the follow of each
// program that passes past its entry and, after a warning, the search for
// the load address at which it runs.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/suggest_load_address.h"
#include "apple2/verify_program.h"

namespace {

constexpr std::uint64_t kFuzzLimit = 20000;

// The search on the image as it is, at each candidate with the entry as far
// into it as at the named address: the address named is one of those tried,
// one the image fits below C000 at, and the search says the same twice.
void search(const apple2::MachineAtEntry& at_entry, const apple2::FollowReport& follow,
            const apple2::VerifyRequest& request)
{
    std::vector<apple2::CandidatePlacement> candidates;
    const std::vector<std::uint16_t> addresses = apple2::candidate_load_addresses(request.load_address);
    for (const std::uint16_t address : addresses) {
        if (address == request.load_address || address >= 0xC000) {
            std::abort();
        }
        apple2::CandidatePlacement placement;
        placement.tail_address = address;
        placement.image = request.image;
        placement.image_length = request.image_length;
        placement.load_address = address;
        placement.start_address = static_cast<std::uint16_t>(address + (request.start_address - request.load_address));
        candidates.push_back(placement);
    }
    const std::optional<std::uint16_t> named = apple2::suggest_load_address(at_entry, candidates, kFuzzLimit / 10);
    if (named != apple2::suggest_load_address(at_entry, candidates, kFuzzLimit / 10)) {
        std::abort();
    }
    if (named && (std::find(addresses.begin(), addresses.end(), *named) == addresses.end() ||
                  *named + request.image_length > 0xC000)) {
        std::abort();
    }
    if (named) {
        const std::string text = apple2::warning_with_suggestion(follow.warning, *named, "06");
        if (text.rfind(follow.warning.substr(0, follow.warning.rfind("; ")), 0) != 0 || text.back() != '?') {
            std::abort();
        }
    }
}

}  // namespace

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
        const apple2::MachineAtEntry at_entry{report.machine->cpu,
                                              std::make_unique<apple2::MemoryMap>(*report.machine->memory),
                                              report.machine->return_address_at};
        // A warning exactly for the ends that warn, each in the same words,
        // all of its values filled in, and a question after its last "; ",
        // which the search's suggestion takes the place of.
        const apple2::FollowReport follow = apple2::follow_program(*report.machine, kFuzzLimit);
        const bool warns = follow.end >= apple2::FollowEnd::NotLoaded;
        if (warns != (follow.warning.rfind("once entered, the program ", 0) == 0) ||
            (!warns && !follow.warning.empty()) ||
            (warns &&
             (follow.warning.rfind("; ") == std::string::npos || follow.warning.find("%s") != std::string::npos)) ||
            follow.own_instructions > follow.instructions || follow.instructions > kFuzzLimit) {
            std::abort();
        }
        if (apple2::warning_suggests_other_address(follow)) {
            search(at_entry, follow, request);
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
