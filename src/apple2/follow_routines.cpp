// The modelled routines. Registers that a routine is documented to leave
// changed in no particular way keep their values; the flags N and Z follow
// A where A is set. What a printing routine prints goes through CSW: to the
// monitor's own COUT1 (the machine's CSW, or one that SETVID or OUTPORT 0
// set) the model moves the cursor; to the program's own code it jumps there
// with the first character in A, and that code's RTS returns to the
// routine's caller. Reading a key goes through KSW alike, and gives RETURN.
#include "apple2/follow_routines.h"

#include "apple2/apple2_facts.h"
#include "apple2/system_entry_points.h"

namespace apple2 {

namespace {

using mos6502::Cpu;

std::uint16_t word_at(const MemoryMap& memory, std::uint16_t at)
{
    return static_cast<std::uint16_t>(memory.peek(at) | memory.peek(static_cast<std::uint16_t>(at + 1)) << 8);
}

void put_word(MemoryMap& memory, std::uint16_t at, std::uint16_t value)
{
    memory.put_by_machine(at, static_cast<std::uint8_t>(value & 0xFF));
    memory.put_by_machine(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
}

void set_a(Cpu& cpu, std::uint8_t value)
{
    cpu.a = value;
    cpu.p = static_cast<std::uint8_t>((cpu.p & ~(mos6502::FlagNegative | mos6502::FlagZero)) |
                                      (value & mos6502::FlagNegative) | (value == 0 ? mos6502::FlagZero : 0));
}

// The first byte of a text row on the screen.
std::uint16_t row_base(unsigned row)
{
    return static_cast<std::uint16_t>(kTextScreen + (row & 0x07u) * 0x80u + ((row >> 3) & 0x03u) * 0x28u);
}

// BASL/BASH for a row, with the window's left edge (VTABZ).
void set_base(MemoryMap& memory, unsigned row)
{
    put_word(memory, kBasl, static_cast<std::uint16_t>(row_base(row) + memory.peek(kWndLft)));
}

void line_feed(MemoryMap& memory)
{
    unsigned row = memory.peek(kCv) + 1u;
    const unsigned bottom = memory.peek(kWndBtm);
    if (row >= bottom) {
        row = bottom == 0 ? 0 : bottom - 1;  // the window scrolls
    }
    memory.put_by_machine(kCv, static_cast<std::uint8_t>(row));
    set_base(memory, row);
}

// COUT1's effect on the cursor.
void screen_out(MemoryMap& memory, std::uint8_t character)
{
    const auto c = static_cast<std::uint8_t>(character | 0x80);
    if (c == kReturnKey) {
        memory.put_by_machine(kCh, 0);
        line_feed(memory);
    } else if (c == kLineFeed) {
        line_feed(memory);
    } else if (c == kBackspace) {
        const std::uint8_t column = memory.peek(kCh);
        memory.put_by_machine(kCh, static_cast<std::uint8_t>(column == 0 ? 0 : column - 1));
    } else if (c >= kBlank) {
        const unsigned column = memory.peek(kCh) + 1u;
        if (column >= memory.peek(kWndWdth)) {
            memory.put_by_machine(kCh, 0);
            line_feed(memory);
        } else {
            memory.put_by_machine(kCh, static_cast<std::uint8_t>(column));
        }
    }
}

std::uint8_t hex_digit(unsigned nibble)
{
    nibble &= 0x0Fu;
    return static_cast<std::uint8_t>(nibble < 10 ? 0xB0 + nibble : 0xC1 + nibble - 10);
}

// Where a hook (CSW or KSW) leads: to the monitor's own routine, which the
// model makes, or elsewhere, where the follow goes on.
struct Hook {
    bool known = false;  // its bytes are the program's or the machine's
    std::uint16_t to = 0;
};

Hook hook_at(const FollowMachine& machine, MemoryMap& memory, std::uint16_t at)
{
    Hook hook;
    hook.known = machine.known(at) && machine.known(static_cast<std::uint16_t>(at + 1));
    hook.to = word_at(memory, at);
    return hook;
}

RoutineCall returned(bool output = false)
{
    RoutineCall call;
    call.end = RoutineCall::End::Return;
    call.output = output;
    return call;
}

// Characters printed through CSW: the cursor moved for each when CSW is
// COUT1's or COUTZ's; otherwise a jump to the hook with the first in A.
RoutineCall print(FollowMachine& machine, Cpu& cpu, const std::uint8_t* characters, unsigned count)
{
    MemoryMap& memory = machine.memory();
    const Hook csw = hook_at(machine, memory, kCsw);
    RoutineCall call;
    call.output = true;
    if (!csw.known) {
        call.end = RoutineCall::End::Vector;
        return call;
    }
    if (csw.to != kCout1 && csw.to != kCoutZ) {
        if (count != 0) {
            set_a(cpu, characters[0]);
        }
        call.end = RoutineCall::End::Jump;
        call.to = csw.to;
        return call;
    }
    for (unsigned index = 0; index < count; ++index) {
        screen_out(memory, characters[index]);
    }
    call.end = RoutineCall::End::Return;
    return call;
}

RoutineCall print_one(FollowMachine& machine, Cpu& cpu, std::uint8_t character)
{
    return print(machine, cpu, &character, 1);
}

// A key read through KSW: RETURN from the monitor's KEYIN.
RoutineCall read_key(FollowMachine& machine, Cpu& cpu)
{
    MemoryMap& memory = machine.memory();
    const Hook ksw = hook_at(machine, memory, kKsw);
    RoutineCall call;
    if (!ksw.known) {
        call.end = RoutineCall::End::Vector;
        return call;
    }
    if (ksw.to != kKeyin) {
        call.end = RoutineCall::End::Jump;
        call.to = ksw.to;
        return call;
    }
    set_a(cpu, kReturnKey);
    call.end = RoutineCall::End::Return;
    return call;
}

// GETLN and its kin: an empty line, RETURN alone.
RoutineCall read_line(FollowMachine& machine, Cpu& cpu)
{
    RoutineCall call = read_key(machine, cpu);
    if (call.end == RoutineCall::End::Return) {
        machine.memory().put_by_machine(kInputBuffer, kReturnKey);
        cpu.x = 0;
    }
    return call;
}

// A byte moved by MOVE or BLTU2, with where its value came from.
void move_byte(FollowMachine& machine, std::uint16_t from, std::uint16_t to)
{
    machine.begin_instruction(false, true);
    machine.write(to, machine.read(from));
}

// MOVE: A1 to A2, inclusive, to A4, each offset by Y.
void move(FollowMachine& machine, Cpu& cpu)
{
    MemoryMap& memory = machine.memory();
    std::uint16_t from = word_at(memory, kA1);
    const std::uint16_t last = word_at(memory, kA2);
    std::uint16_t to = word_at(memory, kA4);
    for (;;) {
        move_byte(machine, static_cast<std::uint16_t>(from + cpu.y), static_cast<std::uint16_t>(to + cpu.y));
        ++to;
        const bool done = from >= last;
        ++from;
        if (done) {
            break;
        }
    }
    put_word(memory, kA1, from);
    put_word(memory, kA4, to);
}

// BLTU2: the bytes from LOWTR to HIGHTR-1 moved, from the top down, to end
// at HIGHDS-1.
void block_move(FollowMachine& machine, Cpu& cpu)
{
    MemoryMap& memory = machine.memory();
    const std::uint16_t low = word_at(memory, kLowTr);
    const std::uint16_t high = word_at(memory, kHighTr);
    const std::uint16_t destination_end = word_at(memory, kHighDs);
    const auto length = static_cast<std::uint16_t>(high - low);
    for (std::uint32_t offset = 1; offset <= length; ++offset) {
        move_byte(machine, static_cast<std::uint16_t>(high - offset),
                  static_cast<std::uint16_t>(destination_end - offset));
    }
    // As Apple documents BLTU's exit: LOWTR as it was, HIGHTR 100 below it,
    // HIGHDS 100 below the lowest byte moved to.
    put_word(memory, kHighTr, static_cast<std::uint16_t>(low - 0x100));
    put_word(memory, kHighDs, static_cast<std::uint16_t>(destination_end - length - 0x100));
    cpu.x = 0;
    cpu.y = 0;
}

std::uint8_t processor_status(std::uint8_t value)
{
    return static_cast<std::uint8_t>((value | mos6502::FlagUnused) & ~mos6502::FlagBreak);
}

}  // namespace

RoutineCall call_routine(FollowMachine& machine, Cpu& cpu, std::uint16_t address)
{
    MemoryMap& memory = machine.memory();
    switch (address) {
    case kCout: return print_one(machine, cpu, cpu.a);
    case kCout1:
    case kCoutZ: screen_out(memory, cpu.a); return returned(true);
    case kCrout:
    case kCrout1: {
        RoutineCall call = print_one(machine, cpu, kReturnKey);
        set_a(cpu, kReturnKey);
        return call;
    }
    case kCrdo: return print_one(machine, cpu, kReturnKey);
    case kOutdo: {
        RoutineCall call = print_one(machine, cpu, static_cast<std::uint8_t>(cpu.a | 0x80));
        if (call.end == RoutineCall::End::Return) {
            set_a(cpu, static_cast<std::uint8_t>(cpu.a & 0x7F));
        }
        return call;
    }
    case kBell: return print_one(machine, cpu, kBellCharacter);
    case kPrByte:
    case kPrHex: {
        const std::uint8_t digits[] = {hex_digit(cpu.a >> 4), hex_digit(cpu.a)};
        const bool both = address == kPrByte;
        RoutineCall call = print(machine, cpu, both ? digits : digits + 1, both ? 2 : 1);
        if (call.end == RoutineCall::End::Return) {
            set_a(cpu, digits[1]);
        }
        return call;
    }
    case kPrntYX:
    case kPrntAX:
    case kPrntX: {
        const std::uint8_t first = address == kPrntYX ? cpu.y : cpu.a;
        const std::uint8_t digits[] = {hex_digit(first >> 4), hex_digit(first), hex_digit(cpu.x >> 4),
                                       hex_digit(cpu.x)};
        const bool four = address != kPrntX;
        RoutineCall call = print(machine, cpu, four ? digits : digits + 2, four ? 4 : 2);
        if (call.end == RoutineCall::End::Return) {
            set_a(cpu, digits[3]);
        }
        return call;
    }
    case kPrBlnk:
    case kPrBl2: {
        const unsigned count = address == kPrBlnk ? 3 : cpu.x == 0 ? 256 : cpu.x;
        std::uint8_t blanks[256];
        for (unsigned index = 0; index < count; ++index) {
            blanks[index] = kBlank;
        }
        RoutineCall call = print(machine, cpu, blanks, count);
        if (call.end == RoutineCall::End::Return) {
            set_a(cpu, kBlank);
            cpu.x = 0;
        }
        return call;
    }
    case kStrout: {
        // The string at Y (high), A (low), to its 00 or a quote, at most 255 bytes.
        std::uint8_t characters[255];
        unsigned count = 0;
        const auto at = static_cast<std::uint16_t>(cpu.y << 8 | cpu.a);
        for (; count < sizeof characters; ++count) {
            const std::uint8_t byte = memory.peek(static_cast<std::uint16_t>(at + count));
            if (byte == 0x00 || byte == '"') {
                break;
            }
            characters[count] = byte;
        }
        return print(machine, cpu, characters, count);
    }
    case kLinprt: {
        unsigned value = static_cast<unsigned>(cpu.a) << 8 | cpu.x;
        std::uint8_t digits[5];
        unsigned count = 0;
        do {
            digits[count++] = static_cast<std::uint8_t>(0xB0 + value % 10);
            value /= 10;
        } while (value != 0);
        std::uint8_t in_order[5];
        for (unsigned index = 0; index < count; ++index) {
            in_order[index] = digits[count - 1 - index];
        }
        return print(machine, cpu, in_order, count);
    }
    case kHome:
        memory.put_by_machine(kCh, 0);
        memory.put_by_machine(kCv, memory.peek(kWndTop));
        set_base(memory, memory.peek(kWndTop));
        return returned(true);
    case kClrEop:
    case kClrEol:
    case kClEolZ:
    case kClrScr:
    case kClrTop: return returned(true);
    case kKeyin: set_a(cpu, kReturnKey); return returned();
    case kRdKey:
    case kRdChar: return read_key(machine, cpu);
    case kGetLn:
    case kGetLnZ:
    case kGetLn1: return read_line(machine, cpu);
    case kBell1:
    case kIoRts:
    case kIdRoutine:
    case kPlot: return returned();
    case kHline: cpu.y = memory.peek(kH2); return returned();
    case kVline: set_a(cpu, memory.peek(kV2)); return returned();
    case kSetCol: memory.put_by_machine(kColor, static_cast<std::uint8_t>((cpu.a & 0x0F) * 0x11)); return returned();
    case kScrn: {
        const std::uint8_t cell = memory.peek(static_cast<std::uint16_t>(row_base(cpu.a >> 1) + cpu.y));
        set_a(cpu, static_cast<std::uint8_t>((cpu.a & 1) != 0 ? cell >> 4 : cell & 0x0F));
        return returned();
    }
    case kInit:
    case kSetTxt:
    case kSetGr:
        memory.put_by_machine(kWndTop, address == kSetGr ? 0x14 : 0x00);
        memory.put_by_machine(kWndLft, 0x00);
        memory.put_by_machine(kWndWdth, kWindowWidth);
        memory.put_by_machine(kWndBtm, kWindowBottom);
        memory.put_by_machine(kCv, kBottomRow);
        set_base(memory, kBottomRow);
        return returned();
    case kTabV:
        memory.put_by_machine(kCv, cpu.a);
        set_base(memory, cpu.a);
        return returned();
    case kVtab: set_base(memory, memory.peek(kCv)); return returned();
    case kVtabZ: set_base(memory, cpu.a); return returned();
    case kBasCalc: put_word(memory, kBasl, row_base(cpu.a)); return returned();
    case kWait:
        set_a(cpu, 0x00);
        cpu.p = static_cast<std::uint8_t>(cpu.p | mos6502::FlagCarry);
        return returned();
    case kPread: cpu.y = 0xFF; return returned();  // no paddle: the timer runs out
    case kSetInv:
    case kSetNorm:
        cpu.y = address == kSetInv ? kInverseText : kNormalText;
        memory.put_by_machine(kInvFlg, cpu.y);
        return returned();
    case kSetKbd:
    case kInPort:
    case kSetVid:
    case kOutPort: {
        const bool input = address == kSetKbd || address == kInPort;
        const unsigned slot = address == kInPort || address == kOutPort ? cpu.a & 0x07u : 0u;
        const std::uint16_t own = input ? kKeyin : kCout1;
        put_word(memory, input ? kKsw : kCsw, slot == 0 ? own : static_cast<std::uint16_t>(kIoStart | slot << 8));
        return returned();
    }
    case kIoSave: {
        const std::uint8_t saved[] = {cpu.a, cpu.x, cpu.y, cpu.p, cpu.s};
        for (unsigned index = 0; index < 5; ++index) {
            machine.begin_instruction(false, false);
            machine.write(static_cast<std::uint16_t>(kA5H + index), saved[index]);
        }
        set_a(cpu, cpu.p);
        cpu.x = cpu.s;
        cpu.p = static_cast<std::uint8_t>(cpu.p & ~mos6502::FlagDecimal);
        return returned();
    }
    case kIoRest:
        cpu.a = memory.peek(kA5H);
        cpu.x = memory.peek(kA5H + 1);
        cpu.y = memory.peek(kA5H + 2);
        cpu.p = processor_status(memory.peek(kA5H + 3));
        return returned();
    case kMove: move(machine, cpu); return returned();
    case kBltu2: block_move(machine, cpu); return returned();
    default: return RoutineCall();
    }
}

}  // namespace apple2
