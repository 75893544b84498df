// One run of the unpacker, as if Applesoft's CALL had jumped to it from
// its statement loop: a return address into the ROM on the stack, S at F0,
// A, X and Y zero, and P 24 (I set as a reset leaves it, D clear as
// Applesoft needs). No interrupts are modelled, so I makes no difference.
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

#include "apple2/run_reasons.h"
#include "apple2/run_to_entry.h"
#include "apple2/unpacker_clash.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

namespace {

// An RTS from the unpacker goes back into the Applesoft ROM, to its first
// byte here: the ROM is not modelled, so the run stops there as having run
// into ROM.
constexpr std::uint8_t kStackAtEntry = 0xF0;  // after the two return-address bytes
constexpr std::uint8_t kStatusAtEntry = mos6502::FlagUnused | mos6502::FlagInterrupt;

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
    result.clash_lines = unpacker_clash_lines(memory);
    result.failure = memory.hazard_count() != 0 ? hazard_reason(memory)
                     : memory.image_in_place()
                         ? std::string()
                         : compare_image(request.image, request.image_length, request.load_address, memory);
    if (result.failure.empty()) {
        // A program built from a larger image than this one.
        const StrayWrites past = stray_writes_past(memory, request.program_length);
        if (past.count != 0) {
            result.failure = "the unpacker also wrote " + bytes_at(past) + " past the image";
        }
    }
    return result;
}

}  // namespace

// The program is entered at the first arrival at the entry with the image in
// place: the unpacker's own start-up may pass through that address long
// before it has unpacked anything. When no arrival finds the image in place
// before the run stops, the run is judged at the first arrival of all, as
// it stood then.
RunResult run_once(const VerifyRequest& request, std::uint16_t call_address, FreeRamFill fill, bool keep_machine)
{
    const std::size_t image_length = request.image == nullptr ? 0 : request.image_length;
    // 128 KB: on the heap rather than the stack.
    auto map = std::make_unique<MemoryMap>(request.image, request.load_address, image_length, request.program,
                                           request.program_length, fill);
    MemoryMap& memory = *map;
    // As a JSR pushes it: the address of its last byte, high byte first.
    constexpr std::uint16_t pushed = kRomStart - 1;
    memory.load(mos6502::kStackPage + kStackAtEntry + 2, static_cast<std::uint8_t>(pushed >> 8));
    memory.load(mos6502::kStackPage + kStackAtEntry + 1, static_cast<std::uint8_t>(pushed & 0xFF));

    mos6502::Cpu cpu;
    cpu.pc = call_address;
    cpu.a = cpu.x = cpu.y = 0;
    cpu.s = kStackAtEntry;
    cpu.p = kStatusAtEntry;

    StopPoint at = run_to_entry(cpu, memory, request.start_address, request.step_limit, true);
    if (at.stop == Stop::PassedEntry) {
        RunResult first_pass = judge_at_entry(request, memory, cpu);
        at = run_to_entry(cpu, memory, request.start_address, request.step_limit, false);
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
    result.decided_alone = memory.independent_of_unset_ram();
    if (keep_machine && result.failure.empty()) {
        result.machine.cpu = cpu;
        result.machine.memory = std::move(map);
        result.machine.return_address_at = mos6502::kStackPage + kStackAtEntry + 1;
    }
    return result;
}

}  // namespace apple2
