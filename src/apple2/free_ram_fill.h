// What the RAM that nobody set holds in each of the check's two runs. A real
// Apple II has in it whatever was there before, so the unpacker is run with
// two fills and both runs must agree. The first is 00. The second is not
// one byte but a pattern, so that an unpacker that is right only for 00 and
// FF is caught too, such as one that indexes a table by a byte it never set:
// at address A it is the low byte of A x 9D + 5B, or 5B where that is 00,
// so that no free byte holds the first fill's 00. As 9D is odd, the 256
// bytes of each page hold 255 different values (0300 holds 5B, 0301 F8).
#ifndef TAILPACK_APPLE2_FREE_RAM_FILL_H
#define TAILPACK_APPLE2_FREE_RAM_FILL_H

#include <cstdint>

namespace apple2 {

enum class FreeRamFill {
    Zero,     // 00 in every byte
    Pattern,  // pattern_byte(A) at each address A
};

constexpr std::uint8_t kPatternFactor = 0x9D;
constexpr std::uint8_t kPatternOffset = 0x5B;

// The second fill's byte at `address`.
constexpr std::uint8_t pattern_byte(std::uint16_t address)
{
    const auto value = static_cast<std::uint8_t>((address * unsigned{kPatternFactor} + kPatternOffset) & 0xFFu);
    return value == 0 ? kPatternOffset : value;
}

// The fill as the check's messages name it: "with free RAM filled with 00",
// "... with the pattern A x 9D + 5B".
constexpr const char* fill_name(FreeRamFill fill)
{
    return fill == FreeRamFill::Zero ? "00" : "the pattern A x 9D + 5B";
}

}  // namespace apple2

#endif
