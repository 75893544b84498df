// The Apple II around a program: the zero-page bytes that Applesoft and the
// monitor keep, the ROM's and the system's entry points, and the I/O that the
// follow past the entry models (follow_program.cpp). Each is said once, here,
// with what it is; the addresses and effects are those that Apple's manuals
// give (the Apple IIe Technical Reference and the Apple II Reference Manual
// for the monitor, Apple's list of Applesoft's internal entry points, the
// ProDOS 8 Technical Reference). No ROM image is used: a routine is known by
// its address and its documented effect only.
#ifndef TAILPACK_APPLE2_SYSTEM_ENTRY_POINTS_H
#define TAILPACK_APPLE2_SYSTEM_ENTRY_POINTS_H

#include <cstdint>

namespace apple2 {

// The zero page as an Applesoft CALL leaves it, with no DOS hooks installed
// (machine_bytes.h puts these values).
constexpr std::uint16_t kUsrVector = 0x000A;     // 0A-0C: JMP, the USR function's vector
constexpr std::uint16_t kUsrVectorEnd = 0x000D;  // one past
constexpr std::uint16_t kWndLft = 0x0020;        // the text window's left edge: 00
constexpr std::uint16_t kWndWdth = 0x0021;       // its width: 28, forty columns
constexpr std::uint16_t kWndTop = 0x0022;        // its top row: 00
constexpr std::uint16_t kWndBtm = 0x0023;        // one past its bottom row: 18, 24 rows
constexpr std::uint16_t kCh = 0x0024;            // the cursor's column
constexpr std::uint16_t kCv = 0x0025;            // the cursor's row: 17, the bottom row after RUN's output
constexpr std::uint16_t kBasl = 0x0028;          // BASL/BASH: the cursor row's screen address
constexpr std::uint16_t kInvFlg = 0x0032;        // FF: normal text
constexpr std::uint16_t kCsw = 0x0036;           // CSWL/CSWH: the output hook, COUT's way out
constexpr std::uint16_t kKsw = 0x0038;           // KSWL/KSWH: the input hook, RDKEY's way in
constexpr std::uint16_t kTxtTab = 0x0067;        // the program's start: 0801
constexpr std::uint16_t kHimem = 0x0073;         // MEMSIZ, HIMEM: 9600 under BASIC.SYSTEM
constexpr std::uint16_t kChrgetStart = 0x00B1;   // CHRGET, the routine Applesoft copies to zero page
constexpr std::uint16_t kChrgetEnd = 0x00C9;     // one past it; TXTPTR is inside it
constexpr std::uint16_t kTxtPtr = 0x00B8;        // TXTPTR: where Applesoft reads its program

constexpr std::uint8_t kWindowWidth = 0x28;
constexpr std::uint8_t kWindowBottom = 0x18;
constexpr std::uint8_t kBottomRow = 0x17;
constexpr std::uint16_t kBottomRowBase = 0x07D0;  // the text screen's row 17
constexpr std::uint8_t kNormalText = 0xFF;
// Applesoft's cold start points USR at its ILLEGAL QUANTITY error.
constexpr std::uint8_t kJmpOpcode = 0x4C;
constexpr std::uint16_t kIllegalQuantityError = 0xE199;

// The monitor's own output and input routines, where the hooks point.
constexpr std::uint16_t kCout1 = 0xFDF0;  // COUT1: prints A on the text screen
constexpr std::uint16_t kKeyin = 0xFD1B;  // KEYIN: waits for a key

}  // namespace apple2

#endif
