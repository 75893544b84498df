// The facts of the Apple II, and of the Commodore 64 program the cruncher
// makes for it, that more than one part of tailpack relies on. Each is said
// once, here, with why it is what it is.
//
//   C000  The first byte above RAM. An Apple II has 48 KB of RAM at
//         0000-BFFF; C000-CFFF is the I/O space (soft switches, slot I/O and
//         slot ROMs, where a mere read can flip the display or start a disk
//         motor) and D000-FFFF the Applesoft and monitor ROM. So a memory
//         image can be at most 49,152 bytes, and nothing unpacked may land
//         at C000 or above.
//   0801  Where Applesoft keeps its program (TXTTAB), with a 0 at 0800 before
//         it. The Commodore 64 keeps BASIC at 0801 too, which is why the
//         cruncher's program needs only one token changed. A program loaded
//         there has 47,103 bytes of RAM, 0801-BFFF, before the I/O space.
//   9600  HIMEM under BASIC.SYSTEM, below its buffers and code; DOS 3.3 too
//         keeps its own above it, and the ProDOS global page is at BF00. A
//         program must end under it to load there (system_entry_points.h
//         says where the systems' code begins above it).
//   4     The first token of the first BASIC line is at data offset 4: both
//         BASICs begin a line with a two-byte link to the next line and a
//         two-byte line number.
//   9E    The C64 BASIC token for SYS, which calls machine code at a decimal
//         address. The cruncher's first line is "SYS 2061".
//   8C    The Applesoft token for CALL, which does the same on the Apple II.
//   C9    The Applesoft token for minus, and C8 for plus: a sign typed in a
//         program is stored as its token, and only the token is a sign to
//         Applesoft's expression reader (a plain "-", 2D, is a syntax error).
//   06    The ProDOS file type BIN: a binary that loads at its aux type.
//   FF    The ProDOS file type SYS: a SYSTEM program, which ProDOS loads at
//         2000 whatever its aux type, and which it starts there.
//
// Addresses are those of the 6502, which sees 64 KB: an image that runs past
// FFFF has nowhere to go.
#ifndef TAILPACK_APPLE2_APPLE2_FACTS_H
#define TAILPACK_APPLE2_APPLE2_FACTS_H

#include <cstddef>
#include <cstdint>

namespace apple2 {

constexpr std::uint16_t kIoStart = 0xC000;                   // first byte above RAM
constexpr std::uint16_t kHighestLoadAddress = kIoStart - 1;  // BFFF: the last byte of RAM
constexpr std::uint32_t kAddressSpaceEnd = 0x10000;          // one past FFFF
constexpr std::uint16_t kApplesoftProgramStart = 0x0801;
constexpr std::uint16_t kBasicSystemHimem = 0x9600;

// The largest source image: all of RAM below C000.
constexpr std::size_t kLargestImage = kIoStart;  // 49,152
// The largest program: what fits from 0801 to BFFF.
constexpr std::size_t kLargestProgram = kIoStart - kApplesoftProgramStart;  // 47,103

constexpr std::size_t kFirstTokenOffset = 4;  // after the line link and line number
constexpr std::uint8_t kC64SysToken = 0x9E;
constexpr std::uint8_t kApplesoftCallToken = 0x8C;
constexpr std::uint8_t kApplesoftMinusToken = 0xC9;
constexpr std::uint8_t kApplesoftPlusToken = 0xC8;

constexpr std::uint8_t kProdosBinType = 0x06;
constexpr std::uint8_t kProdosSystemType = 0xFF;
constexpr std::uint16_t kProdosSystemLoadAddress = 0x2000;

}  // namespace apple2

#endif
