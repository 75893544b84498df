// One run of the unpacker, as if Applesoft's CALL had jumped to it from
// its statement loop: the zero page as the CALL leaves it (machine_bytes.h),
// a return address into the ROM on the stack, S at F0, and the registers as
// CALL leaves them: A and Y the address's high and low byte (CALL reads it
// into LINNUM that way and jumps through it), X 9D (the floating-point
// accumulator that the expression was evaluated in), N and Z as Y sets
// them, D clear as Applesoft needs. C, V and I are the run's (RunStart); no
// interrupts are modelled, so I makes no difference to the run.
//
// An arrival at the entry before the image is in place does not end the
// run. The real unpackers' start-up code passes through the next few
// addresses after the CALL before it moves itself away, so an image loaded
// and entered at 080E-0816 is passed through long before it is there; and an
// unpacker may begin at the very address it is to enter (CALL 2061 and a
// program entered at 080D, as "-s" gives for an image at 0800 that begins
// JMP $080D): it moves itself away, unpacks over its old place and jumps
// back. If a run that had passed the start address stops short, it is
// judged as if it had stopped at that first arrival, with the cycles, the
// accesses to C000-FFFF and the writes it had made by then. It passes when
// it reached the start address without touching C000-FFFF, the image stands
// at its load address, and it wrote no RAM past the image outside the
// unpacker's work RAM (work_ram.h): such a program was made from a larger
// image than this one. Bytes of the image from C000 up can never be in
// place: 48 KB of RAM is all an Apple II program has below the I/O page.
#include "apple2/unpacker_run.h"

#include <memory>
#include <utility>

#include "apple2/machine_bytes.h"
#include "apple2/run_reasons.h"
#include "apple2/run_to_entry.h"
#include "apple2/unpacker_clash.h"
#include "mos6502/cpu6502.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

// An RTS from the unpacker goes back into the Applesoft ROM, to its first
// byte here: the ROM is not modelled, so the run stops there as having run
// into ROM.
constexpr std::uint8_t kStackAtEntry = 0xF0;  // after the two return-address bytes
constexpr std::uint8_t kXAtCall = 0x9D;       // FAC, the floating-point accumulator
constexpr std::uint8_t kStartFlags = mos6502::FlagCarry | mos6502::FlagOverflow | mos6502::FlagInterrupt;

// The run judged as if it had stopped at the entry now.
RunResult judge_at_entry(const VerifyRequest& request, const MemoryMap& memory, const mos6502::Cpu& cpu)
{
    RunResult result;
    result.reached_entry = true;
    result.cycles = cpu.cycles;
    result.instructions = cpu.instructions;
    result.vector_write = memory.vector_write();
    result.global_page_write = memory.global_page_write();
    result.stray_below = stray_writes_below(memory, request.program_length);
    result.hook_writes = hook_writes(memory);
    result.clash_lines = unpacker_clash_lines(memory);
    result.failure = memory.hazard_count() != 0 ? hazard_reason(memory)
                     : memory.image_in_place()
                         ? std::string()
                         : compare_image(request.image, request.image_length, request.load_address, memory);
    if (result.failure.empty()) {
        // A program built from a larger image than this one.
        const StrayWrites past = stray_writes_past(memory, request.program_length);
        if (past.count != 0) {
            result.failure = stray_writes(texts::kWrotePastImage, past);
        }
    }
    return result;
}

}  // namespace

MachineAtCall machine_at_call(const VerifyRequest& request, std::uint16_t call_address, std::uint16_t txtptr,
                              const RunStart& start)
{
    const std::size_t image_length = request.image == nullptr ? 0 : request.image_length;
    MachineAtCall machine;
    // 128 KB: on the heap rather than the stack.
    machine.memory = std::make_unique<MemoryMap>(request.image, request.load_address, image_length, request.program,
                                                 request.program_length, start.fill, start.seed);
    MemoryMap& memory = *machine.memory;
    put_machine_bytes(memory, txtptr);
    // As a JSR pushes it: the address of its last byte, high byte first.
    constexpr std::uint16_t pushed = kRomStart - 1;
    memory.load(mos6502::kStackPage + kStackAtEntry + 2, static_cast<std::uint8_t>(pushed >> 8));
    memory.load(mos6502::kStackPage + kStackAtEntry + 1, static_cast<std::uint8_t>(pushed & 0xFF));

    mos6502::Cpu& cpu = machine.cpu;
    cpu.pc = call_address;
    cpu.a = static_cast<std::uint8_t>(call_address >> 8);
    cpu.x = kXAtCall;
    cpu.y = static_cast<std::uint8_t>(call_address & 0xFF);
    cpu.s = kStackAtEntry;
    cpu.p = static_cast<std::uint8_t>(mos6502::FlagUnused | (start.flags & kStartFlags) |
                                      (cpu.y == 0 ? mos6502::FlagZero : 0) | (cpu.y & mos6502::FlagNegative));
    return machine;
}

// The program is entered at the first arrival at the entry with the image in
// place: the unpacker's own start-up may pass through that address long
// before it has unpacked anything. When no arrival finds the image in place
// before the run stops, the run is judged at the first arrival of all, as
// it stood then.
RunResult run_once(const VerifyRequest& request, std::uint16_t call_address, std::uint16_t txtptr,
                   const RunStart& start, bool keep_machine)
{
    MachineAtCall machine = machine_at_call(request, call_address, txtptr, start);
    MemoryMap& memory = *machine.memory;
    mos6502::Cpu& cpu = machine.cpu;

    StopPoint at = run_to_entry(start.model, cpu, memory, request.start_address, request.step_limit, true);
    if (at.stop == Stop::PassedEntry) {
        RunResult first_pass = judge_at_entry(request, memory, cpu);
        at = run_to_entry(start.model, cpu, memory, request.start_address, request.step_limit, false);
        if (at.stop != Stop::AtEntry) {
            return first_pass;
        }
    }
    if (at.stop != Stop::AtEntry) {
        RunResult result;
        result.failure = stop_reason(at, request.start_address, request.step_limit);
        result.clash_lines = unpacker_clash_lines(memory);
        result.cycles = cpu.cycles;
        result.instructions = cpu.instructions;
        return result;
    }
    RunResult result = judge_at_entry(request, memory, cpu);
    if (keep_machine && result.failure.empty()) {
        result.machine.cpu = cpu;
        result.machine.memory = std::move(machine.memory);
        result.machine.return_address_at = mos6502::kStackPage + kStackAtEntry + 1;
    }
    return result;
}

}  // namespace apple2
