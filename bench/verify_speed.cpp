// How fast the Apple II check runs: loads a cruncher output file and the
// cruncher input file it was made from, runs the check on them a number of
// times, and prints emulated instructions per second and the time of one
// check. Then, apart from it, the same for the follow of the program past
// its entry, which tailpack runs after a check that passed: how far it went,
// what ended it, and its time. bench/verify drives it; it can also be run by
// hand:
//
//     build/release/bench/verify_speed TEMP/program.out TEMP/program.inp [runs [entry]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "apple2/follow_program.h"
#include "apple2/machine_at_entry.h"
#include "apple2/verify_program.h"
#include "convert/convert_output.h"

namespace {

std::vector<std::uint8_t> load(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* end_name(apple2::FollowEnd end)
{
    switch (end) {
    case apple2::FollowEnd::IoOrRom: return "I/O or ROM";
    case apple2::FollowEnd::SlotIo: return "slot I/O";
    case apple2::FollowEnd::LanguageCard: return "the language card's RAM";
    case apple2::FollowEnd::KeyWait: return "a wait for a key";
    case apple2::FollowEnd::Quit: return "QUIT";
    case apple2::FollowEnd::MliRead: return "a ProDOS READ";
    case apple2::FollowEnd::ReturnToBasic: return "RTS to BASIC";
    case apple2::FollowEnd::BrkAfterWork: return "BRK after the program's work";
    case apple2::FollowEnd::SystemCode: return "system code";
    case apple2::FollowEnd::Vector: return "a vector";
    case apple2::FollowEnd::SelfJump: return "a jump to itself";
    case apple2::FollowEnd::Limit: return "the limit";
    case apple2::FollowEnd::EntryBrk: return "BRK at the entry";
    case apple2::FollowEnd::NotLoaded: return "a warning: code where nothing was loaded";
    case apple2::FollowEnd::Brk: return "a warning: BRK";
    case apple2::FollowEnd::Undefined: return "a warning: an undefined opcode";
    case apple2::FollowEnd::CpuVectors: return "a warning: code among the 6502's vectors";
    case apple2::FollowEnd::MliCount: return "a warning: an MLI parameter count";
    case apple2::FollowEnd::BasicEnd: return "a warning: RTS to BASIC that reads on";
    case apple2::FollowEnd::ZeroPagePointer: return "a warning: a zero-page pointer nobody set";
    }
    return "?";
}

// The follow, timed alone: each time on a fresh copy of the machine that
// the check left at the entry, the copy made outside the time.
void time_follow(apple2::VerifyRequest request, int runs)
{
    request.keep_machine = true;
    const apple2::VerifyReport report = apple2::verify_program(request);
    if (!report.machine) {
        std::printf("follow: nothing to follow\n");
        return;
    }
    apple2::FollowReport follow;
    double seconds = 0;
    for (int i = 0; i < runs; ++i) {
        apple2::MachineAtEntry machine;
        machine.cpu = report.machine->cpu;
        machine.return_address_at = report.machine->return_address_at;
        machine.memory = std::make_unique<apple2::MemoryMap>(*report.machine->memory);
        const auto start = std::chrono::steady_clock::now();
        follow = apple2::follow_program(machine);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("follow: %llu instructions, ended by %s at %04X, %.3f ms per follow\n",
                static_cast<unsigned long long>(follow.instructions), end_name(follow.end), follow.pc,
                seconds * 1e3 / runs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: verify_speed PROGRAM.OUT PROGRAM.INP [RUNS]\n");
        return 1;
    }
    const std::vector<std::uint8_t> output = load(argv[1]);
    const std::vector<std::uint8_t> input = load(argv[2]);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 20;
    if (output.size() < 7 || input.size() < 2 || runs < 1) {
        std::fprintf(stderr, "verify_speed: files too short\n");
        return 1;
    }
    tailpack::ImageBuffer program(output.begin() + 2, output.end());
    if (!tailpack::patch_sys_call(program)) {
        std::fprintf(stderr, "verify_speed: %s has no SYS call to patch\n", argv[1]);
        return 1;
    }
    apple2::VerifyRequest request;
    request.program = program.data();
    request.program_length = program.size();
    request.image = input.data() + 2;
    request.image_length = input.size() - 2;
    request.load_address = static_cast<std::uint16_t>(input[0] | input[1] << 8);
    request.start_address = request.load_address;
    if (argc > 4) {
        request.start_address = static_cast<std::uint16_t>(std::strtoul(argv[4], nullptr, 16));
    }

    apple2::VerifyReport report;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        report = apple2::verify_program(request);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (report.outcome != apple2::VerifyOutcome::Verified) {
        std::fprintf(stderr, "verify_speed: the check did not pass: %s\n", report.reason.c_str());
        return 1;
    }
    // Each check that passes runs the unpacker twice: on the 6502 with free
    // RAM at 00, on the 65C02 with the pattern.
    const double instructions = static_cast<double>(report.runs) * static_cast<double>(report.instructions) * runs;
    std::printf("check: %zu-byte program, %llu instructions per run, %u %s per check, %.3f ms per check, %.0f "
                "million instructions/s\n",
                program.size(), static_cast<unsigned long long>(report.instructions), report.runs,
                report.runs == 1 ? "run" : "runs", seconds * 1e3 / runs, instructions / seconds / 1e6);
    time_follow(request, runs);
    return 0;
}
