// How step runs one instruction of the NMOS 6502 or of the 65C02.
//
// One switch on the opcode does the decoding; every addressing mode and
// operation is a small inline member of Core, so that with the bus a template
// parameter an instruction compiles to straight-line code with no calls.
// The model is a template parameter too: each difference of the 65C02 is an
// if constexpr on it, and the opcodes the 65C02 adds have a switch of their
// own behind the first one's default case, so that the NMOS 6502 compiles to
// the code it had before the 65C02 was modelled (bench/cpu_speed times both).
//
// Core works on its own copy of the registers, by value, and step writes
// them back when the instruction is done. A run loop that inlines step and
// keeps its Cpu in a local (the Apple II check does) then has the registers
// in machine registers from one instruction to the next; bench/cpu_speed
// runs its copy loop that way. A caller that calls step out of line (only
// the unit tests do) pays for it, loading and storing the registers at every
// instruction: the figures of both are in CONTRIBUTING.md.
// Each case returns its own cycle count, the table entry of a constant
// opcode plus the penalties it ran into, so the count folds into the case.
// The switch's default case touches nothing and step takes back the one
// counter it bumped early, so an opcode the model does not define leaves the
// Cpu as it was. Every helper is forced inline: compilers decline to inline
// some into so large a switch, and a single call would put the Core in
// memory and cost every instruction a dozen loads and stores.
//
// Bus traffic: opcode and operand bytes go through fetch; data, pointers,
// stack pulls and vectors through read; stores and pushes through write; a
// taken branch's dummy reads through dummy_read. The real chip's other dummy
// cycles are not modelled: no read of the next byte by a one-byte
// instruction or of BRK's padding byte, no read of the unfixed address when
// an index carries into the next page (the 65C02 reads the instruction's
// last byte there instead), no read of the stack before a pull, and no
// second write (NMOS) or second read (65C02) by read-modify-write
// instructions. The bus sees each byte that the instruction means to use,
// once.
//
// Leaving those out is safe for a bus whose side effects lie above the code,
// as the Apple II's I/O at C000 lies above RAM: each lands in the page of
// the instruction, of the stack, or below the address the instruction means
// (an indexed read that carries reads the page below first). A taken branch
// is the exception, so its reads are modelled: it reads the byte after it,
// and, when it crosses a page, once more. There the NMOS 6502 reads its
// target's low byte in the page of the byte after it, which for a branch
// backwards is its target plus 100; the 65C02 never puts such a half-made
// address on the bus and reads the byte after it a second time. A branch at
// BFFE thus reads C000, and on the NMOS part a branch back into page BF also
// C0xx, a soft switch (a branch back to BF83 reads C083, which switches the
// language card). The cost is a compare in the bus on each taken branch.
//
// Timing: the base counts of the data sheets; one more when abs,X, abs,Y,
// or (zp),Y crosses a page on an instruction that only reads (stores and
// read-modify-write instructions always take the longer count, which is
// their base count, but for the 65C02's ASL, LSR, ROL and ROR abs,X: one
// cycle fewer unless they cross); one more for a taken branch and another if
// it lands in a different page from the instruction that follows it. The
// 65C02 takes one cycle more than the NMOS part for JMP (abs), and for ADC
// and SBC in decimal mode.
//
// Decimal mode on the NMOS part: for valid BCD operands the result and carry
// are the decimal ones; Z comes from the binary sum, and N and V from the sum
// after the low digit's adjustment but before the high digit's; SBC sets
// every flag from the binary difference. The 65C02 gives the same result and
// carry (V as the NMOS part does), but sets N and Z from the result. BRK
// leaves D alone on the NMOS part; the 65C02 clears it. The 65C02 also fixes
// JMP (abs) with its pointer at the end of a page.
#ifndef TAILPACK_MOS6502_CPU6502_STEP_H
#define TAILPACK_MOS6502_CPU6502_STEP_H

#include <array>
#include <cstdint>

#include "common/compiler.h"
#include "mos6502/cpu6502.h"

