// The parts of the 6502 core that do not depend on the bus.
#include "mos6502/cpu6502.h"

#include <array>

namespace mos6502 {

bool is_documented(std::uint8_t opcode)
{
    // Every documented opcode takes at least two cycles; the table holds 0
    // for the rest, and step's switch runs exactly the opcodes listed there.
    return detail::kBaseCycles[opcode] != 0;
}

namespace {

// BRA; STZ zp, zp,X, abs, abs,X; PHX, PHY, PLX, PLY; the (zp) forms of ORA,
// AND, EOR, ADC, STA, LDA, CMP, SBC; INC A, DEC A; TSB and TRB zp and abs;
// BIT #, zp,X, abs,X; JMP (abs,X).
constexpr std::uint8_t kAddedBy65c02[] = {
    0x80, 0x64, 0x74, 0x9C, 0x9E, 0xDA, 0x5A, 0xFA, 0x7A, 0x12, 0x32, 0x52, 0x72, 0x92,
    0xB2, 0xD2, 0xF2, 0x1A, 0x3A, 0x04, 0x0C, 0x14, 0x1C, 0x89, 0x34, 0x3C, 0x7C,
};

constexpr std::array<bool, 256> added_by_65c02()
{
    std::array<bool, 256> added{};
    for (const std::uint8_t opcode : kAddedBy65c02) {
        added[opcode] = true;
    }
    return added;
}

constexpr std::array<bool, 256> kAdded = added_by_65c02();

}  // namespace

bool is_added_by_65c02(std::uint8_t opcode)
{
    return kAdded[opcode];
}

bool is_defined(Model model, std::uint8_t opcode)
{
    // As for is_documented: the model's table holds 0 for exactly the
    // opcodes its switch does not run.
    return (model == Model::Cmos65C02 ? detail::kBaseCycles65C02 : detail::kBaseCycles)[opcode] != 0;
}

}  // namespace mos6502
