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

// Further zero-page bytes that the modelled routines use.
constexpr std::uint16_t kH2 = 0x002C;           // H2: HLINE's last column
constexpr std::uint16_t kV2 = 0x002D;           // V2: VLINE's last row
constexpr std::uint16_t kColor = 0x0030;        // COLOR: the lo-res colour, in both nibbles
constexpr std::uint16_t kA1 = 0x003C;           // A1L/A1H: MOVE's first source byte
constexpr std::uint16_t kA2 = 0x003E;           // A2L/A2H: MOVE's last source byte
constexpr std::uint16_t kA4 = 0x0042;           // A4L/A4H: MOVE's destination
constexpr std::uint16_t kA5H = 0x0045;          // A5H: IOSAVE keeps A here, then X, Y, P and S
constexpr std::uint16_t kHighDs = 0x0094;       // HIGHDS: one past BLTU2's destination
constexpr std::uint16_t kHighTr = 0x0096;       // HIGHTR: one past BLTU2's source
constexpr std::uint16_t kLowTr = 0x009B;        // LOWTR: BLTU2's first source byte
constexpr std::uint16_t kInputBuffer = 0x0200;  // GETLN's line, ended by a RETURN

// The text screen's first row, and its rows' layout: a row r starts at
// 0400 + (r mod 8) x 80 + (r div 8) x 28.
constexpr std::uint16_t kTextScreen = 0x0400;

// The characters the monitor prints and reads, with the high bit set.
constexpr std::uint8_t kReturnKey = 0x8D;
constexpr std::uint8_t kBellCharacter = 0x87;
constexpr std::uint8_t kBackspace = 0x88;
constexpr std::uint8_t kLineFeed = 0x8A;
constexpr std::uint8_t kBlank = 0xA0;
constexpr std::uint8_t kInverseText = 0x3F;  // INVFLG for inverse

