// One run of the unpacker, from Applesoft's CALL to the program's entry,
// and its verdict.
#ifndef TAILPACK_APPLE2_UNPACKER_RUN_H
#define TAILPACK_APPLE2_UNPACKER_RUN_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apple2/free_ram_fill.h"
#include "apple2/machine_at_entry.h"
#include "apple2/memory_map.h"
#include "apple2/verify_program.h"
#include "apple2/work_ram.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

// How a run starts: the processor, what the RAM that nobody set holds, and
// the status register. The other registers are as Applesoft's CALL leaves
// them (unpacker_run.cpp).
struct RunStart {
    mos6502::Model model = mos6502::Model::Nmos6502;
    FreeRamFill fill = FreeRamFill::Zero;
    std::uint64_t seed = 0;                       // of the pattern, with FreeRamFill::Pattern
    std::uint8_t flags = mos6502::FlagInterrupt;  // C, V and I; N and Z come from Y, D is clear
};

// The machine at the CALL: the memory map loaded and the registers set.
struct MachineAtCall {
    std::unique_ptr<MemoryMap> memory;
    mos6502::Cpu cpu;
};

MachineAtCall machine_at_call(const VerifyRequest& request, std::uint16_t call_address, std::uint16_t txtptr,
                              const RunStart& start);

struct RunResult {
    bool reached_entry = false;
    std::string failure;  // empty when the run passed
    std::uint64_t cycles = 0;
    std::uint64_t instructions = 0;
    WatchedWrite vector_write;
    WatchedWrite global_page_write;
    StrayWrites stray_below;  // below the image, outside the unpacker's work RAM
    HookWrites hook_writes;   // to the zero page's text hooks
    // The image's bytes that the unpacker used as its own work RAM, one line
    // for each part of it (unpacker_clash.h), for a failure to name.
    std::vector<std::string> clash_lines;
    // When the run passed and the caller asked for it: the machine then.
    MachineAtEntry machine;
};

// Runs the unpacker from call_address, started as `start` says, with
// TXTPTR at txtptr, and judges it; with keep_machine the result keeps the
// machine at the entry when the run passed.
RunResult run_once(const VerifyRequest& request, std::uint16_t call_address, std::uint16_t txtptr,
                   const RunStart& start, bool keep_machine);

}  // namespace apple2

#endif
