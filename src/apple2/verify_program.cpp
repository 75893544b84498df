// Running the cruncher's unpacker as Applesoft's CALL would run it.
//
// Applesoft keeps its program from 0801, with a 0 at 0800 before it; the
// converted program's first line is CALL followed by the unpacker's address in
// decimal. The line is read here as Applesoft reads it: CALL is the token 8C
// at data offset 4 (after the two-byte link and the two-byte line number),
// spaces are skipped anywhere, and a value from -65535 to -1 means 65536 plus
// that value (CALL -151 enters the monitor at FF69). A minus sign typed in a
// program is stored as the token C9; a plain "-" is taken too. A line with no
// digits after CALL, a value out of that range, or an address outside
// 0801-BFFF, where the program is, fails the check without a run: Applesoft
// would stop with an error, or jump where nothing of the program stands. So
// do digits followed by more than the end of the statement, which Applesoft
// would evaluate with them (see call_statement.h).
//
// The unpacker is then run from that address, as if CALL had jumped there from
// Applesoft's statement loop: a return address into the ROM on the stack, S
// at F0, A, X and Y zero, and P 24 (I set as a reset leaves it, D clear as
// Applesoft needs). No interrupts are modelled, so I makes no difference. The
// rest of RAM holds whatever the machine had; to catch an unpacker that
// depends on it, the run is made twice, with that RAM filled with 00 and with
// a pattern (free_ram_fill.h), and both must agree. The second run is left
// out when the first could not have come out otherwise: it never read a byte
// that neither the program nor the unpacker had set, and at each arrival at
// the entry every byte of the image had been set, so the other fill would
// have run the same instructions to the same verdict.
//
// The program is entered when the PC arrives at the start address, after at
// least one instruction of the unpacker has run, with the image in place: a
// running count of the image bytes that still differ makes each arrival cost
// one compare. An earlier arrival does not end the run. The real unpackers'
// start-up code passes through the next few addresses after the CALL before
// it moves itself away, so an image loaded and entered at 080E-0816 is passed
// through long before it is there; and an unpacker may begin at the very
// address it is to enter (CALL 2061 and a program entered at 080D, as "-s"
// gives for an image at 0800 that begins JMP $080D): it moves itself away,
// unpacks over its old place and jumps back. A run stops short when it leaves
// RAM (an instruction taken from C000 up), meets BRK, an undocumented opcode
// or an instruction that jumps to itself, or uses up the step limit; if it
// had passed the start address before, it is judged as if it had stopped at
// that first arrival, with the cycles, the accesses to C000-FFFF and the
// writes it had made by then. It passes when it reached the start address
// without touching C000-FFFF, the image stands at its load address, and it
// wrote no RAM past the image outside the unpacker's work RAM (the table in
// memory_map.h): such a program was made from a larger image than this one.
// Writes outside both below the image are warned about, as are writes to the
// page-3 vectors and the ProDOS global page. Bytes of the image from C000 up
// can never be in place: 48 KB of RAM is all an Apple II program has below
// the I/O page.
#include "apple2/verify_program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apple2/apple2_facts.h"
#include "apple2/call_statement.h"
#include "apple2/free_ram_fill.h"
#include "apple2/memory_map.h"
#include "apple2/text.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

