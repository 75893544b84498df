// The model Apple II as the unpacker's first run left it when it entered the
// program: the registers and the memory map, with the map's marks of what
// the unpacker wrote. The follow (follow_program.h) goes on from here.
#ifndef TAILPACK_APPLE2_MACHINE_AT_ENTRY_H
#define TAILPACK_APPLE2_MACHINE_AT_ENTRY_H

#include <cstdint>
#include <memory>

#include "apple2/memory_map.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

struct MachineAtEntry {
    mos6502::Cpu cpu;  // the PC at the entry
    std::unique_ptr<MemoryMap> memory;
    // Where the CALL's return address stands on the stack (two bytes), which
    // Applesoft put there and so counts as the program's.
    std::uint16_t return_address_at = 0;
};

}  // namespace apple2

#endif
