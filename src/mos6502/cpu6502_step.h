// How step runs one NMOS 6502 instruction.
//
// One switch on the opcode does the decoding; every addressing mode and
// operation is a small inline member of Core, so that with the bus a template
// parameter an instruction compiles to straight-line code with no calls.
//
// The registers are worked on in place in the caller's Cpu, each field at its
// own size, so that the next step reads them straight from the store buffer;
// only the program counter is kept in a local until the instruction is done.
// The switch's default case touches nothing and step takes back the one
// counter it bumped early, so an undocumented opcode leaves the Cpu as it
// was. The few helpers that compilers decline to inline into so
// large a switch are forced inline: a single call would put the Core in
// memory and cost every instruction a dozen loads and stores.
//
// Bus traffic: opcode and operand bytes go through fetch; data, pointers,
// stack pulls and vectors through read; stores and pushes through write. The
// real chip's dummy cycles are not modelled: no read of the next byte by a
// one-byte instruction or of BRK's padding byte, no read of the unfixed
// address when an index carries into the next page, no read of the stack
// before a pull, and no double write by read-modify-write instructions. The
// bus sees each byte that the instruction means to use, once.
//
// Timing: the base counts of the NMOS data sheet; one more when abs,X,
// abs,Y or (zp),Y crosses a page on an instruction that only reads (stores
// and read-modify-write instructions always take the longer count, which is
// their base count); one more for a taken branch and another if it lands in
// a different page from the instruction that follows it.
//
// Decimal mode is the NMOS one: for valid BCD operands the result and carry
// are the decimal ones; Z comes from the binary sum, and N and V from the sum
// after the low digit's adjustment but before the high digit's, as the NMOS
// part sets them. SBC sets every flag from the binary difference. D is left
// alone by BRK (the CMOS part clears it; this one does not).
#ifndef TAILPACK_MOS6502_CPU6502_STEP_H
#define TAILPACK_MOS6502_CPU6502_STEP_H

#include <array>
#include <cstdint>

#include "mos6502/cpu6502.h"

namespace mos6502 {
namespace detail {

// Base cycle count of every opcode, 0 for the 105 undocumented ones.
inline constexpr std::array<std::uint8_t, 256> kBaseCycles = {{
    // x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    7, 6, 0, 0, 0, 3, 5, 0, 3, 2, 2, 0, 0, 4, 6, 0,  // 0x: BRK ORA ASL PHP
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // 1x: BPL ORA ASL CLC
    6, 6, 0, 0, 3, 3, 5, 0, 4, 2, 2, 0, 4, 4, 6, 0,  // 2x: JSR AND BIT ROL PLP
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // 3x: BMI AND ROL SEC
    6, 6, 0, 0, 0, 3, 5, 0, 3, 2, 2, 0, 3, 4, 6, 0,  // 4x: RTI EOR LSR PHA JMP
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // 5x: BVC EOR LSR CLI
    6, 6, 0, 0, 0, 3, 5, 0, 4, 2, 2, 0, 5, 4, 6, 0,  // 6x: RTS ADC ROR PLA JMP()
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // 7x: BVS ADC ROR SEI
    0, 6, 0, 0, 3, 3, 3, 0, 2, 0, 2, 0, 4, 4, 4, 0,  // 8x: STA STX STY DEY TXA
    2, 6, 0, 0, 4, 4, 4, 0, 2, 5, 2, 0, 0, 5, 0, 0,  // 9x: BCC STA STX STY TYA TXS
    2, 6, 2, 0, 3, 3, 3, 0, 2, 2, 2, 0, 4, 4, 4, 0,  // Ax: LDA LDX LDY TAY TAX
    2, 5, 0, 0, 4, 4, 4, 0, 2, 4, 2, 0, 4, 4, 4, 0,  // Bx: BCS LDA LDX LDY CLV TSX
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // Cx: CPY CMP DEC INY DEX
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // Dx: BNE CMP DEC CLD
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // Ex: CPX SBC INC INX NOP
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // Fx: BEQ SBC INC SED
}};

inline constexpr std::uint16_t kStackPage = 0x0100;
inline constexpr std::uint16_t kIrqVector = 0xFFFE;  // shared by IRQ and BRK

// The value of a byte read as two's complement.
constexpr int signed_value(std::uint8_t value) {
    return value < 0x80 ? value : value - 0x100;
}

constexpr bool crosses_page(std::uint16_t from, std::uint16_t to) {
    return ((from ^ to) & 0xFF00) != 0;
}

template <class Bus>
struct Core {
    Bus& bus;
    std::uint16_t pc;
    std::uint8_t &a, &x, &y, &s, &p;  // the caller's registers
    unsigned extra_cycles = 0;

