// The run loop of the check.
//
// The program is entered when the PC arrives at the start address, after at
// least one instruction of the unpacker has run, with the image in place: a
// running count of the image bytes that still differ makes each arrival cost
// one compare. A run stops short when it leaves RAM (an instruction taken
// from C000 up), meets BRK, an undocumented opcode or an instruction that
// jumps to itself, or uses up the step limit.
#include "apple2/run_to_entry.h"

#include "apple2/apple2_facts.h"
#include "common/compiler.h"

namespace apple2 {

using mos6502::kBrkOpcode;
static_assert(kUnmappedValue == kBrkOpcode, "the run loop finds a PC from C000 up as it finds BRK");

// Runs the CPU until it reaches the entry with the image in place, or stops;
// with stop_on_pass also at an arrival at the entry before the image is in
// place (PassedEntry), to be resumed with it false. The first instruction
// runs in any case, so a resumed run goes on from the entry. This is the hot
// loop: the real unpackers run one and a half million instructions per run
// for a 46 KB image (bench/verify and bench/cpu_speed measure its speed; the
// figures are in CONTRIBUTING.md). flatten has the compiler inline the whole of step here, and the registers
// work on a local copy, so that they can stay in machine registers from one
// instruction to the next (a store into RAM could otherwise alias the
// caller's Cpu).
namespace {

template <mos6502::Model M>
TAILPACK_ALWAYS_INLINE inline StopPoint run_loop(mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry,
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
        if (mos6502::step<M>(cpu, memory) != mos6502::StepStatus::Executed) {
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

}  // namespace

// Each model's loop is a function of its own that flatten applies to (the
// compiler does not flatten an instantiation of a template function).
template <>
TAILPACK_FLATTEN StopPoint run_to_entry<mos6502::Model::Nmos6502>(mos6502::Cpu& state, MemoryMap& memory,
                                                                  std::uint16_t entry, std::uint64_t step_limit,
                                                                  bool stop_on_pass)
{
    return run_loop<mos6502::Model::Nmos6502>(state, memory, entry, step_limit, stop_on_pass);
}

template <>
TAILPACK_FLATTEN StopPoint run_to_entry<mos6502::Model::Cmos65C02>(mos6502::Cpu& state, MemoryMap& memory,
                                                                   std::uint16_t entry, std::uint64_t step_limit,
                                                                   bool stop_on_pass)
{
    return run_loop<mos6502::Model::Cmos65C02>(state, memory, entry, step_limit, stop_on_pass);
}

}  // namespace apple2