namespace mos6502 {
namespace detail {

// Base cycle count of every NMOS 6502 opcode, 0 for the 105 undocumented
// ones.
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

// The 65C02's: the NMOS part's where they agree, its own where they differ,
// and its additions; 0 for the 78 opcodes it does not define (the Rockwell
// and WDC bit instructions, WAI and STP, which the enhanced IIe's 65C02
// lacks, among them).
constexpr std::array<std::uint8_t, 256> cycles_of_65c02()
{
    std::array<std::uint8_t, 256> cycles = kBaseCycles;
    cycles[0x6C] = 6;  // JMP (abs), which carries into the pointer's high byte
    // ASL, ROL, LSR, ROR abs,X: one more when they cross a page. INC and DEC
    // abs,X keep their 7.
    cycles[0x1E] = cycles[0x3E] = cycles[0x5E] = cycles[0x7E] = 6;
    cycles[0x80] = 2;                 // BRA, always taken: 3, and 4 across a page
    cycles[0x64] = 3;                 // STZ zp
    cycles[0x74] = 4;                 // STZ zp,X
    cycles[0x9C] = 4;                 // STZ abs
    cycles[0x9E] = 5;                 // STZ abs,X
    cycles[0xDA] = cycles[0x5A] = 3;  // PHX, PHY
    cycles[0xFA] = cycles[0x7A] = 4;  // PLX, PLY
    for (const unsigned zp_indirect : {0x12u, 0x32u, 0x52u, 0x72u, 0x92u, 0xB2u, 0xD2u, 0xF2u})
        cycles[zp_indirect] = 5;      // ORA, AND, EOR, ADC, STA, LDA, CMP, SBC (zp)
    cycles[0x1A] = cycles[0x3A] = 2;  // INC A, DEC A
    cycles[0x04] = cycles[0x14] = 5;  // TSB zp, TRB zp
    cycles[0x0C] = cycles[0x1C] = 6;  // TSB abs, TRB abs
    cycles[0x89] = 2;                 // BIT #
    cycles[0x34] = 4;                 // BIT zp,X
    cycles[0x3C] = 4;                 // BIT abs,X, one more across a page
    cycles[0x7C] = 6;                 // JMP (abs,X)
    return cycles;
}
inline constexpr std::array<std::uint8_t, 256> kBaseCycles65C02 = cycles_of_65c02();

template <Model M>
constexpr const std::array<std::uint8_t, 256>& base_cycles()
{
    return M == Model::Cmos65C02 ? kBaseCycles65C02 : kBaseCycles;
}

inline constexpr std::uint16_t kIrqVector = 0xFFFE;  // shared by IRQ and BRK

// The value of a byte read as two's complement.
constexpr int signed_value(std::uint8_t value)
{
    return value < 0x80 ? value : value - 0x100;
}

constexpr bool crosses_page(std::uint16_t from, std::uint16_t to)
{
    return ((from ^ to) & 0xFF00) != 0;
}

// N and Z as a result byte sets them.
constexpr std::array<std::uint8_t, 256> negative_zero_flags()
{
    std::array<std::uint8_t, 256> flags{};
    for (unsigned value = 0; value < 256; ++value)
        flags[value] = static_cast<std::uint8_t>((value & FlagNegative) | (value == 0 ? FlagZero : 0));
    return flags;
}
inline constexpr std::array<std::uint8_t, 256> kNegativeZero = negative_zero_flags();

template <Model M, class Bus>
struct Core {
    static constexpr bool kCmos = M == Model::Cmos65C02;
    Bus& bus;
    std::uint16_t pc;
    std::uint8_t a, x, y, s, p;
    unsigned extra_cycles = 0;

    // The instruction stream.
    TAILPACK_ALWAYS_INLINE std::uint8_t fetch_byte() { return bus.fetch(pc++); }
    TAILPACK_ALWAYS_INLINE std::uint16_t fetch_word()
    {
        const std::uint8_t low = fetch_byte();
        const std::uint8_t high = fetch_byte();
        return static_cast<std::uint16_t>(low | high << 8);
    }

    TAILPACK_ALWAYS_INLINE std::uint8_t read(std::uint16_t address) { return bus.read(address); }
    TAILPACK_ALWAYS_INLINE void write(std::uint16_t address, std::uint8_t value) { bus.write(address, value); }

