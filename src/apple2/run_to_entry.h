// The hot loop of the check: the unpacker's instructions, one after another,
// until control reaches the program's entry or the run stops short.
#ifndef TAILPACK_APPLE2_RUN_TO_ENTRY_H
#define TAILPACK_APPLE2_RUN_TO_ENTRY_H

#include <cstdint>

#include "apple2/memory_map.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

enum class Stop { AtEntry, PassedEntry, OutOfRam, Brk, Undocumented, EndlessLoop, StepLimit };

struct StopPoint {
    Stop stop = Stop::AtEntry;
    std::uint16_t pc = 0;
    std::uint8_t opcode = 0;
};

// Runs the CPU until it reaches the entry with the image in place, or stops;
// with stop_on_pass also at an arrival at the entry before the image is in
// place (PassedEntry), to be resumed with it false. The first instruction
// runs in any case, so a resumed run goes on from the entry. The processor
// is a parameter of the loop, so that each model's run has its own loop with
// the model's instructions inlined.
template <mos6502::Model M>
StopPoint run_to_entry(mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry, std::uint64_t step_limit,
                       bool stop_on_pass);
template <>
StopPoint run_to_entry<mos6502::Model::Nmos6502>(mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry,
                                                 std::uint64_t step_limit, bool stop_on_pass);
template <>
StopPoint run_to_entry<mos6502::Model::Cmos65C02>(mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry,
                                                  std::uint64_t step_limit, bool stop_on_pass);

// The same on the model chosen at run time.
inline StopPoint run_to_entry(mos6502::Model model, mos6502::Cpu& state, MemoryMap& memory, std::uint16_t entry,
                              std::uint64_t step_limit, bool stop_on_pass)
{
    return model == mos6502::Model::Cmos65C02
               ? run_to_entry<mos6502::Model::Cmos65C02>(state, memory, entry, step_limit, stop_on_pass)
               : run_to_entry<mos6502::Model::Nmos6502>(state, memory, entry, step_limit, stop_on_pass);
}

}  // namespace apple2

#endif
