// Following the program past its entry: once the check has seen the unpacker
// rebuild the image and jump to the entry, the program itself is run on the
// same model for its first moments, to notice an image that is no program
// that can start there (a wrong load address in the file's name, a header
// left in the image). It only warns: what it cannot see (anything after the
// first call into ROM or access to I/O, DOS or ProDOS code, 65C02 code) it
// does not judge.
#ifndef TAILPACK_APPLE2_FOLLOW_PROGRAM_H
#define TAILPACK_APPLE2_FOLLOW_PROGRAM_H

#include <cstdint>
#include <string>

#include "apple2/machine_at_entry.h"

namespace apple2 {

// About three seconds of a 1.023 MHz Apple II.
constexpr std::uint64_t kFollowLimit = 1'000'000;

// How the follow ended.
enum class FollowEnd {
    // Nothing to say: the model can follow the program no further.
    IoOrRom,     // an access to C000-FFFF, code there included
    SystemCode,  // code at 03D0-03FF, in CHRGET (00B1-00C8), or not the program's at 9600-BFFF
    Vector,      // JMP (indirect), RTS or RTI to an address from bytes that are not the program's,
                 // or BRK once the program has set the BRK vector at 03F0
    Cmos,        // an opcode that the 65C02 adds
    SelfJump,    // an instruction that jumps to itself
    Limit,       // kFollowLimit instructions
    EntryBrk,    // BRK at the entry itself, which the check's own warning names
    // A warning.
    NotLoaded,  // code from a byte that is not the program's
    Brk,        // BRK in the program's bytes
    Undefined,  // an opcode that neither the 6502 nor the 65C02 defines
};

struct FollowReport {
    FollowEnd end = FollowEnd::Limit;
    std::uint64_t instructions = 0;  // run before the end
    std::uint16_t pc = 0;            // of the instruction it ended at
    std::string warning;             // for the last three ends: one line without "WARNING: "
};

// Runs the program from the machine the check left at its entry, which it
// changes, for at most limit instructions.
FollowReport follow_program(MachineAtEntry& machine, std::uint64_t limit = kFollowLimit);

}  // namespace apple2

#endif