    // Addressing modes: each fetches its operand and returns the effective
    // address. The _read forms charge the page-crossing cycle.
    TAILPACK_ALWAYS_INLINE std::uint16_t zero_page() { return fetch_byte(); }
    TAILPACK_ALWAYS_INLINE std::uint16_t zero_page_indexed(std::uint8_t index)
    {
        return static_cast<std::uint8_t>(fetch_byte() + index);  // stays in page zero
    }
    TAILPACK_ALWAYS_INLINE std::uint16_t absolute() { return fetch_word(); }
    TAILPACK_ALWAYS_INLINE std::uint16_t absolute_indexed(std::uint8_t index)
    {
        return static_cast<std::uint16_t>(fetch_word() + index);
    }
    TAILPACK_ALWAYS_INLINE std::uint16_t absolute_indexed_read(std::uint8_t index)
    {
        const std::uint16_t base = fetch_word();
        const auto address = static_cast<std::uint16_t>(base + index);
        extra_cycles += crosses_page(base, address);
        return address;
    }
    // abs,X for ASL, LSR, ROL and ROR, which on the 65C02 take a cycle more
    // only when they cross a page.
    TAILPACK_ALWAYS_INLINE std::uint16_t absolute_indexed_shift(std::uint8_t index)
    {
        if constexpr (kCmos)
            return absolute_indexed_read(index);
        return absolute_indexed(index);
    }
    // A pointer in page zero; its high byte at 0xFF wraps to 0x00.
    TAILPACK_ALWAYS_INLINE std::uint16_t zero_page_pointer(std::uint8_t location)
    {
        const std::uint8_t low = read(location);
        const std::uint8_t high = read(static_cast<std::uint8_t>(location + 1));
        return static_cast<std::uint16_t>(low | high << 8);
    }
    // (zp,X)
    TAILPACK_ALWAYS_INLINE std::uint16_t indexed_indirect()
    {
        return zero_page_pointer(static_cast<std::uint8_t>(fetch_byte() + x));
    }
    // (zp), the 65C02's
    TAILPACK_ALWAYS_INLINE std::uint16_t zero_page_indirect() { return zero_page_pointer(fetch_byte()); }
    // (zp),Y
    TAILPACK_ALWAYS_INLINE std::uint16_t indirect_indexed()
    {
        return static_cast<std::uint16_t>(zero_page_pointer(fetch_byte()) + y);
    }
    TAILPACK_ALWAYS_INLINE std::uint16_t indirect_indexed_read()
    {
        const std::uint16_t base = zero_page_pointer(fetch_byte());
        const auto address = static_cast<std::uint16_t>(base + y);
        extra_cycles += crosses_page(base, address);
        return address;
    }

