// The machine's bytes: what the Apple II has set for a program when
// Applesoft's CALL enters it, with no DOS hooks installed. The unpacker's
// runs start with them, and the follow past the entry reads them where the
// unpacker did not write over them; they are neither the program's nor
// unset (the memory map's kMachine).
#ifndef TAILPACK_APPLE2_MACHINE_BYTES_H
#define TAILPACK_APPLE2_MACHINE_BYTES_H

#include <cstddef>
#include <cstdint>

#include "apple2/memory_map.h"

namespace apple2 {

// Where TXTPTR stands when the CALL statement jumps: at the byte that ends
// the statement (its 00 or colon), found at data offset statement_end of
// the program at 0801 (CallAddress::after).
std::uint16_t txtptr_at_call(std::size_t statement_end);

// Puts the zero page as Applesoft leaves it at a CALL into memory, each byte
// where the unpacker has not written: the text window (20-23: 00, 28, 00,
// 18), the cursor at the bottom row's start (CH 00, CV 17, BASL/BASH 07D0),
// INVFLG FF, the output and input hooks at the monitor's own routines (CSW
// FDF0, KSW FD1B), TXTTAB 0801, HIMEM 9600, TXTPTR as given, and the USR
// vector (0A-0C) as Applesoft's cold start sets it.
void put_machine_bytes(MemoryMap& memory, std::uint16_t txtptr);

}  // namespace apple2

#endif