namespace {

constexpr std::uint8_t kMinusToken = 0xC9;

// BASIC.SYSTEM sets HIMEM to 9600, below its buffers; a program must end
// under it to load.
constexpr std::uint16_t kBasicSystemHimem = 0x9600;
constexpr std::size_t kLargestBasicSystemProgram = kBasicSystemHimem - kApplesoftProgramStart;

// Where an RTS from the unpacker goes: back into the Applesoft ROM, which is
// not modelled, so the run stops there as having run into ROM.
constexpr std::uint16_t kReturnAddress = 0xD000;
constexpr std::uint8_t kStackAtEntry = 0xF0;  // after the two return-address bytes
constexpr std::uint8_t kStatusAtEntry = mos6502::FlagUnused | mos6502::FlagInterrupt;

using mos6502::kBrkOpcode;
static_assert(kUnmappedValue == kBrkOpcode, "the run loop finds a PC from C000 up as it finds BRK");
constexpr FreeRamFill kFirstFill = FreeRamFill::Zero;
constexpr FreeRamFill kSecondFill = FreeRamFill::Pattern;

std::string hex4(unsigned value)
{
    return hex(value & 0xFFFFu, 4);
}

std::string hex2(unsigned value)
{
    return hex(value & 0xFFu, 2);
}

struct CallAddress {
    enum class Kind { Found, NoDigits, OutOfRange };
    Kind kind = Kind::NoDigits;
    std::uint16_t address = 0;
    std::string written;    // the sign and digits as they stand, spaces left out
    std::size_t after = 0;  // data offset of the first byte after them, spaces skipped
};

CallAddress read_call_address(const std::uint8_t* program, std::size_t length, std::size_t from)
{
    CallAddress call;
    std::size_t at = from;
    while (at < length && program[at] == ' ') {
        ++at;
    }
    const bool negative = at < length && (program[at] == '-' || program[at] == kMinusToken);
    if (negative) {
        call.written += '-';
        ++at;
    }
    std::uint32_t value = 0;  // held at kAddressSpaceEnd once past the largest address
    bool any_digit = false;
    for (; at < length; ++at) {
        const std::uint8_t byte = program[at];
        if (byte == ' ') {
            continue;
        }
        if (byte < '0' || byte > '9') {
            break;
        }
        any_digit = true;
        call.written += static_cast<char>(byte);
        if (value < kAddressSpaceEnd) {
            value = value * 10 + static_cast<std::uint32_t>(byte - '0');
        }
        if (value > kAddressSpaceEnd) {
            value = kAddressSpaceEnd;
        }
    }
    call.after = at;
    if (!any_digit) {
        call.kind = CallAddress::Kind::NoDigits;
    } else if (value >= kAddressSpaceEnd) {
        call.kind = CallAddress::Kind::OutOfRange;
    } else {
        call.kind = CallAddress::Kind::Found;
        call.address = static_cast<std::uint16_t>(negative ? kAddressSpaceEnd - value : value);
    }
    return call;
}

struct RunResult {
    bool reached_entry = false;
    std::string failure;  // empty when the run passed
    std::uint64_t cycles = 0;
    std::uint64_t instructions = 0;
    WatchedWrite vector_write;
    WatchedWrite global_page_write;
    StrayWrites stray_below;  // below the image, outside the unpacker's work RAM
    // The run came out as it would with any other fill of the RAM nobody set.
    bool decided_alone = false;
};

const char* region_name(std::uint16_t address)
{
    return address < kRomStart ? "I/O" : "ROM";
}

enum class Stop { AtEntry, PassedEntry, OutOfRam, Brk, Undocumented, EndlessLoop, StepLimit };

struct StopPoint {
    Stop stop = Stop::AtEntry;
    std::uint16_t pc = 0;
    std::uint8_t opcode = 0;
};

// Runs the CPU until it reaches the entry with the image in place, or stops;
// with stop_on_pass also at an arrival at the entry before the image is in
// place (PassedEntry), to be resumed with it false. The first instruction
// runs in any case, so a resumed run goes on from the entry. This is the hot
// loop: a 46 KB image takes one and a half million instructions per run,
// some 5 ms at the rate bench/cpu_speed measures for the core inlined so
// (about 350 million a second), a little less with the map's checks.
// flatten has the compiler inline the whole of step here, and the registers
// work on a local copy, so that they can stay in machine registers from one
// instruction to the next (a store into RAM could otherwise alias the
// caller's Cpu).
[[gnu::flatten]] StopPoint run_to_entry(mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry,
                                        std::uint64_t step_limit, bool stop_on_pass)
{
    mos6502::Cpu cpu = state;
    StopPoint at;
    // The arrival at the entry is looked at after each instruction, which
    // keeps the first one out of it without a count to compare with.
    for (;;) {
        const std::uint16_t pc = cpu.pc;
        at.pc = pc;
        // From C000 up the map gives 00, BRK's opcode, so one test finds both.
        if (memory.peek(pc) == kBrkOpcode) {
            at.stop = pc >= kIoStart ? Stop::OutOfRam : cpu.instructions >= step_limit ? Stop::StepLimit : Stop::Brk;
            break;
        }
        if (cpu.instructions >= step_limit) {
            at.stop = Stop::StepLimit;
            break;
        }
        memory.set_instruction_pc(pc);
        if (mos6502::step(cpu, memory) != mos6502::StepStatus::Executed) {
            at.opcode = memory.peek(pc);
            at.stop = Stop::Undocumented;
            break;
        }
        if (cpu.pc == pc) {
            at.stop = Stop::EndlessLoop;
            break;
        }
        if (cpu.pc == entry) {
            if (memory.image_in_place()) {
                at.pc = entry;
                at.stop = Stop::AtEntry;
                break;
            }
            memory.note_pass();
            if (stop_on_pass) {
                at.pc = entry;
                at.stop = Stop::PassedEntry;
                break;
            }
        }
    }
    state = cpu;
    return at;
}

// Why a run stopped short of the entry; empty when it reached it.
std::string stop_reason(const StopPoint& at, std::uint16_t entry, std::uint64_t step_limit)
{
    const std::string before = " before reaching " + hex4(entry);
    switch (at.stop) {
    case Stop::AtEntry:
    case Stop::PassedEntry: break;
    case Stop::OutOfRam:
        return std::string("the unpacker ran into ") + region_name(at.pc) + " at " + hex4(at.pc) + before;
    case Stop::Brk: return "the unpacker hit BRK at " + hex4(at.pc) + before;
    case Stop::Undocumented:
        return "the unpacker hit undocumented opcode " + hex2(at.opcode) + " at " + hex4(at.pc) + before;
    case Stop::EndlessLoop: return "the unpacker loops forever at " + hex4(at.pc) + " without reaching " + hex4(entry);
    case Stop::StepLimit:
        return "the unpacker did not reach " + hex4(entry) + " within " + std::to_string(step_limit) +
               " instructions (PC at " + hex4(at.pc) + ")";
    }
    return std::string();
}

std::string hazard_reason(const MemoryMap& memory)
{
    const Hazard& hazard = memory.first_hazard();
    const std::uint64_t count = memory.hazard_count();
    return std::string("the unpacker ") + (hazard.access == Access::Write ? "wrote to " : "read from ") +
           (hazard.region == Region::Io ? "I/O" : "ROM") + " at " + hex4(hazard.address) + " (instruction at " +
           hex4(hazard.instruction_pc) + "); " + std::to_string(count) + (count == 1 ? " access" : " accesses") +
           " to C000-FFFF in all";
}

// Compares the image with RAM at its load address; returns the reason for a
// difference, or an empty string.
std::string compare_image(const VerifyRequest& request, const MemoryMap& memory)
{
    if (request.image == nullptr) {
        return std::string();
    }
    std::size_t differing = 0;
    std::uint64_t first_address = 0;
    std::uint8_t expected = 0;
    std::uint8_t found = 0;
    for (std::size_t offset = 0; offset < request.image_length; ++offset) {
        const std::uint64_t address = request.load_address + static_cast<std::uint64_t>(offset);
        // From C000 up, found is what a read there gives.
        const std::uint8_t value =
            address < kIoStart ? memory.peek(static_cast<std::uint16_t>(address)) : kUnmappedValue;
        if (address < kIoStart && value == request.image[offset]) {
            continue;
        }
        if (differing++ == 0) {
            first_address = address;
            expected = request.image[offset];
            found = value;
        }
    }
    if (differing == 0) {
        return std::string();
    }
    return std::to_string(differing) + " of " + std::to_string(request.image_length) +
           " unpacked bytes differ from the image, the first at " + hex4(static_cast<unsigned>(first_address)) +
           " (expected " + hex2(expected) + ", found " + hex2(found) + ")";
}

// "3 bytes at 4040-4042", "1 byte at 0400", "5 bytes at 0400-0401, 0600-0602";
// the first eight runs of bytes, then how many more.
std::string bytes_at(const StrayWrites& writes)
{
    constexpr std::size_t kRangesShown = 8;
    std::string text = byte_count(writes.count) + " at ";
    for (std::size_t index = 0; index < writes.ranges.size() && index < kRangesShown; ++index) {
        const auto& range = writes.ranges[index];
        text += (index == 0 ? "" : ", ") + hex4(range.first);
        if (range.second != range.first) {
            text += "-" + hex4(range.second);
        }
    }
    if (writes.ranges.size() > kRangesShown) {
        text += " and " + std::to_string(writes.ranges.size() - kRangesShown) + " more ranges";
    }
    return text;
}

// The run judged as if it had stopped at the entry now.
RunResult judge_at_entry(const VerifyRequest& request, const MemoryMap& memory, const mos6502::Cpu& cpu)
{
    RunResult result;
    result.reached_entry = true;
    result.cycles = cpu.cycles;
    result.instructions = cpu.instructions;
    result.vector_write = memory.vector_write();
    result.global_page_write = memory.global_page_write();
    result.stray_below = memory.stray_writes_below();
    result.failure = memory.hazard_count() != 0 ? hazard_reason(memory)
                     : memory.image_in_place()  ? std::string()
                                                : compare_image(request, memory);
    if (result.failure.empty()) {
        // A program built from a larger image than this one.
        const StrayWrites past = memory.stray_writes_past();
        if (past.count != 0) {
            result.failure = "the unpacker also wrote " + bytes_at(past) + " past the image";
        }
    }
    return result;
}

// The program is entered at the first arrival at the entry with the image in
// place: the unpacker's own start-up may pass through that address long
// before it has unpacked anything. When no arrival finds the image in place
// before the run stops, the run is judged at the first arrival of all, as
// it stood then.
RunResult run_once(const VerifyRequest& request, std::uint16_t call_address, FreeRamFill fill)
{
    const std::size_t image_length = request.image == nullptr ? 0 : request.image_length;
    // 48 KB: on the heap rather than the stack.
    const auto map = std::make_unique<MemoryMap>(request.image, request.load_address, image_length, request.program,
                                                 request.program_length, fill);
    MemoryMap& memory = *map;
    // As a JSR pushes it: the address of its last byte, high byte first.
    constexpr std::uint16_t pushed = kReturnAddress - 1;
    memory.load(0x0100 + kStackAtEntry + 2, static_cast<std::uint8_t>(pushed >> 8));
    memory.load(0x0100 + kStackAtEntry + 1, static_cast<std::uint8_t>(pushed & 0xFF));

    mos6502::Cpu cpu;
    cpu.pc = call_address;
    cpu.a = cpu.x = cpu.y = 0;
    cpu.s = kStackAtEntry;
    cpu.p = kStatusAtEntry;

    StopPoint at = run_to_entry(cpu, memory, request.start_address, request.step_limit, true);
    if (at.stop == Stop::PassedEntry) {
        const RunResult first_pass = judge_at_entry(request, memory, cpu);
        at = run_to_entry(cpu, memory, request.start_address, request.step_limit, false);
        if (at.stop != Stop::AtEntry) {
            return first_pass;
        }
    }
    if (at.stop != Stop::AtEntry) {
        RunResult result;
        result.failure = stop_reason(at, request.start_address, request.step_limit);
        result.cycles = cpu.cycles;
        result.instructions = cpu.instructions;
        return result;
    }
    RunResult result = judge_at_entry(request, memory, cpu);
    result.decided_alone = memory.independent_of_unset_ram();
    return result;
}

// The warnings that the runs which reached the entry give, each once.
std::vector<std::string> warnings_of(const VerifyRequest& request, const RunResult* const* runs, std::size_t count)
{
    std::vector<std::string> warnings;
    bool reached = false;
    WatchedWrite vector_write;
    WatchedWrite global_page_write;
    StrayWrites stray_below;
    for (std::size_t index = 0; index < count; ++index) {
        const RunResult& run = *runs[index];
        if (!run.reached_entry) {
            continue;
        }
        reached = true;
        if (!vector_write.happened) {
            vector_write = run.vector_write;
        }
        if (!global_page_write.happened) {
            global_page_write = run.global_page_write;
        }
        if (stray_below.count == 0) {
            stray_below = run.stray_below;
        }
    }
    if (!reached) {
        return warnings;
    }
    if (request.program_length > kLargestBasicSystemProgram) {
        warnings.push_back("the program of " + std::to_string(request.program_length) +
                           " bytes will not load under BASIC.SYSTEM, whose HIMEM is " + hex4(kBasicSystemHimem) +
                           " (at most " + std::to_string(kLargestBasicSystemProgram) + " bytes)");
    }
    if (vector_write.happened) {
        warnings.push_back("the unpacker wrote to the page-3 vectors at " + hex4(vector_write.address));
    }
    if (global_page_write.happened) {
        warnings.push_back("the unpacker wrote to the ProDOS global page at " + hex4(global_page_write.address));
    }
    if (stray_below.count != 0) {
        warnings.push_back("the unpacker also wrote " + bytes_at(stray_below) + " below the image");
    }
    return warnings;
}

VerifyReport could_not_verify(std::string reason)
{
    VerifyReport report;
    report.outcome = VerifyOutcome::CouldNotVerify;
    report.reason = std::move(reason);
    return report;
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
    if (call.kind == CallAddress::Kind::NoDigits) {
        report.reason = "the BASIC line has no address after CALL";
        return report;
    }
    if (call.kind == CallAddress::Kind::OutOfRange) {
        report.reason = "the CALL address " + call.written + " is out of range";
        return report;
    }
    if (call.address < kApplesoftProgramStart || call.address >= kIoStart) {
        report.reason = "the CALL address " + call.written + " (" + hex4(call.address) + ") is outside " +
                        hex4(kApplesoftProgramStart) + "-" + hex4(kIoStart - 1) + ", where the program is";
        return report;
    }
    if (!statement_ends_at(request.program, length, call.after)) {
        report.reason = "the CALL address " + call.written +
                        " is followed by more than the end of its statement, which Applesoft would evaluate as part "
                        "of it";
        return report;
    }
    if (length > kLargestProgram) {
        report.reason = "the program of " + std::to_string(length) + " bytes does not fit in memory below C000";
        return report;
    }

    const RunResult first = run_once(request, call.address, kFirstFill);
    report.runs = 1;
    report.cycles = first.cycles;
    report.instructions = first.instructions;
    if (!first.failure.empty()) {
        const RunResult* runs[] = {&first};
        report.warnings = warnings_of(request, runs, 1);
        report.reason = first.failure;
        return report;
    }

    if (first.decided_alone && !request.both_fills) {
        const RunResult* runs[] = {&first};
        report.warnings = warnings_of(request, runs, 1);
        report.outcome = VerifyOutcome::Verified;
        return report;
    }

    const RunResult second = run_once(request, call.address, kSecondFill);
    report.runs = 2;
    const RunResult* runs[] = {&first, &second};
    report.warnings = warnings_of(request, runs, 2);
    if (!second.failure.empty()) {
        report.reason = second.failure + " with free RAM filled with " + fill_name(kSecondFill);
        return report;
    }
    if (second.cycles != first.cycles || second.instructions != first.instructions) {
        report.reason = "the unpacker depends on uninitialised memory (" + std::to_string(first.cycles) +
                        " cycles with free RAM filled with " + fill_name(kFirstFill) + ", " +
                        std::to_string(second.cycles) + " with " + fill_name(kSecondFill) + ")";
        return report;
    }
    report.outcome = VerifyOutcome::Verified;
    return report;
}

}  // namespace apple2
