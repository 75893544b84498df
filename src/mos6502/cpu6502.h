// A 6502 core of two models: the NMOS 6502 of the Apple II, II+ and
// unenhanced IIe, and the 65C02 of the enhanced IIe and the IIc, chosen at
// compile time.
//
// The core knows nothing of any machine's memory map. It talks to memory
// through a Bus, a type supplied by the caller that provides
//
//     std::uint8_t fetch(std::uint16_t address);   // instruction stream bytes:
//                                                  // opcode and operands
//     std::uint8_t read(std::uint16_t address);    // data reads, stack pulls,
//                                                  // vectors
//     void write(std::uint16_t address, std::uint8_t value);
//     void dummy_read(std::uint16_t address);     // a read whose value is
//                                                  // not used: a taken
//                                                  // branch's
//
// The bus is a template parameter rather than a virtual interface so that the
// compiler can inline every memory access: verifying a 48 KB program runs a few
// million instructions and must cost milliseconds.
#ifndef TAILPACK_MOS6502_CPU6502_H
#define TAILPACK_MOS6502_CPU6502_H

#include <cstdint>

namespace mos6502 {

// Bits of the processor status register P.
enum Flag : std::uint8_t {
    FlagCarry = 0x01,
    FlagZero = 0x02,
    FlagInterrupt = 0x04,
    FlagDecimal = 0x08,
    FlagBreak = 0x10,   // exists only in the copy of P pushed by BRK and PHP
    FlagUnused = 0x20,  // reads as 1
    FlagOverflow = 0x40,
    FlagNegative = 0x80,
};

// BRK, the software interrupt: on an Apple II it enters the monitor, and a
// 00 byte where code should be runs it.
constexpr std::uint8_t kBrkOpcode = 0x00;

// The stack: page 1, 0100-01FF; S is the low byte of the next free place.
constexpr std::uint16_t kStackPage = 0x0100;
constexpr std::uint16_t kStackPageEnd = 0x0200;  // one past 01FF

struct Cpu {
    std::uint16_t pc = 0;
    std::uint8_t a = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t s = 0xFD;
    std::uint8_t p = FlagUnused | FlagInterrupt;
    std::uint64_t cycles = 0;        // machine cycles so far
    std::uint64_t instructions = 0;  // instructions executed so far
};

// The two processors: the NMOS 6502, and the 65C02 as Apple fitted it (with
// none of the Rockwell and WDC bit instructions BBR, BBS, RMB and SMB, nor
// WAI and STP).
enum class Model { Nmos6502, Cmos65C02 };

enum class StepStatus {
    Executed,            // one instruction that the model defines ran
    UndocumentedOpcode,  // the opcode at pc is not one the model defines (on
                         // the NMOS 6502, not one of the 151 documented
                         // ones); the CPU state is left as it was
};

// True for the 151 documented NMOS 6502 opcodes.
bool is_documented(std::uint8_t opcode);

// True for the 27 opcodes that the 65C02 (of the enhanced IIe, the IIc and
// the IIgs) adds to them: BRA, STZ, PHX, PHY, PLX, PLY, TSB, TRB, INC A,
// DEC A, BIT #, BIT zp,X, BIT abs,X, JMP (abs,X) and the (zp) modes. The
// NMOS model does not run them; the NMOS part treats most as other
// instructions.
bool is_added_by_65c02(std::uint8_t opcode);

// True for the opcodes that step runs on the model: on the NMOS 6502 the 151
// documented ones, on the 65C02 those and the 27 it adds.
bool is_defined(Model model, std::uint8_t opcode);

// Runs the one instruction at cpu.pc on the model, adding its cycles
// (page-crossing, taken-branch and, on the 65C02, decimal-mode penalties
// included) to cpu.cycles. step(cpu, bus) is the NMOS 6502's.
template <Model M = Model::Nmos6502, class Bus>
StepStatus step(Cpu& cpu, Bus& bus);

}  // namespace mos6502

// The definition of step, kept apart because it is long.
#include "mos6502/cpu6502_step.h"

#endif
