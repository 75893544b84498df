// Running the cruncher's unpacker as Applesoft's CALL would run it, and
// deciding from two runs whether it rebuilds the image.
//
// The first line must be CALL with an address where the program is
// (call_line.cpp), in a line that RUN runs; the unpacker is then run from
// there (unpacker_run.cpp). The rest of RAM holds whatever the machine had,
// the registers that CALL does not set whatever they held, and the Apple II
// may have either processor: so the unpacker is run twice, in everything a
// real machine does not fix as different as can be, and both runs must
// rebuild the image and reach the entry. The first on the NMOS 6502 with
// free RAM 00; the second on the 65C02 with free RAM and C, V and I from a
// pattern seeded by the program's bytes (free_ram_fill.h). When the first
// passes and the second does not, a third run, on the NMOS 6502 with the
// second's memory and registers, tells which of the two differences
// mattered, and the pair that differs in that alone is run in lockstep to
// say where they part (lockstep.h).
#include "apple2/verify_program.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apple2/apple2_facts.h"
#include "apple2/call_line.h"
#include "apple2/free_ram_fill.h"
#include "apple2/lockstep.h"
#include "apple2/machine_at_entry.h"
#include "apple2/machine_bytes.h"
#include "apple2/run_warnings.h"
#include "apple2/text.h"
#include "apple2/unpacker_run.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

using mos6502::Model;

// The first run's start: free RAM 00, C and V clear, I set, as a reset
// leaves it.
constexpr RunStart kFirstRun = {Model::Nmos6502, FreeRamFill::Zero, 0, mos6502::FlagInterrupt};

// The second run's: the 65C02, and free RAM and C, V and I from the seed.
RunStart second_run(std::uint64_t seed)
{
    RunStart start;
    start.model = Model::Cmos65C02;
    start.fill = FreeRamFill::Pattern;
    start.seed = seed;
    // Not the pattern's first number, which its first bytes come from.
    start.flags = static_cast<std::uint8_t>(PatternSource(~seed).number(0));
    return start;
}

// The reason when the first run passed and the second did not.
std::string parting_reason(const VerifyRequest& request, const CallAddress& call, std::uint16_t txtptr,
                           const RunStart& second, const RunResult& second_result)
{
    RunStart third = second;
    third.model = Model::Nmos6502;
    const bool cpu_mattered = run_once(request, call.address, txtptr, third, false).failure.empty();
    const RunStart& one = cpu_mattered ? third : kFirstRun;
    const RunStart& other = cpu_mattered ? second : third;
    MachineAtCall one_machine = machine_at_call(request, call.address, txtptr, one);
    MachineAtCall other_machine = machine_at_call(request, call.address, txtptr, other);
    const std::string where = where_runs_part(
        one_machine, one.model, other_machine, other.model, request.start_address, request.step_limit,
        cpu_mattered ? RunNames{texts::kRun6502, texts::kRun65C02} : RunNames{texts::kRunOne, texts::kRunOther});
    if (where.empty()) {
        return texts::fill(texts::kInSecondRun, {second_result.failure});
    }
    return texts::fill(cpu_mattered ? texts::kRunsDifferentlyOn65C02 : texts::kDependsOnMemory, {where});
}

}  // namespace

VerifyReport verify_program(const VerifyRequest& request)
{
    VerifyReport report;
    report.outcome = VerifyOutcome::Failed;
    const std::size_t length = request.program == nullptr ? 0 : request.program_length;
    if (length <= kFirstTokenOffset || request.program[kFirstTokenOffset] != kApplesoftCallToken) {
        report.reason = "the first BASIC line does not begin with CALL";
        return report;
    }
    // A program that RUN ends at once, or a line whose CALL cannot run the
    // unpacker: Applesoft would stop with an error, or jump where the
    // program is not.
    report.reason = first_link_failure(request.program, length);
    if (!report.reason.empty()) {
        return report;
    }
    const CallAddress call = read_call_address(request.program, length, kFirstTokenOffset + 1);
    report.reason = call_address_failure(request.program, length, call);
    if (!report.reason.empty()) {
        return report;
    }
    if (length > kLargestProgram) {
        report.reason = "the program of " + std::to_string(length) + " bytes does not fit in memory below C000";
        return report;
    }
    const std::uint16_t txtptr = txtptr_at_call(call.after);

    RunResult first = run_once(request, call.address, txtptr, kFirstRun, request.keep_machine);
    report.runs = 1;
    report.cycles = first.cycles;
    report.instructions = first.instructions;
    if (!first.failure.empty()) {
        const RunResult* runs[] = {&first};
        report.warnings = warnings_of(request, runs, 1);
        report.reason = first.failure;
        report.clash_lines = first.clash_lines;
        return report;
    }

    const RunStart second_start = second_run(pattern_seed(request.program, length));
    const RunResult second = run_once(request, call.address, txtptr, second_start, false);
    report.runs = 2;
    const RunResult* runs[] = {&first, &second};
    report.warnings = warnings_of(request, runs, 2);
    if (!second.failure.empty()) {
        report.runs = 3;
        report.reason = parting_reason(request, call, txtptr, second_start, second);
        report.clash_lines = second.clash_lines;
        return report;
    }
    report.outcome = VerifyOutcome::Verified;
    if (first.machine.memory) {
        report.machine = std::make_shared<MachineAtEntry>(std::move(first.machine));
    }
    return report;
}

}  // namespace apple2
