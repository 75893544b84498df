// Following the program past its entry: once the check has seen the unpacker
// rebuild the image and jump to the entry, the program itself is run on a
// model of the Apple II it runs on (the enhanced IIe's 65C02, the monitor's
// and Applesoft's routines it calls, ProDOS, the idle keyboard and soft
// switches, the zero page as Applesoft's CALL leaves it) for its first
// moments, to notice an image that is no program that can start there (a
// wrong load address in the file's name, a header left in the image). It
// only warns: what it cannot see (DOS 3.3, slot I/O, the language card's
// RAM, what ProDOS reads, anything after QUIT) it does not judge.
#ifndef TAILPACK_APPLE2_FOLLOW_PROGRAM_H
#define TAILPACK_APPLE2_FOLLOW_PROGRAM_H

#include <cstdint>
#include <string>

#include "apple2/machine_at_entry.h"

namespace apple2 {

// About three seconds of a 1.023 MHz Apple II.
constexpr std::uint64_t kFollowLimit = 1'000'000;

// The program's own instructions after which a BRK is taken for the end of
// its work, a break into the monitor on purpose: a wrong load address
// reaches a BRK far sooner.
constexpr std::uint64_t kWorkBeforeBrk = 1000;

// How the follow ended.
enum class FollowEnd {
    // Nothing to say: the model can follow the program no further.
    IoOrRom,        // ROM code or a ROM read not modelled, or a write to a switch that changes the RAM seen
    SlotIo,         // slot I/O or slot ROM, C090-CFFF, code in C000-CFFF included
    LanguageCard,   // a read or code at D000-FFFF while the language card's RAM is read
    KeyWait,        // the keyboard read 64 times with no other I/O between: a wait for a key
    SystemCode,     // code at 03D0-03FF, in CHRGET (00B1-00C8), at the USR vector (000A-000C),
                    // not the program's at 9A00-BFFF, or JMP $BF00
    Vector,         // JMP (indirect), RTS or RTI to an address from bytes that are neither the program's
                    // nor the machine's, JMP (xxFF) whose target only the NMOS 6502 takes from the
                    // program's bytes, or an early BRK once the program has set the BRK vector at 03F0
    Quit,           // the ProDOS MLI's QUIT
    MliRead,        // the ProDOS MLI's READ or READ_BLOCK, which fill memory from a file or a disk
    ReturnToBasic,  // RTS back to the CALL, with Applesoft finding the program's end after it
    SelfJump,       // an instruction that jumps to itself
    Limit,          // the limit of instructions
    EntryBrk,       // BRK at the entry itself, which the check's own warning names
    BrkAfterWork,   // BRK after kWorkBeforeBrk of the program's own instructions
    // A warning: these come last, from NotLoaded on.
    NotLoaded,        // code from a byte that is not the program's
    Brk,              // BRK in the program's bytes, early
    Undefined,        // an opcode that the 65C02 does not define (the NMOS 6502 runs all but its jams)
    CpuVectors,       // code at FFFA-FFFF
    MliCount,         // an MLI call whose parameter list's count is not the call's
    BasicEnd,         // RTS back to the CALL, with Applesoft reading on into the program's bytes
    ZeroPagePointer,  // JMP (indirect) through a zero-page pointer with a byte neither the program's nor the machine's
};

struct FollowReport {
    FollowEnd end = FollowEnd::Limit;
    std::uint64_t instructions = 0;      // run before the end, each modelled routine counted as one
    std::uint64_t own_instructions = 0;  // of those, the program's own
    std::uint64_t modelled_calls = 0;    // calls of output routines and of the ProDOS MLI that the model made
    std::uint16_t pc = 0;                // of the instruction it ended at
    // For a warning: the whole line, without "WARNING: ", its last "; "
    // before the question it asks ("... where nothing was loaded (the image
    // is at 0C00-0C02); is the load address in its name right, ...?").
    std::string warning;
};

// Runs the program from the machine the check left at its entry, which it
// changes, for at most limit instructions.
FollowReport follow_program(MachineAtEntry& machine, std::uint64_t limit = kFollowLimit);

}  // namespace apple2

#endif