// The monitor's routines that the follow models (Apple IIe Technical
// Reference, appendix of monitor entry points; Apple II Reference Manual).
// Each acts as an RTS with its documented effect.
constexpr std::uint16_t kPlot = 0xF800;       // PLOT: a lo-res block at column Y, row A
constexpr std::uint16_t kHline = 0xF819;      // HLINE: a lo-res line, columns Y to H2, row A
constexpr std::uint16_t kVline = 0xF828;      // VLINE: a lo-res line, rows A to V2, column Y
constexpr std::uint16_t kClrScr = 0xF832;     // CLRSCR: clears the lo-res screen
constexpr std::uint16_t kClrTop = 0xF836;     // CLRTOP: clears its top 40 rows
constexpr std::uint16_t kSetCol = 0xF864;     // SETCOL: COLOR from A's low nibble
constexpr std::uint16_t kScrn = 0xF871;       // SCRN: the lo-res colour at column Y, row A, into A
constexpr std::uint16_t kPrntYX = 0xF940;     // PRNTYX: prints Y and X in hex
constexpr std::uint16_t kPrntAX = 0xF941;     // PRNTAX: prints A and X in hex
constexpr std::uint16_t kPrntX = 0xF944;      // PRNTX: prints X in hex
constexpr std::uint16_t kPrBlnk = 0xF948;     // PRBLNK: prints three blanks
constexpr std::uint16_t kPrBl2 = 0xF94A;      // PRBL2: prints X blanks
constexpr std::uint16_t kPread = 0xFB1E;      // PREAD: paddle X into Y
constexpr std::uint16_t kInit = 0xFB2F;       // INIT: text mode, the full window
constexpr std::uint16_t kSetTxt = 0xFB39;     // SETTXT: text mode
constexpr std::uint16_t kSetGr = 0xFB40;      // SETGR: lo-res with four lines of text
constexpr std::uint16_t kTabV = 0xFB5B;       // TABV: CV from A, then VTAB
constexpr std::uint16_t kBasCalc = 0xFBC1;    // BASCALC: BASL/BASH for row A
constexpr std::uint16_t kBell1 = 0xFBDD;      // BELL1: beeps the speaker
constexpr std::uint16_t kVtab = 0xFC22;       // VTAB: BASL/BASH for row CV
constexpr std::uint16_t kVtabZ = 0xFC24;      // VTABZ: BASL/BASH for row A
constexpr std::uint16_t kClrEop = 0xFC42;     // CLREOP: clears to the window's end
constexpr std::uint16_t kHome = 0xFC58;       // HOME: clears the window, the cursor to its top left
constexpr std::uint16_t kClrEol = 0xFC9C;     // CLREOL: clears to the line's end
constexpr std::uint16_t kClEolZ = 0xFC9E;     // CLEOLZ: clears the line from column Y
constexpr std::uint16_t kWait = 0xFCA8;       // WAIT: a delay that A sets; A is 00 after
constexpr std::uint16_t kRdKey = 0xFD0C;      // RDKEY: a key through KSW into A
constexpr std::uint16_t kKeyin = 0xFD1B;      // KEYIN: the monitor's own key input, KSW's default
constexpr std::uint16_t kRdChar = 0xFD35;     // RDCHAR: a key through RDKEY, with escapes
constexpr std::uint16_t kGetLnZ = 0xFD67;     // GETLNZ: a RETURN, then GETLN
constexpr std::uint16_t kGetLn = 0xFD6A;      // GETLN: a line into 0200, its length in X
constexpr std::uint16_t kGetLn1 = 0xFD6F;     // GETLN1: GETLN without the prompt
constexpr std::uint16_t kCrout1 = 0xFD8B;     // CROUT1: clears to the line's end, then a RETURN
constexpr std::uint16_t kCrout = 0xFD8E;      // CROUT: prints a RETURN
constexpr std::uint16_t kPrByte = 0xFDDA;     // PRBYTE: prints A in hex
constexpr std::uint16_t kPrHex = 0xFDE3;      // PRHEX: prints A's low nibble in hex
constexpr std::uint16_t kCout = 0xFDED;       // COUT: prints A through CSW
constexpr std::uint16_t kCout1 = 0xFDF0;      // COUT1: prints A on the text screen, CSW's default
constexpr std::uint16_t kCoutZ = 0xFDF6;      // COUTZ: COUT1 without the inverse mask
constexpr std::uint16_t kIdRoutine = 0xFE1F;  // IDROUTINE: an RTS on the IIe (the IIgs answers here)
constexpr std::uint16_t kMove = 0xFE2C;       // MOVE: A1 to A2 to A4, with Y at 00
constexpr std::uint16_t kSetInv = 0xFE80;     // SETINV: inverse text
constexpr std::uint16_t kSetNorm = 0xFE84;    // SETNORM: normal text
constexpr std::uint16_t kSetKbd = 0xFE89;     // SETKBD: KSW to KEYIN
constexpr std::uint16_t kInPort = 0xFE8B;     // INPORT: KSW to slot A's ROM (00: KEYIN)
constexpr std::uint16_t kSetVid = 0xFE93;     // SETVID: CSW to COUT1
constexpr std::uint16_t kOutPort = 0xFE95;    // OUTPORT: CSW to slot A's ROM, Cn00 (00: COUT1)
constexpr std::uint16_t kBell = 0xFF3A;       // BELL: prints a bell (87) through COUT
constexpr std::uint16_t kIoRest = 0xFF3F;     // IOREST: A, X, Y and P from 45-48
constexpr std::uint16_t kIoSave = 0xFF4A;     // IOSAVE: A, X, Y, P and S to 45-49
constexpr std::uint16_t kIoRts = 0xFF58;      // IORTS: an RTS

// Applesoft's routines that compiled programs call (Apple's list of
// Applesoft's internal entry points).
constexpr std::uint16_t kBltu2 = 0xD39A;   // BLTU2: the block LOWTR to HIGHTR-1 moved to end at HIGHDS-1
constexpr std::uint16_t kCrdo = 0xDAFB;    // CRDO: prints a RETURN
constexpr std::uint16_t kStrout = 0xDB3A;  // STROUT: prints the string at Y (high), A (low), to its 00
constexpr std::uint16_t kOutdo = 0xDB5C;   // OUTDO: prints A
constexpr std::uint16_t kLinprt = 0xED24;  // LINPRT: prints X (low), A (high) in decimal

