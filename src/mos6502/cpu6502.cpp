// The parts of the 6502 core that do not depend on the bus.
#include "mos6502/cpu6502.h"

namespace mos6502 {

bool is_documented(std::uint8_t opcode)
{
    // Every documented opcode takes at least two cycles; the table holds 0
    // for the rest, and step's switch runs exactly the opcodes listed there.
    return detail::kBaseCycles[opcode] != 0;
}

}  // namespace mos6502
