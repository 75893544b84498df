// The first line of the converted program as Applesoft reads it: CALL and
// the address it jumps to.
#ifndef TAILPACK_APPLE2_CALL_LINE_H
#define TAILPACK_APPLE2_CALL_LINE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace apple2 {

struct CallAddress {
    // PlainMinus: a "-" (2D) where the sign stands, which Applesoft does
    // not read as one.
    enum class Kind { Found, NoDigits, OutOfRange, PlainMinus };
    Kind kind = Kind::NoDigits;
    std::uint16_t address = 0;
    std::string written;    // the sign and digits as they stand, spaces left out
    std::size_t after = 0;  // data offset of the first byte after them, spaces skipped;
                            // for PlainMinus, of the 2D
};

// The address after CALL, read from program[from] on.
CallAddress read_call_address(const std::uint8_t* program, std::size_t length, std::size_t from);

// Why Applesoft's RUN would stop before the first line runs: its link's
// high byte is 00. Empty when it runs it.
std::string first_link_failure(const std::uint8_t* program, std::size_t length);

// Why the CALL, read from the program's `length` bytes, cannot run the
// unpacker: Applesoft would stop with an error, jump where the program is
// not, or evaluate more than the digits. Empty when it can.
std::string call_address_failure(const std::uint8_t* program, std::size_t length, const CallAddress& call);

}  // namespace apple2

#endif