// Bytes of the ROM that a program reads to know the machine (Apple's note
// on identifying the Apple II family): an enhanced IIe's.
constexpr std::uint16_t kMachineIdByte1 = 0xFBB3;  // 06 on the IIe and later
constexpr std::uint8_t kMachineIdIIe = 0x06;
constexpr std::uint16_t kMachineIdByte2 = 0xFBC0;  // E0 on the enhanced IIe
constexpr std::uint8_t kMachineIdEnhanced = 0xE0;

// The 6502's vectors (NMI, reset, IRQ and BRK): never code.
constexpr std::uint16_t kCpuVectors = 0xFFFA;

// The page-3 vectors that the monitor jumps through.
constexpr std::uint16_t kBrkVector = 0x03F0;  // BRK's handler, on the autostart ROM

// ProDOS 8, modelled as present (ProDOS 8 Technical Reference).
constexpr std::uint16_t kMli = 0xBF00;        // the MLI's entry: JSR, a call number, a parameter list's address
constexpr std::uint16_t kMachId = 0xBF98;     // MACHID
constexpr std::uint8_t kMachIdIIe128 = 0xB2;  // a IIe, 128K, an 80-column card, no clock
constexpr std::uint8_t kMliQuit = 0x65;
// The calls that fill memory from a file or a disk block, bytes the model
// cannot know.
constexpr std::uint8_t kMliReadBlock = 0x80;
constexpr std::uint8_t kMliRead = 0xCA;
// The parameter count that each MLI call's list must begin with, or -1 for
// a call not listed here (GET_TIME has no list).
constexpr int mli_parameter_count(std::uint8_t call)
{
    switch (call) {
    case 0x40: return 2;   // ALLOC_INTERRUPT
    case 0x41: return 1;   // DEALLOC_INTERRUPT
    case 0x65: return 4;   // QUIT
    case 0x80: return 3;   // READ_BLOCK
    case 0x81: return 3;   // WRITE_BLOCK
    case 0xC0: return 7;   // CREATE
    case 0xC1: return 1;   // DESTROY
    case 0xC2: return 2;   // RENAME
    case 0xC3: return 7;   // SET_FILE_INFO
    case 0xC4: return 10;  // GET_FILE_INFO
    case 0xC5: return 2;   // ON_LINE
    case 0xC6: return 1;   // SET_PREFIX
    case 0xC7: return 1;   // GET_PREFIX
    case 0xC8: return 3;   // OPEN
    case 0xC9: return 3;   // NEWLINE
    case 0xCA: return 4;   // READ
    case 0xCB: return 4;   // WRITE
    case 0xCC: return 1;   // CLOSE
    case 0xCD: return 1;   // FLUSH
    case 0xCE: return 2;   // SET_MARK
    case 0xCF: return 2;   // GET_MARK
    case 0xD0: return 2;   // SET_EOF
    case 0xD1: return 2;   // GET_EOF
    case 0xD2: return 2;   // SET_BUF
    case 0xD3: return 2;   // GET_BUF
    default: return -1;
    }
}

// Above HIMEM (9600): the file buffers of BASIC.SYSTEM and DOS 3.3 at
// 9600-99FF, then from 9A00 their code, BASIC.SYSTEM's global page and
// ProDOS's. Code there that is not the program's is the system's.
constexpr std::uint16_t kSystemCode = 0x9A00;

// The I/O page as an idle enhanced IIe gives it.
constexpr std::uint16_t kKeyboard = 0xC000;         // C000-C00F read the keyboard: bit 7 clear, no key
constexpr std::uint16_t kKeyboardEnd = 0xC010;      // one past; C010 is its strobe
constexpr std::uint16_t kSoftSwitchesEnd = 0xC080;  // one past the built-in switches
constexpr std::uint16_t kLanguageCard = 0xC080;     // C080-C08F: the language card's switches
constexpr std::uint16_t kLanguageCardEnd = 0xC090;  // one past; slot I/O and slot ROM from here
// The writes of C000-C00F that change what RAM the CPU sees: RAMRD,
// RAMWRT and 80STORE (C001-C005), ALTZP (C008-C009).
constexpr std::uint16_t kMemorySwitches = 0xC001;
constexpr std::uint16_t kMemorySwitchesEnd = 0xC006;
constexpr std::uint16_t kAltZpSwitches = 0xC008;
constexpr std::uint16_t kAltZpSwitchesEnd = 0xC00A;

}  // namespace apple2

#endif
