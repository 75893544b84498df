// What the search for the right load address costs at its worst: an image
// that runs, wherever it is placed, a loop of 196,606 instructions and then
// jumps to 9000, where nothing was loaded, so that the follow warns and
// every candidate runs to just short of its budget and fits nowhere.
// Prints the candidates tried, the instructions run and the time of one
// search; the check and the follow before it are outside the time.
//
//     build/release/bench/suggest_speed [runs [address]]
//
// The address named (hexadecimal, 1234 unless given) sets how many
// candidates there are: 61 for 1234 (the first digit made C to F gives none,
// and the shifts by 1 to 3 are also last digits changed), 62 for 0800.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/suggest_load_address.h"
#include "apple2/verify_program.h"
#include "apple2/verify_request.h"
#include "convert/suggest_tail_address.h"
#include "standin/standin.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) {
        std::fprintf(stderr, "usage: suggest_speed [runs [address]]\n");
        return 1;
    }
    // LDY #$FF; 1: LDX #0; 2: DEX; NOP; BNE 2; DEY; BNE 1; JMP $9000
    const std::vector<std::uint8_t> image = {0xA0, 0xFF, 0xA2, 0x00, 0xCA, 0xEA, 0xD0,
                                             0xFC, 0x88, 0xD0, 0xF7, 0x4C, 0x00, 0x90};
    const auto named = static_cast<std::uint16_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 16) : 0x1234);
    std::vector<std::uint8_t> program = standin::converted_program(named, named, image);
    apple2::VerifyRequest request = verify_request(program, image, named, named);
    request.keep_machine = true;
    const apple2::VerifyReport report = apple2::verify_program(request);
    if (!report.machine) {
        std::fprintf(stderr, "suggest_speed: the check did not pass: %s\n", report.reason.c_str());
        return 1;
    }
    const apple2::MachineAtEntry at_entry{report.machine->cpu,
                                          std::make_unique<apple2::MemoryMap>(*report.machine->memory),
                                          report.machine->return_address_at};
    const apple2::FollowReport follow = apple2::follow_program(*report.machine);
    std::printf("follow: %llu instructions, end %d, %s\n", static_cast<unsigned long long>(follow.instructions),
                static_cast<int>(follow.end), follow.warning.c_str());

    tailpack::NamedSource source;
    source.file = image;
    source.path = "LOOP";
    source.tail_address = named;
    source.tail_type = "06";
    const tailpack::CandidateImages candidates = tailpack::candidate_images(source);
    // What one candidate's follow runs, to count the instructions.
    std::uint64_t instructions = 0;
    for (const apple2::CandidatePlacement& candidate : candidates.placements) {
        apple2::MachineAtEntry machine{at_entry.cpu, std::make_unique<apple2::MemoryMap>(*at_entry.memory),
                                       at_entry.return_address_at};
        machine.memory->move_image(candidate.image, candidate.load_address, candidate.image_length);
        machine.cpu.pc = candidate.start_address;
        instructions += apple2::follow_program(machine, apple2::kCandidateFollowLimit).instructions;
    }
    double seconds = 0;
    bool named_one = false;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        named_one =
            tailpack::follow_warning(follow, at_entry, tailpack::PlacedImage{image, {}, source}) != follow.warning;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("search: %zu candidates, %llu instructions, %s, %.1f ms per search, %.0f million instructions/s\n",
                candidates.placements.size(), static_cast<unsigned long long>(instructions),
                named_one ? "one named" : "none named", seconds * 1e3 / runs,
                static_cast<double>(instructions) * runs / seconds / 1e6);
    return 0;
}