    // Flags.
    TAILPACK_ALWAYS_INLINE void set_flag(std::uint8_t flag, bool on)
    {
        p = static_cast<std::uint8_t>(on ? p | flag : p & ~flag);
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t set_nz(std::uint8_t value)
    {
        p = static_cast<std::uint8_t>((p & ~(FlagNegative | FlagZero)) | kNegativeZero[value]);
        return value;
    }

    // The stack: page one, S pointing at the next free byte.
    TAILPACK_ALWAYS_INLINE void push(std::uint8_t value) { write(static_cast<std::uint16_t>(kStackPage | s--), value); }
    TAILPACK_ALWAYS_INLINE std::uint8_t pull() { return read(static_cast<std::uint16_t>(kStackPage | ++s)); }
    TAILPACK_ALWAYS_INLINE void push_word(std::uint16_t value)
    {
        push(static_cast<std::uint8_t>(value >> 8));
        push(static_cast<std::uint8_t>(value));
    }
    TAILPACK_ALWAYS_INLINE std::uint16_t pull_word()
    {
        const std::uint8_t low = pull();
        const std::uint8_t high = pull();
        return static_cast<std::uint16_t>(low | high << 8);
    }
    // P as it is pushed, and as it is taken back: B exists only on the stack,
    // bit 5 always reads as 1.
    TAILPACK_ALWAYS_INLINE std::uint8_t pushed_status() const
    {
        return static_cast<std::uint8_t>(p | FlagBreak | FlagUnused);
    }
    TAILPACK_ALWAYS_INLINE void pull_status() { p = static_cast<std::uint8_t>((pull() & ~FlagBreak) | FlagUnused); }

    // Operations.
    TAILPACK_ALWAYS_INLINE void adc(std::uint8_t value)
    {
        const int carry = p & FlagCarry;
        const int binary = a + value + carry;
        if (!(p & FlagDecimal)) {
            set_flag(FlagCarry, binary > 0xFF);
            set_flag(FlagOverflow, (~(a ^ value) & (a ^ binary) & 0x80) != 0);
            a = set_nz(static_cast<std::uint8_t>(binary));
            return;
        }
        int low = (a & 0x0F) + (value & 0x0F) + carry;
        if (low >= 0x0A)
            low = ((low + 0x06) & 0x0F) + 0x10;
        int sum = (a & 0xF0) + (value & 0xF0) + low;
        const int signed_sum = signed_value(a & 0xF0) + signed_value(value & 0xF0) + low;
        if constexpr (!kCmos) {
            set_flag(FlagZero, (binary & 0xFF) == 0);
            set_flag(FlagNegative, (sum & 0x80) != 0);
        }
        set_flag(FlagOverflow, signed_sum < -128 || signed_sum > 127);
        if (sum >= 0xA0)
            sum += 0x60;
        set_flag(FlagCarry, sum > 0xFF);
        a = static_cast<std::uint8_t>(sum);
        if constexpr (kCmos) {
            set_nz(a);
            ++extra_cycles;
        }
    }
    TAILPACK_ALWAYS_INLINE void sbc(std::uint8_t value)
    {
        const int borrow = ~p & FlagCarry;
        const int binary = a - value - borrow;
        set_flag(FlagCarry, binary >= 0);
        set_flag(FlagOverflow, ((a ^ value) & (a ^ binary) & 0x80) != 0);
        set_nz(static_cast<std::uint8_t>(binary));
        if (!(p & FlagDecimal)) {
            a = static_cast<std::uint8_t>(binary);
            return;
        }
        if constexpr (kCmos) {
            // The 65C02 adjusts the whole difference, then its low digit.
            int difference = binary;
            if (difference < 0)
                difference -= 0x60;
            if ((a & 0x0F) - (value & 0x0F) - borrow < 0)
                difference -= 0x06;
            a = set_nz(static_cast<std::uint8_t>(difference & 0xFF));
            ++extra_cycles;
            return;
        }
        int low = (a & 0x0F) - (value & 0x0F) - borrow;
        if (low < 0)
            low = ((low - 0x06) & 0x0F) - 0x10;
        int difference = (a & 0xF0) - (value & 0xF0) + low;
        if (difference < 0)
            difference -= 0x60;
        a = static_cast<std::uint8_t>(difference & 0xFF);
    }
    TAILPACK_ALWAYS_INLINE void compare(std::uint8_t reg, std::uint8_t value)
    {
        set_flag(FlagCarry, reg >= value);
        set_nz(static_cast<std::uint8_t>(reg - value));
    }
    TAILPACK_ALWAYS_INLINE void bit(std::uint8_t value)
    {
        p = static_cast<std::uint8_t>((p & ~(FlagNegative | FlagOverflow | FlagZero)) |
                                      (value & (FlagNegative | FlagOverflow)) | ((a & value) == 0 ? FlagZero : 0));
    }
    // BIT #, the 65C02's, sets only Z.
    TAILPACK_ALWAYS_INLINE void bit_immediate(std::uint8_t value) { set_flag(FlagZero, (a & value) == 0); }
    // TSB and TRB, the 65C02's: Z as BIT sets it, then A's bits set or
    // cleared in memory.
    TAILPACK_ALWAYS_INLINE void test_and_set(std::uint16_t address)
    {
        const std::uint8_t value = read(address);
        set_flag(FlagZero, (a & value) == 0);
        write(address, static_cast<std::uint8_t>(value | a));
    }
    TAILPACK_ALWAYS_INLINE void test_and_reset(std::uint16_t address)
    {
        const std::uint8_t value = read(address);
        set_flag(FlagZero, (a & value) == 0);
        write(address, static_cast<std::uint8_t>(value & ~a));
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t asl(std::uint8_t value)
    {
        set_flag(FlagCarry, (value & 0x80) != 0);
        return set_nz(static_cast<std::uint8_t>(value << 1));
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t lsr(std::uint8_t value)
    {
        set_flag(FlagCarry, (value & 0x01) != 0);
        return set_nz(static_cast<std::uint8_t>(value >> 1));
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t rol(std::uint8_t value)
    {
        const int carry = p & FlagCarry;
        set_flag(FlagCarry, (value & 0x80) != 0);
        return set_nz(static_cast<std::uint8_t>(value << 1 | carry));
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t ror(std::uint8_t value)
    {
        const int carry = p & FlagCarry;
        set_flag(FlagCarry, (value & 0x01) != 0);
        return set_nz(static_cast<std::uint8_t>(value >> 1 | carry << 7));
    }
    TAILPACK_ALWAYS_INLINE std::uint8_t inc(std::uint8_t value) { return set_nz(static_cast<std::uint8_t>(value + 1)); }
    TAILPACK_ALWAYS_INLINE std::uint8_t dec(std::uint8_t value) { return set_nz(static_cast<std::uint8_t>(value - 1)); }

    // Read-modify-write on memory: one read, one write. The kind of change
    // is a constant at every call, so the switch folds away.
    enum class Change { ShiftLeft, ShiftRight, RotateLeft, RotateRight, Increment, Decrement };
    TAILPACK_ALWAYS_INLINE void modify(std::uint16_t address, Change change)
    {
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

    // A taken branch reads the byte after it while it adds the offset and,
    // when the target lies in another page, reads once more while it fixes
    // the carry: on the NMOS part the target's low byte in the page of the
    // byte after it, on the 65C02 the byte after it again. The bus sees
    // these dummy reads.
    TAILPACK_ALWAYS_INLINE void branch(bool taken)
    {
        const int offset = signed_value(fetch_byte());
        if (!taken)
            return;
        const auto target = static_cast<std::uint16_t>(pc + offset);
        bus.dummy_read(pc);
        const bool crosses = crosses_page(pc, target);
        if (crosses) {
            if constexpr (kCmos)
                bus.dummy_read(pc);
            else
                bus.dummy_read(static_cast<std::uint16_t>((pc & 0xFF00) | (target & 0x00FF)));
        }
        extra_cycles += crosses ? 2u : 1u;
        pc = target;
    }

    // The cycles of the instruction that has run: its base count, a
    // constant at each call, and the penalties it ran into.
    TAILPACK_ALWAYS_INLINE unsigned took(std::uint8_t opcode) const { return base_cycles<M>()[opcode] + extra_cycles; }

    // Runs the instruction whose opcode has been fetched and returns its
    // cycles; 0, having done nothing, for an opcode the model does not
    // define.
    TAILPACK_ALWAYS_INLINE inline unsigned execute(std::uint8_t opcode);
    // The same for the opcodes that the 65C02 adds: 0 on the NMOS part.
    TAILPACK_ALWAYS_INLINE inline unsigned execute_added(std::uint8_t opcode);
};

template <Model M, class Bus>
unsigned Core<M, Bus>::execute(std::uint8_t opcode)
{
    switch (opcode) {
    // Loads.
    case 0xA9: a = set_nz(fetch_byte()); return took(0xA9);
    case 0xA5: a = set_nz(read(zero_page())); return took(0xA5);
    case 0xB5: a = set_nz(read(zero_page_indexed(x))); return took(0xB5);
    case 0xAD: a = set_nz(read(absolute())); return took(0xAD);
    case 0xBD: a = set_nz(read(absolute_indexed_read(x))); return took(0xBD);
    case 0xB9: a = set_nz(read(absolute_indexed_read(y))); return took(0xB9);
    case 0xA1: a = set_nz(read(indexed_indirect())); return took(0xA1);
    case 0xB1: a = set_nz(read(indirect_indexed_read())); return took(0xB1);
    case 0xA2: x = set_nz(fetch_byte()); return took(0xA2);
    case 0xA6: x = set_nz(read(zero_page())); return took(0xA6);
    case 0xB6: x = set_nz(read(zero_page_indexed(y))); return took(0xB6);
    case 0xAE: x = set_nz(read(absolute())); return took(0xAE);
    case 0xBE: x = set_nz(read(absolute_indexed_read(y))); return took(0xBE);
    case 0xA0: y = set_nz(fetch_byte()); return took(0xA0);
    case 0xA4: y = set_nz(read(zero_page())); return took(0xA4);
    case 0xB4: y = set_nz(read(zero_page_indexed(x))); return took(0xB4);
    case 0xAC: y = set_nz(read(absolute())); return took(0xAC);
    case 0xBC: y = set_nz(read(absolute_indexed_read(x))); return took(0xBC);

    // Stores.
    case 0x85: write(zero_page(), a); return took(0x85);
    case 0x95: write(zero_page_indexed(x), a); return took(0x95);
    case 0x8D: write(absolute(), a); return took(0x8D);
    case 0x9D: write(absolute_indexed(x), a); return took(0x9D);
    case 0x99: write(absolute_indexed(y), a); return took(0x99);
    case 0x81: write(indexed_indirect(), a); return took(0x81);
    case 0x91: write(indirect_indexed(), a); return took(0x91);
    case 0x86: write(zero_page(), x); return took(0x86);
    case 0x96: write(zero_page_indexed(y), x); return took(0x96);
    case 0x8E: write(absolute(), x); return took(0x8E);
    case 0x84: write(zero_page(), y); return took(0x84);
    case 0x94: write(zero_page_indexed(x), y); return took(0x94);
    case 0x8C: write(absolute(), y); return took(0x8C);

    // Transfers and the stack.
    case 0xAA: x = set_nz(a); return took(0xAA);
    case 0xA8: y = set_nz(a); return took(0xA8);
    case 0x8A: a = set_nz(x); return took(0x8A);
    case 0x98: a = set_nz(y); return took(0x98);
    case 0xBA: x = set_nz(s); return took(0xBA);
    case 0x9A: s = x; return took(0x9A);
    case 0x48: push(a); return took(0x48);
    case 0x08: push(pushed_status()); return took(0x08);
    case 0x68: a = set_nz(pull()); return took(0x68);
    case 0x28: pull_status(); return took(0x28);

    // Logic and arithmetic.
    case 0x29: a = set_nz(a & fetch_byte()); return took(0x29);
    case 0x25: a = set_nz(a & read(zero_page())); return took(0x25);
    case 0x35: a = set_nz(a & read(zero_page_indexed(x))); return took(0x35);
    case 0x2D: a = set_nz(a & read(absolute())); return took(0x2D);
    case 0x3D: a = set_nz(a & read(absolute_indexed_read(x))); return took(0x3D);
    case 0x39: a = set_nz(a & read(absolute_indexed_read(y))); return took(0x39);
    case 0x21: a = set_nz(a & read(indexed_indirect())); return took(0x21);
    case 0x31: a = set_nz(a & read(indirect_indexed_read())); return took(0x31);
    case 0x09: a = set_nz(a | fetch_byte()); return took(0x09);
    case 0x05: a = set_nz(a | read(zero_page())); return took(0x05);
    case 0x15: a = set_nz(a | read(zero_page_indexed(x))); return took(0x15);
    case 0x0D: a = set_nz(a | read(absolute())); return took(0x0D);
    case 0x1D: a = set_nz(a | read(absolute_indexed_read(x))); return took(0x1D);
    case 0x19: a = set_nz(a | read(absolute_indexed_read(y))); return took(0x19);
    case 0x01: a = set_nz(a | read(indexed_indirect())); return took(0x01);
    case 0x11: a = set_nz(a | read(indirect_indexed_read())); return took(0x11);
    case 0x49: a = set_nz(a ^ fetch_byte()); return took(0x49);
    case 0x45: a = set_nz(a ^ read(zero_page())); return took(0x45);
    case 0x55: a = set_nz(a ^ read(zero_page_indexed(x))); return took(0x55);
    case 0x4D: a = set_nz(a ^ read(absolute())); return took(0x4D);
    case 0x5D: a = set_nz(a ^ read(absolute_indexed_read(x))); return took(0x5D);
    case 0x59: a = set_nz(a ^ read(absolute_indexed_read(y))); return took(0x59);
    case 0x41: a = set_nz(a ^ read(indexed_indirect())); return took(0x41);
    case 0x51: a = set_nz(a ^ read(indirect_indexed_read())); return took(0x51);
    case 0x69: adc(fetch_byte()); return took(0x69);
    case 0x65: adc(read(zero_page())); return took(0x65);
    case 0x75: adc(read(zero_page_indexed(x))); return took(0x75);
    case 0x6D: adc(read(absolute())); return took(0x6D);
    case 0x7D: adc(read(absolute_indexed_read(x))); return took(0x7D);
    case 0x79: adc(read(absolute_indexed_read(y))); return took(0x79);
    case 0x61: adc(read(indexed_indirect())); return took(0x61);
    case 0x71: adc(read(indirect_indexed_read())); return took(0x71);
    case 0xE9: sbc(fetch_byte()); return took(0xE9);
    case 0xE5: sbc(read(zero_page())); return took(0xE5);
    case 0xF5: sbc(read(zero_page_indexed(x))); return took(0xF5);
    case 0xED: sbc(read(absolute())); return took(0xED);
    case 0xFD: sbc(read(absolute_indexed_read(x))); return took(0xFD);
    case 0xF9: sbc(read(absolute_indexed_read(y))); return took(0xF9);
    case 0xE1: sbc(read(indexed_indirect())); return took(0xE1);
    case 0xF1: sbc(read(indirect_indexed_read())); return took(0xF1);
    case 0xC9: compare(a, fetch_byte()); return took(0xC9);
    case 0xC5: compare(a, read(zero_page())); return took(0xC5);
    case 0xD5: compare(a, read(zero_page_indexed(x))); return took(0xD5);
    case 0xCD: compare(a, read(absolute())); return took(0xCD);
    case 0xDD: compare(a, read(absolute_indexed_read(x))); return took(0xDD);
    case 0xD9: compare(a, read(absolute_indexed_read(y))); return took(0xD9);
    case 0xC1: compare(a, read(indexed_indirect())); return took(0xC1);
    case 0xD1: compare(a, read(indirect_indexed_read())); return took(0xD1);
    case 0xE0: compare(x, fetch_byte()); return took(0xE0);
    case 0xE4: compare(x, read(zero_page())); return took(0xE4);
    case 0xEC: compare(x, read(absolute())); return took(0xEC);
    case 0xC0: compare(y, fetch_byte()); return took(0xC0);
    case 0xC4: compare(y, read(zero_page())); return took(0xC4);
    case 0xCC: compare(y, read(absolute())); return took(0xCC);
    case 0x24: bit(read(zero_page())); return took(0x24);
    case 0x2C: bit(read(absolute())); return took(0x2C);

    // Shifts, rotates, increments and decrements.
    case 0x0A: a = asl(a); return took(0x0A);
    case 0x06: modify(zero_page(), Change::ShiftLeft); return took(0x06);
    case 0x16: modify(zero_page_indexed(x), Change::ShiftLeft); return took(0x16);
    case 0x0E: modify(absolute(), Change::ShiftLeft); return took(0x0E);
    case 0x1E: modify(absolute_indexed_shift(x), Change::ShiftLeft); return took(0x1E);
    case 0x4A: a = lsr(a); return took(0x4A);
    case 0x46: modify(zero_page(), Change::ShiftRight); return took(0x46);
    case 0x56: modify(zero_page_indexed(x), Change::ShiftRight); return took(0x56);
    case 0x4E: modify(absolute(), Change::ShiftRight); return took(0x4E);
    case 0x5E: modify(absolute_indexed_shift(x), Change::ShiftRight); return took(0x5E);
    case 0x2A: a = rol(a); return took(0x2A);
    case 0x26: modify(zero_page(), Change::RotateLeft); return took(0x26);
    case 0x36: modify(zero_page_indexed(x), Change::RotateLeft); return took(0x36);
    case 0x2E: modify(absolute(), Change::RotateLeft); return took(0x2E);
    case 0x3E: modify(absolute_indexed_shift(x), Change::RotateLeft); return took(0x3E);
    case 0x6A: a = ror(a); return took(0x6A);
    case 0x66: modify(zero_page(), Change::RotateRight); return took(0x66);
    case 0x76: modify(zero_page_indexed(x), Change::RotateRight); return took(0x76);
    case 0x6E: modify(absolute(), Change::RotateRight); return took(0x6E);
    case 0x7E: modify(absolute_indexed_shift(x), Change::RotateRight); return took(0x7E);
    case 0xE6: modify(zero_page(), Change::Increment); return took(0xE6);
    case 0xF6: modify(zero_page_indexed(x), Change::Increment); return took(0xF6);
    case 0xEE: modify(absolute(), Change::Increment); return took(0xEE);
    case 0xFE: modify(absolute_indexed(x), Change::Increment); return took(0xFE);
    case 0xC6: modify(zero_page(), Change::Decrement); return took(0xC6);
    case 0xD6: modify(zero_page_indexed(x), Change::Decrement); return took(0xD6);
    case 0xCE: modify(absolute(), Change::Decrement); return took(0xCE);
    case 0xDE: modify(absolute_indexed(x), Change::Decrement); return took(0xDE);
    case 0xE8: x = inc(x); return took(0xE8);
    case 0xC8: y = inc(y); return took(0xC8);
    case 0xCA: x = dec(x); return took(0xCA);
    case 0x88: y = dec(y); return took(0x88);

    // Flags.
    case 0x18: set_flag(FlagCarry, false); return took(0x18);
    case 0x38: set_flag(FlagCarry, true); return took(0x38);
    case 0x58: set_flag(FlagInterrupt, false); return took(0x58);
    case 0x78: set_flag(FlagInterrupt, true); return took(0x78);
    case 0xB8: set_flag(FlagOverflow, false); return took(0xB8);
    case 0xD8: set_flag(FlagDecimal, false); return took(0xD8);
    case 0xF8: set_flag(FlagDecimal, true); return took(0xF8);

    // Branches.
    case 0x10: branch(!(p & FlagNegative)); return took(0x10);
    case 0x30: branch(p & FlagNegative); return took(0x30);
    case 0x50: branch(!(p & FlagOverflow)); return took(0x50);
    case 0x70: branch(p & FlagOverflow); return took(0x70);
    case 0x90: branch(!(p & FlagCarry)); return took(0x90);
    case 0xB0: branch(p & FlagCarry); return took(0xB0);
    case 0xD0: branch(!(p & FlagZero)); return took(0xD0);
    case 0xF0: branch(p & FlagZero); return took(0xF0);

    // Jumps, calls, returns and BRK.
    case 0x4C: pc = absolute(); return took(0x4C);
    case 0x6C: {
        // The NMOS part does not carry into the pointer's high byte:
        // JMP (0x30FF) takes its target from 0x30FF and 0x3000. The 65C02
        // takes it from 0x30FF and 0x3100.
        const std::uint16_t pointer = absolute();
        const std::uint8_t low = read(pointer);
        const auto next =
            static_cast<std::uint16_t>(kCmos ? pointer + 1 : (pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
        const std::uint8_t high = read(next);
        pc = static_cast<std::uint16_t>(low | high << 8);
        return took(0x6C);
    }
    case 0x20: {
        // The return address pushed is that of JSR's last byte.
        const std::uint16_t target = absolute();
        push_word(static_cast<std::uint16_t>(pc - 1));
        pc = target;
        return took(0x20);
    }
    case 0x60: pc = static_cast<std::uint16_t>(pull_word() + 1); return took(0x60);
    case 0x40:
        pull_status();
        pc = pull_word();
        return took(0x40);
    case 0x00: {
        // BRK skips a padding byte: it pushes the address of the opcode
        // plus two, then P with B set, and enters through the IRQ vector.
        push_word(static_cast<std::uint16_t>(pc + 1));
        push(pushed_status());
        set_flag(FlagInterrupt, true);
        if constexpr (kCmos)
            set_flag(FlagDecimal, false);
        const std::uint8_t low = read(kIrqVector);
        const std::uint8_t high = read(kIrqVector + 1);
        pc = static_cast<std::uint16_t>(low | high << 8);
        return took(0x00);
    }
    case 0xEA: return took(0xEA);  // NOP

    default: return execute_added(opcode);
    }
}

template <Model M, class Bus>
unsigned Core<M, Bus>::execute_added(std::uint8_t opcode)
{
    if constexpr (!kCmos) {
        static_cast<void>(opcode);
        return 0;
    } else {
        switch (opcode) {
        case 0x80:
            branch(true);
            return took(0x80);  // BRA

        // Stores of zero, and the stack for X and Y.
        case 0x64: write(zero_page(), 0); return took(0x64);
        case 0x74: write(zero_page_indexed(x), 0); return took(0x74);
        case 0x9C: write(absolute(), 0); return took(0x9C);
        case 0x9E: write(absolute_indexed(x), 0); return took(0x9E);
        case 0xDA: push(x); return took(0xDA);
        case 0x5A: push(y); return took(0x5A);
        case 0xFA: x = set_nz(pull()); return took(0xFA);
        case 0x7A: y = set_nz(pull()); return took(0x7A);

        // (zp), without an index.
        case 0x12: a = set_nz(a | read(zero_page_indirect())); return took(0x12);
        case 0x32: a = set_nz(a & read(zero_page_indirect())); return took(0x32);
        case 0x52: a = set_nz(a ^ read(zero_page_indirect())); return took(0x52);
        case 0x72: adc(read(zero_page_indirect())); return took(0x72);
        case 0x92: write(zero_page_indirect(), a); return took(0x92);
        case 0xB2: a = set_nz(read(zero_page_indirect())); return took(0xB2);
        case 0xD2: compare(a, read(zero_page_indirect())); return took(0xD2);
        case 0xF2: sbc(read(zero_page_indirect())); return took(0xF2);

        // The accumulator's INC and DEC, TSB, TRB and the new BIT modes.
        case 0x1A: a = inc(a); return took(0x1A);
        case 0x3A: a = dec(a); return took(0x3A);
        case 0x04: test_and_set(zero_page()); return took(0x04);
        case 0x0C: test_and_set(absolute()); return took(0x0C);
        case 0x14: test_and_reset(zero_page()); return took(0x14);
        case 0x1C: test_and_reset(absolute()); return took(0x1C);
        case 0x89: bit_immediate(fetch_byte()); return took(0x89);
        case 0x34: bit(read(zero_page_indexed(x))); return took(0x34);
        case 0x3C: bit(read(absolute_indexed_read(x))); return took(0x3C);

        case 0x7C: {
            // JMP (abs,X): the pointer is the operand plus X, carried.
            const std::uint16_t pointer = absolute_indexed(x);
            const std::uint8_t low = read(pointer);
            const std::uint8_t high = read(static_cast<std::uint16_t>(pointer + 1));
            pc = static_cast<std::uint16_t>(low | high << 8);
            return took(0x7C);
        }

        default: return 0;
        }
    }
}

}  // namespace detail

// Flattened: GCC otherwise stops inlining the helpers once a translation
// unit holds a few instantiations of this switch. Everything the bus calls is
// inlined too, so a bus keeps its rare slow paths (reports, errors) in
// functions defined in another file.
template <Model M, class Bus>
TAILPACK_FLATTEN StepStatus step(Cpu& cpu, Bus& bus)
{
    const std::uint8_t opcode = bus.fetch(cpu.pc);
    detail::Core<M, Bus> core{bus, static_cast<std::uint16_t>(cpu.pc + 1), cpu.a, cpu.x, cpu.y, cpu.s, cpu.p};
    // The two counters are updated in different blocks on purpose: stored
    // together, compilers merge them into one 16-byte vector store, and a
    // caller that then reads cpu.instructions (a step limit) waits for that
    // store to reach the cache instead of taking it from the store buffer.
    ++cpu.instructions;
    const unsigned cycles = core.execute(opcode);
    if (cycles == 0) {
        --cpu.instructions;
        return StepStatus::UndocumentedOpcode;
    }
    cpu.pc = core.pc;
    cpu.a = core.a;
    cpu.x = core.x;
    cpu.y = core.y;
    cpu.s = core.s;
    cpu.p = core.p;
    cpu.cycles += cycles;
    return StepStatus::Executed;
}

}  // namespace mos6502

#endif