    // The instruction stream.
    std::uint8_t fetch_byte() { return bus.fetch(pc++); }
    std::uint16_t fetch_word() {
        const std::uint8_t low = fetch_byte();
        const std::uint8_t high = fetch_byte();
        return static_cast<std::uint16_t>(low | high << 8);
    }

    std::uint8_t read(std::uint16_t address) { return bus.read(address); }
    void write(std::uint16_t address, std::uint8_t value) { bus.write(address, value); }

    // Addressing modes: each fetches its operand and returns the effective
    // address. The _read forms charge the page-crossing cycle.
    std::uint16_t zero_page() { return fetch_byte(); }
    std::uint16_t zero_page_indexed(std::uint8_t index) {
        return static_cast<std::uint8_t>(fetch_byte() + index);  // stays in page zero
    }
    std::uint16_t absolute() { return fetch_word(); }
    std::uint16_t absolute_indexed(std::uint8_t index) {
        return static_cast<std::uint16_t>(fetch_word() + index);
    }
    std::uint16_t absolute_indexed_read(std::uint8_t index) {
        const std::uint16_t base = fetch_word();
        const auto address = static_cast<std::uint16_t>(base + index);
        extra_cycles += crosses_page(base, address);
        return address;
    }
    // A pointer in page zero; its high byte at 0xFF wraps to 0x00.
    std::uint16_t zero_page_pointer(std::uint8_t location) {
        const std::uint8_t low = read(location);
        const std::uint8_t high = read(static_cast<std::uint8_t>(location + 1));
        return static_cast<std::uint16_t>(low | high << 8);
    }
    std::uint16_t indexed_indirect() {  // (zp,X)
        return zero_page_pointer(static_cast<std::uint8_t>(fetch_byte() + x));
    }
    std::uint16_t indirect_indexed() {  // (zp),Y
        return static_cast<std::uint16_t>(zero_page_pointer(fetch_byte()) + y);
    }
    std::uint16_t indirect_indexed_read() {
        const std::uint16_t base = zero_page_pointer(fetch_byte());
        const auto address = static_cast<std::uint16_t>(base + y);
        extra_cycles += crosses_page(base, address);
        return address;
    }

    // Flags.
    void set_flag(std::uint8_t flag, bool on) {
        p = static_cast<std::uint8_t>(on ? p | flag : p & ~flag);
    }
    std::uint8_t set_nz(std::uint8_t value) {
        p = static_cast<std::uint8_t>((p & ~(FlagNegative | FlagZero)) | (value & FlagNegative) |
                                      (value == 0 ? FlagZero : 0));
        return value;
    }

    // The stack: page one, S pointing at the next free byte.
    void push(std::uint8_t value) { write(static_cast<std::uint16_t>(kStackPage | s--), value); }
    std::uint8_t pull() { return read(static_cast<std::uint16_t>(kStackPage | ++s)); }
    void push_word(std::uint16_t value) {
        push(static_cast<std::uint8_t>(value >> 8));
        push(static_cast<std::uint8_t>(value));
    }
    [[gnu::always_inline]] std::uint16_t pull_word() {
        const std::uint8_t low = pull();
        const std::uint8_t high = pull();
        return static_cast<std::uint16_t>(low | high << 8);
    }
    // P as it is pushed, and as it is taken back: B exists only on the stack,
    // bit 5 always reads as 1.
    std::uint8_t pushed_status() const { return static_cast<std::uint8_t>(p | FlagBreak | FlagUnused); }
    void pull_status() { p = static_cast<std::uint8_t>((pull() & ~FlagBreak) | FlagUnused); }

