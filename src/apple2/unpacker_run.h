// One run of the unpacker, from Applesoft's CALL to the program's entry,
// and its verdict.
#ifndef TAILPACK_APPLE2_UNPACKER_RUN_H
#define TAILPACK_APPLE2_UNPACKER_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "apple2/free_ram_fill.h"
#include "apple2/machine_at_entry.h"
#include "apple2/memory_map.h"
#include "apple2/verify_program.h"
#include "apple2/work_ram.h"

namespace apple2 {

struct RunResult {
    bool reached_entry = false;
    std::string failure;  // empty when the run passed
    std::uint64_t cycles = 0;
    std::uint64_t instructions = 0;
    WatchedWrite vector_write;
    WatchedWrite global_page_write;
    StrayWrites stray_below;  // below the image, outside the unpacker's work RAM
    // The image's bytes that the unpacker used as its own work RAM, one line
    // for each part of it (unpacker_clash.h), for a failure to name.
    std::vector<std::string> clash_lines;
    // The run came out as it would with any other fill of the RAM nobody set.
    bool decided_alone = false;
    // When the run passed and the caller asked for it: the machine then.
    MachineAtEntry machine;
};

// Runs the unpacker from call_address with the RAM that nobody set holding
// fill, and judges it; with keep_machine the result keeps the machine at the
// entry when the run passed.
RunResult run_once(const VerifyRequest& request, std::uint16_t call_address, FreeRamFill fill, bool keep_machine);

}  // namespace apple2

#endif
