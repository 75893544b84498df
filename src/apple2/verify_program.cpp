// Running the cruncher's unpacker as Applesoft's CALL would run it, and
// deciding from one run or two whether it rebuilds the image.
//
// The first line must be CALL with an address where the program is
// (call_line.cpp); the unpacker is then run from there (unpacker_run.cpp).
// The rest of RAM holds whatever the machine had; to catch an unpacker that
// depends on it, the run is made twice, with that RAM filled with 00 and with
// a pattern (free_ram_fill.h), and both must agree. The second run is left
// out when the first could not have come out otherwise: it never read a byte
// that neither the program nor the unpacker had set, and at each arrival at
// the entry every byte of the image had been set, so the other fill would
// have run the same instructions to the same verdict.
#include "apple2/verify_program.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apple2/apple2_facts.h"
#include "apple2/call_line.h"
#include "apple2/free_ram_fill.h"
#include "apple2/machine_at_entry.h"
#include "apple2/machine_bytes.h"
#include "apple2/run_warnings.h"
#include "apple2/text.h"
#include "apple2/unpacker_run.h"

namespace apple2 {

namespace {

constexpr FreeRamFill kFirstFill = FreeRamFill::Zero;
constexpr FreeRamFill kSecondFill = FreeRamFill::Pattern;

VerifyReport could_not_verify(std::string reason)
{
    VerifyReport report;
    report.outcome = VerifyOutcome::CouldNotVerify;
    report.reason = std::move(reason);
    return report;
}

// The first run's machine at the entry, where the program goes on from,
// with the machine's bytes where the unpacker left them alone.
void keep_machine(VerifyReport& report, RunResult& first, const CallAddress& call)
{
    if (first.machine.memory) {
        put_machine_bytes(*first.machine.memory, txtptr_at_call(call.after));
        report.machine = std::make_shared<MachineAtEntry>(std::move(first.machine));
    }
}

}  // namespace

VerifyReport verify_program(const VerifyRequest& request)
{
    const std::size_t length = request.program == nullptr ? 0 : request.program_length;
    if (length <= kFirstTokenOffset || request.program[kFirstTokenOffset] != kApplesoftCallToken) {
        return could_not_verify("the first BASIC line does not begin with CALL");
    }
    VerifyReport report;
    report.outcome = VerifyOutcome::Failed;
    // A line whose CALL cannot run the unpacker: Applesoft would stop with
    // an error, or jump where the program is not.
    const CallAddress call = read_call_address(request.program, length, kFirstTokenOffset + 1);
    report.reason = call_address_failure(request.program, length, call);
    if (!report.reason.empty()) {
        return report;
    }
    if (length > kLargestProgram) {
        report.reason = "the program of " + std::to_string(length) + " bytes does not fit in memory below C000";
        return report;
    }

    RunResult first = run_once(request, call.address, kFirstFill, request.keep_machine);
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

    if (first.decided_alone && !request.both_fills) {
        const RunResult* runs[] = {&first};
        report.warnings = warnings_of(request, runs, 1);
        report.outcome = VerifyOutcome::Verified;
        keep_machine(report, first, call);
        return report;
    }

    const RunResult second = run_once(request, call.address, kSecondFill, false);
    report.runs = 2;
    const RunResult* runs[] = {&first, &second};
    report.warnings = warnings_of(request, runs, 2);
    if (!second.failure.empty()) {
        report.reason = second.failure + " with free RAM filled with " + fill_name(kSecondFill);
        report.clash_lines = second.clash_lines;
        return report;
    }
    if (second.cycles != first.cycles || second.instructions != first.instructions) {
        report.reason = "the unpacker depends on uninitialised memory (" + std::to_string(first.cycles) +
                        " cycles with free RAM filled with " + fill_name(kFirstFill) + ", " +
                        std::to_string(second.cycles) + " with " + fill_name(kSecondFill) + ")";
        report.clash_lines = first.clash_lines;
        return report;
    }
    report.outcome = VerifyOutcome::Verified;
    keep_machine(report, first, call);
    return report;
}

}  // namespace apple2
