// The monitor's and Applesoft's routines that the follow past the entry
// models, each as an RTS with its documented effect on the registers, the
// flags and the zero page (system_entry_points.h lists them). The screen's
// bytes themselves are not written: only where the cursor stands.
#ifndef TAILPACK_APPLE2_FOLLOW_ROUTINES_H
#define TAILPACK_APPLE2_FOLLOW_ROUTINES_H

#include <cstdint>

#include "apple2/follow_machine.h"
#include "mos6502/cpu6502.h"

namespace apple2 {

struct RoutineCall {
    enum class End : std::uint8_t {
        NotModelled,  // no routine known at the address: the follow ends there
        Return,       // its effect is made: now an RTS
        Jump,         // goes on at `to` with the stack as it is (COUT through CSW, to the program's hook)
        Vector,       // through a hook whose bytes are neither the program's nor the machine's
    };
    End end = End::NotModelled;
    std::uint16_t to = 0;
    bool output = false;  // prints (or clears the screen), for the count of modelled calls
};

// Makes the effect of the routine at address, entered with the registers
// of cpu, on cpu and the machine; the caller then makes the RTS or the jump.
RoutineCall call_routine(FollowMachine& machine, mos6502::Cpu& cpu, std::uint16_t address);

}  // namespace apple2

#endif