    // Operations.
    [[gnu::always_inline]] void adc(std::uint8_t value) {
        const int carry = p & FlagCarry;
        const int binary = a + value + carry;
        if (!(p & FlagDecimal)) {
            set_flag(FlagCarry, binary > 0xFF);
            set_flag(FlagOverflow, (~(a ^ value) & (a ^ binary) & 0x80) != 0);
            a = set_nz(static_cast<std::uint8_t>(binary));
            return;
        }
        int low = (a & 0x0F) + (value & 0x0F) + carry;
        if (low >= 0x0A) low = ((low + 0x06) & 0x0F) + 0x10;
        int sum = (a & 0xF0) + (value & 0xF0) + low;
        const int signed_sum = signed_value(a & 0xF0) + signed_value(value & 0xF0) + low;
        set_flag(FlagZero, (binary & 0xFF) == 0);
        set_flag(FlagNegative, (sum & 0x80) != 0);
        set_flag(FlagOverflow, signed_sum < -128 || signed_sum > 127);
        if (sum >= 0xA0) sum += 0x60;
        set_flag(FlagCarry, sum > 0xFF);
        a = static_cast<std::uint8_t>(sum);
    }
    [[gnu::always_inline]] void sbc(std::uint8_t value) {
        const int borrow = ~p & FlagCarry;
        const int binary = a - value - borrow;
        set_flag(FlagCarry, binary >= 0);
        set_flag(FlagOverflow, ((a ^ value) & (a ^ binary) & 0x80) != 0);
        set_nz(static_cast<std::uint8_t>(binary));
        if (!(p & FlagDecimal)) {
            a = static_cast<std::uint8_t>(binary);
            return;
        }
        int low = (a & 0x0F) - (value & 0x0F) - borrow;
        if (low < 0) low = ((low - 0x06) & 0x0F) - 0x10;
        int difference = (a & 0xF0) - (value & 0xF0) + low;
        if (difference < 0) difference -= 0x60;
        a = static_cast<std::uint8_t>(difference & 0xFF);
    }
    void compare(std::uint8_t reg, std::uint8_t value) {
        set_flag(FlagCarry, reg >= value);
        set_nz(static_cast<std::uint8_t>(reg - value));
    }
    void bit(std::uint8_t value) {
        p = static_cast<std::uint8_t>((p & ~(FlagNegative | FlagOverflow | FlagZero)) |
                                      (value & (FlagNegative | FlagOverflow)) |
                                      ((a & value) == 0 ? FlagZero : 0));
    }
    std::uint8_t asl(std::uint8_t value) {
        set_flag(FlagCarry, (value & 0x80) != 0);
        return set_nz(static_cast<std::uint8_t>(value << 1));
    }
    std::uint8_t lsr(std::uint8_t value) {
        set_flag(FlagCarry, (value & 0x01) != 0);
        return set_nz(static_cast<std::uint8_t>(value >> 1));
    }
    std::uint8_t rol(std::uint8_t value) {
        const int carry = p & FlagCarry;
        set_flag(FlagCarry, (value & 0x80) != 0);
        return set_nz(static_cast<std::uint8_t>(value << 1 | carry));
    }
    std::uint8_t ror(std::uint8_t value) {
        const int carry = p & FlagCarry;
        set_flag(FlagCarry, (value & 0x01) != 0);
        return set_nz(static_cast<std::uint8_t>(value >> 1 | carry << 7));
    }
    std::uint8_t inc(std::uint8_t value) { return set_nz(static_cast<std::uint8_t>(value + 1)); }
    std::uint8_t dec(std::uint8_t value) { return set_nz(static_cast<std::uint8_t>(value - 1)); }

    // Read-modify-write on memory: one read, one write. The kind of change
    // is a constant at every call, so the switch folds away.
    enum class Change { ShiftLeft, ShiftRight, RotateLeft, RotateRight, Increment, Decrement };
    [[gnu::always_inline]] void modify(std::uint16_t address, Change change) {
        const std::uint8_t value = read(address);
        switch (change) {
            case Change::ShiftLeft: write(address, asl(value)); break;
            case Change::ShiftRight: write(address, lsr(value)); break;
            case Change::RotateLeft: write(address, rol(value)); break;
            case Change::RotateRight: write(address, ror(value)); break;
            case Change::Increment: write(address, inc(value)); break;
            case Change::Decrement: write(address, dec(value)); break;
        }
    }

    void branch(bool taken) {
        const int offset = signed_value(fetch_byte());
        if (!taken) return;
        const auto target = static_cast<std::uint16_t>(pc + offset);
        extra_cycles += crosses_page(pc, target) ? 2 : 1;
        pc = target;
    }

