// Reading the CALL line as Applesoft reads it.
//
// Applesoft keeps its program from 0801, with a 0 at 0800 before it; the
// converted program's first line is CALL followed by the unpacker's address in
// decimal. The line is read here as Applesoft reads it: CALL is the token 8C
// at data offset 4 (after the two-byte link and the two-byte line number),
// spaces are skipped anywhere, and a value from -65535 to -1 means 65536 plus
// that value (CALL -151 enters the monitor at FF69). A minus sign typed in a
// program is stored as the token C9; a plain "-" is taken too. A line with no
// digits after CALL, a value out of that range, or an address outside
// 0801-BFFF, where the program is, fails the check without a run: Applesoft
// would stop with an error, or jump where nothing of the program stands. So
// do digits followed by more than the end of the statement, which Applesoft
// would evaluate with them (see call_statement.h).
#include "apple2/call_line.h"

#include "apple2/apple2_facts.h"
#include "apple2/call_statement.h"
#include "apple2/text.h"

namespace apple2 {

namespace {

constexpr std::uint8_t kMinusToken = 0xC9;

}  // namespace

CallAddress read_call_address(const std::uint8_t* program, std::size_t length, std::size_t from)
{
    CallAddress call;
    std::size_t at = from;
    while (at < length && program[at] == ' ') {
        ++at;
    }
    const bool negative = at < length && (program[at] == '-' || program[at] == kMinusToken);
    if (negative) {
        call.written += '-';
        ++at;
    }
    std::uint32_t value = 0;  // held at kAddressSpaceEnd once past the largest address
    bool any_digit = false;
    for (; at < length; ++at) {
        const std::uint8_t byte = program[at];
        if (byte == ' ') {
            continue;
        }
        if (byte < '0' || byte > '9') {
            break;
        }
        any_digit = true;
        call.written += static_cast<char>(byte);
        if (value < kAddressSpaceEnd) {
            value = value * 10 + static_cast<std::uint32_t>(byte - '0');
        }
        if (value > kAddressSpaceEnd) {
            value = kAddressSpaceEnd;
        }
    }
    call.after = at;
    if (!any_digit) {
        call.kind = CallAddress::Kind::NoDigits;
    } else if (value >= kAddressSpaceEnd) {
        call.kind = CallAddress::Kind::OutOfRange;
    } else {
        call.kind = CallAddress::Kind::Found;
        call.address = static_cast<std::uint16_t>(negative ? kAddressSpaceEnd - value : value);
    }
    return call;
}

std::string call_address_failure(const std::uint8_t* program, std::size_t length, const CallAddress& call)
{
    if (call.kind == CallAddress::Kind::NoDigits) {
        return "the BASIC line has no address after CALL";
    }
    if (call.kind == CallAddress::Kind::OutOfRange) {
        return "the CALL address " + call.written + " is out of range";
    }
    if (call.address < kApplesoftProgramStart || call.address >= kIoStart) {
        return "the CALL address " + call.written + " (" + hex4(call.address) + ") is outside " +
               hex4(kApplesoftProgramStart) + "-" + hex4(kIoStart - 1) + ", where the program is";
    }
    if (!statement_ends_at(program, length, call.after)) {
        return "the CALL address " + call.written +
               " is followed by more than the end of its statement, which Applesoft would evaluate as part of it";
    }
    return std::string();
}

}  // namespace apple2
