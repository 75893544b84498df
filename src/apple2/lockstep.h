// Where two runs of the unpacker part: the two machines are run side by
// side, one instruction each in turn, to the first instruction at which the
// program counter, a write's address or the written value differ. What they
// read may differ without effect (a real unpacker reads bytes nobody set on
// its way); what counts is where they go and what they write.
#ifndef TAILPACK_APPLE2_LOCKSTEP_H
#define TAILPACK_APPLE2_LOCKSTEP_H

#include <cstdint>
#include <string>

#include "apple2/unpacker_run.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

// What the two runs are called in the text: "one run" and "the other", or
// "the 6502" and "the 65C02".
struct RunNames {
    const char* one;
    const char* other;
};

// Runs the machines one and other (each on its model) in lockstep from
// their CALL, until each reaches `entry` with the image in place, stops, or
// has run step_limit instructions. Where they part, as "at 0934 one run
// writes 00 to 4000, the other 3C", "at 0934 the 6502 goes on at 0800, the
// 65C02 at 0900"; empty when they never do.
std::string where_runs_part(MachineAtCall& one, mos6502::Model one_model, MachineAtCall& other,
                            mos6502::Model other_model, std::uint16_t entry, std::uint64_t step_limit,
                            const RunNames& names);

}  // namespace apple2

#endif