    // Runs the instruction whose opcode has been fetched; false, having
    // done nothing, for an undocumented opcode.
    [[gnu::always_inline]] inline bool execute(std::uint8_t opcode);
};

template <class Bus>
bool Core<Bus>::execute(std::uint8_t opcode) {
    switch (opcode) {
        // Loads.
        case 0xA9: a = set_nz(fetch_byte()); break;
        case 0xA5: a = set_nz(read(zero_page())); break;
        case 0xB5: a = set_nz(read(zero_page_indexed(x))); break;
        case 0xAD: a = set_nz(read(absolute())); break;
        case 0xBD: a = set_nz(read(absolute_indexed_read(x))); break;
        case 0xB9: a = set_nz(read(absolute_indexed_read(y))); break;
        case 0xA1: a = set_nz(read(indexed_indirect())); break;
        case 0xB1: a = set_nz(read(indirect_indexed_read())); break;
        case 0xA2: x = set_nz(fetch_byte()); break;
        case 0xA6: x = set_nz(read(zero_page())); break;
        case 0xB6: x = set_nz(read(zero_page_indexed(y))); break;
        case 0xAE: x = set_nz(read(absolute())); break;
        case 0xBE: x = set_nz(read(absolute_indexed_read(y))); break;
        case 0xA0: y = set_nz(fetch_byte()); break;
        case 0xA4: y = set_nz(read(zero_page())); break;
        case 0xB4: y = set_nz(read(zero_page_indexed(x))); break;
        case 0xAC: y = set_nz(read(absolute())); break;
        case 0xBC: y = set_nz(read(absolute_indexed_read(x))); break;

        // Stores.
        case 0x85: write(zero_page(), a); break;
        case 0x95: write(zero_page_indexed(x), a); break;
        case 0x8D: write(absolute(), a); break;
        case 0x9D: write(absolute_indexed(x), a); break;
        case 0x99: write(absolute_indexed(y), a); break;
        case 0x81: write(indexed_indirect(), a); break;
        case 0x91: write(indirect_indexed(), a); break;
        case 0x86: write(zero_page(), x); break;
        case 0x96: write(zero_page_indexed(y), x); break;
        case 0x8E: write(absolute(), x); break;
        case 0x84: write(zero_page(), y); break;
        case 0x94: write(zero_page_indexed(x), y); break;
        case 0x8C: write(absolute(), y); break;

        // Transfers and the stack.
        case 0xAA: x = set_nz(a); break;
        case 0xA8: y = set_nz(a); break;
        case 0x8A: a = set_nz(x); break;
        case 0x98: a = set_nz(y); break;
        case 0xBA: x = set_nz(s); break;
        case 0x9A: s = x; break;
        case 0x48: push(a); break;
        case 0x08: push(pushed_status()); break;
        case 0x68: a = set_nz(pull()); break;
        case 0x28: pull_status(); break;

        // Logic and arithmetic.
        case 0x29: a = set_nz(a & fetch_byte()); break;
        case 0x25: a = set_nz(a & read(zero_page())); break;
        case 0x35: a = set_nz(a & read(zero_page_indexed(x))); break;
        case 0x2D: a = set_nz(a & read(absolute())); break;
        case 0x3D: a = set_nz(a & read(absolute_indexed_read(x))); break;
        case 0x39: a = set_nz(a & read(absolute_indexed_read(y))); break;
        case 0x21: a = set_nz(a & read(indexed_indirect())); break;
        case 0x31: a = set_nz(a & read(indirect_indexed_read())); break;
        case 0x09: a = set_nz(a | fetch_byte()); break;
        case 0x05: a = set_nz(a | read(zero_page())); break;
        case 0x15: a = set_nz(a | read(zero_page_indexed(x))); break;
        case 0x0D: a = set_nz(a | read(absolute())); break;
        case 0x1D: a = set_nz(a | read(absolute_indexed_read(x))); break;
        case 0x19: a = set_nz(a | read(absolute_indexed_read(y))); break;
        case 0x01: a = set_nz(a | read(indexed_indirect())); break;
        case 0x11: a = set_nz(a | read(indirect_indexed_read())); break;
        case 0x49: a = set_nz(a ^ fetch_byte()); break;
        case 0x45: a = set_nz(a ^ read(zero_page())); break;
        case 0x55: a = set_nz(a ^ read(zero_page_indexed(x))); break;
        case 0x4D: a = set_nz(a ^ read(absolute())); break;
        case 0x5D: a = set_nz(a ^ read(absolute_indexed_read(x))); break;
        case 0x59: a = set_nz(a ^ read(absolute_indexed_read(y))); break;
        case 0x41: a = set_nz(a ^ read(indexed_indirect())); break;
        case 0x51: a = set_nz(a ^ read(indirect_indexed_read())); break;
        case 0x69: adc(fetch_byte()); break;
        case 0x65: adc(read(zero_page())); break;
        case 0x75: adc(read(zero_page_indexed(x))); break;
        case 0x6D: adc(read(absolute())); break;
        case 0x7D: adc(read(absolute_indexed_read(x))); break;
        case 0x79: adc(read(absolute_indexed_read(y))); break;
        case 0x61: adc(read(indexed_indirect())); break;
        case 0x71: adc(read(indirect_indexed_read())); break;
        case 0xE9: sbc(fetch_byte()); break;
        case 0xE5: sbc(read(zero_page())); break;
        case 0xF5: sbc(read(zero_page_indexed(x))); break;
        case 0xED: sbc(read(absolute())); break;
        case 0xFD: sbc(read(absolute_indexed_read(x))); break;
        case 0xF9: sbc(read(absolute_indexed_read(y))); break;
        case 0xE1: sbc(read(indexed_indirect())); break;
        case 0xF1: sbc(read(indirect_indexed_read())); break;
        case 0xC9: compare(a, fetch_byte()); break;
        case 0xC5: compare(a, read(zero_page())); break;
        case 0xD5: compare(a, read(zero_page_indexed(x))); break;
        case 0xCD: compare(a, read(absolute())); break;
        case 0xDD: compare(a, read(absolute_indexed_read(x))); break;
        case 0xD9: compare(a, read(absolute_indexed_read(y))); break;
        case 0xC1: compare(a, read(indexed_indirect())); break;
        case 0xD1: compare(a, read(indirect_indexed_read())); break;
        case 0xE0: compare(x, fetch_byte()); break;
        case 0xE4: compare(x, read(zero_page())); break;
        case 0xEC: compare(x, read(absolute())); break;
        case 0xC0: compare(y, fetch_byte()); break;
        case 0xC4: compare(y, read(zero_page())); break;
        case 0xCC: compare(y, read(absolute())); break;
        case 0x24: bit(read(zero_page())); break;
        case 0x2C: bit(read(absolute())); break;

        // Shifts, rotates, increments and decrements.
        case 0x0A: a = asl(a); break;
        case 0x06: modify(zero_page(), Change::ShiftLeft); break;
        case 0x16: modify(zero_page_indexed(x), Change::ShiftLeft); break;
        case 0x0E: modify(absolute(), Change::ShiftLeft); break;
        case 0x1E: modify(absolute_indexed(x), Change::ShiftLeft); break;
        case 0x4A: a = lsr(a); break;
        case 0x46: modify(zero_page(), Change::ShiftRight); break;
        case 0x56: modify(zero_page_indexed(x), Change::ShiftRight); break;
        case 0x4E: modify(absolute(), Change::ShiftRight); break;
        case 0x5E: modify(absolute_indexed(x), Change::ShiftRight); break;
        case 0x2A: a = rol(a); break;
        case 0x26: modify(zero_page(), Change::RotateLeft); break;
        case 0x36: modify(zero_page_indexed(x), Change::RotateLeft); break;
        case 0x2E: modify(absolute(), Change::RotateLeft); break;
        case 0x3E: modify(absolute_indexed(x), Change::RotateLeft); break;
        case 0x6A: a = ror(a); break;
        case 0x66: modify(zero_page(), Change::RotateRight); break;
        case 0x76: modify(zero_page_indexed(x), Change::RotateRight); break;
        case 0x6E: modify(absolute(), Change::RotateRight); break;
        case 0x7E: modify(absolute_indexed(x), Change::RotateRight); break;
        case 0xE6: modify(zero_page(), Change::Increment); break;
        case 0xF6: modify(zero_page_indexed(x), Change::Increment); break;
        case 0xEE: modify(absolute(), Change::Increment); break;
        case 0xFE: modify(absolute_indexed(x), Change::Increment); break;
        case 0xC6: modify(zero_page(), Change::Decrement); break;
        case 0xD6: modify(zero_page_indexed(x), Change::Decrement); break;
        case 0xCE: modify(absolute(), Change::Decrement); break;
        case 0xDE: modify(absolute_indexed(x), Change::Decrement); break;
        case 0xE8: x = inc(x); break;
        case 0xC8: y = inc(y); break;
        case 0xCA: x = dec(x); break;
        case 0x88: y = dec(y); break;

        // Flags.
        case 0x18: set_flag(FlagCarry, false); break;
        case 0x38: set_flag(FlagCarry, true); break;
        case 0x58: set_flag(FlagInterrupt, false); break;
        case 0x78: set_flag(FlagInterrupt, true); break;
        case 0xB8: set_flag(FlagOverflow, false); break;
        case 0xD8: set_flag(FlagDecimal, false); break;
        case 0xF8: set_flag(FlagDecimal, true); break;

        // Branches.
        case 0x10: branch(!(p & FlagNegative)); break;
        case 0x30: branch(p & FlagNegative); break;
        case 0x50: branch(!(p & FlagOverflow)); break;
        case 0x70: branch(p & FlagOverflow); break;
        case 0x90: branch(!(p & FlagCarry)); break;
        case 0xB0: branch(p & FlagCarry); break;
        case 0xD0: branch(!(p & FlagZero)); break;
        case 0xF0: branch(p & FlagZero); break;

        // Jumps, calls, returns and BRK.
        case 0x4C: pc = absolute(); break;
        case 0x6C: {
            // The NMOS part does not carry into the pointer's high byte:
            // JMP (0x30FF) takes its target from 0x30FF and 0x3000.
            const std::uint16_t pointer = absolute();
            const std::uint8_t low = read(pointer);
            const std::uint8_t high =
                read(static_cast<std::uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF)));
            pc = static_cast<std::uint16_t>(low | high << 8);
            break;
        }
        case 0x20: {
            // The return address pushed is that of JSR's last byte.
            const std::uint16_t target = absolute();
            push_word(static_cast<std::uint16_t>(pc - 1));
            pc = target;
            break;
        }
        case 0x60: pc = static_cast<std::uint16_t>(pull_word() + 1); break;
        case 0x40:
            pull_status();
            pc = pull_word();
            break;
        case 0x00: {
            // BRK skips a padding byte: it pushes the address of the opcode
            // plus two, then P with B set, and enters through the IRQ vector.
            push_word(static_cast<std::uint16_t>(pc + 1));
            push(pushed_status());
            set_flag(FlagInterrupt, true);
            const std::uint8_t low = read(kIrqVector);
            const std::uint8_t high = read(kIrqVector + 1);
            pc = static_cast<std::uint16_t>(low | high << 8);
            break;
        }
        case 0xEA: break;  // NOP

        default: return false;
    }
    return true;
}

}  // namespace detail

// Flattened: GCC otherwise stops inlining the helpers once a translation
// unit holds a few instantiations of this switch. Everything the bus calls is
// inlined too, so a bus keeps its rare slow paths (reports, errors) in
// functions defined in another file or marked [[gnu::noinline]].
template <class Bus>
[[gnu::flatten]] StepStatus step(Cpu& cpu, Bus& bus) {
    const std::uint8_t opcode = bus.fetch(cpu.pc);
    detail::Core<Bus> core{bus, static_cast<std::uint16_t>(cpu.pc + 1), cpu.a, cpu.x, cpu.y, cpu.s, cpu.p};
    // The two counters are updated in different blocks on purpose: stored
    // together, compilers merge them into one 16-byte vector store, and a
    // caller that then reads cpu.instructions (a step limit) waits for that
    // store to reach the cache instead of taking it from the store buffer.
    ++cpu.instructions;
    if (!core.execute(opcode)) {
        --cpu.instructions;
        return StepStatus::UndocumentedOpcode;
    }
    cpu.pc = core.pc;
    cpu.cycles += detail::kBaseCycles[opcode] + core.extra_cycles;
    return StepStatus::Executed;
}

}  // namespace mos6502

#endif
