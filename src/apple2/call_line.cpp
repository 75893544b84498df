// Reading the CALL line as Applesoft reads it.
//
// Applesoft keeps its program from 0801, with a 0 at 0800 before it; the
// converted program's first line is CALL followed by the unpacker's address in
// decimal. The line is read here as Applesoft reads it: CALL is the token 8C
// at data offset 4 (after the two-byte link and the two-byte line number),
// spaces are skipped anywhere, an optional sign comes first, as the
// expression reader takes it: the token that a sign typed in a program is
// stored as (minus C9, plus C8), never a plain "-" (2D), which is a syntax
// error there. A value from -65535 to -1 means 65536 plus that value (CALL
// -151 enters the monitor at FF69). A line with a plain "-", no digits after
// CALL, a value out of that range, or an address outside 0801-BFFF, where the
// program is, fails the check without a run: Applesoft would stop with an
// error, or jump where nothing of the program stands. So do digits followed
// by more than the end of the statement, which Applesoft would evaluate with
// them (see call_statement.h).
//
// Before the line runs at all, RUN looks at its link: a link whose high byte
// is 00 is the end of the program to Applesoft, whatever its low byte, so
// such a program stops at once. Its value is not followed otherwise.
#include "apple2/call_line.h"

#include "apple2/apple2_facts.h"
#include "apple2/call_statement.h"
#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

constexpr std::uint8_t kPlainMinus = '-';

}  // namespace

CallAddress read_call_address(const std::uint8_t* program, std::size_t length, std::size_t from)
{
    CallAddress call;
    std::size_t at = from;
    while (at < length && program[at] == ' ') {
        ++at;
    }
    if (at < length && program[at] == kPlainMinus) {
        call.kind = CallAddress::Kind::PlainMinus;
        call.after = at;
        return call;
    }
    const bool negative = at < length && program[at] == kApplesoftMinusToken;
    if (negative || (at < length && program[at] == kApplesoftPlusToken)) {
        call.written += negative ? '-' : '+';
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

std::string first_link_failure(const std::uint8_t* program, std::size_t length)
{
    if (length < 2 || program[1] != 0x00) {
        return std::string();
    }
    return texts::fill(texts::kLinkEndsProgram, {hex4(program[0])});
}

std::string call_address_failure(const std::uint8_t* program, std::size_t length, const CallAddress& call)
{
    if (call.kind == CallAddress::Kind::PlainMinus) {
        return texts::fill(texts::kPlainMinus,
                           {hex2(kPlainMinus), hex4(static_cast<std::uint16_t>(kApplesoftProgramStart + call.after)),
                            hex2(kApplesoftMinusToken)});
    }
    if (call.kind == CallAddress::Kind::NoDigits) {
        return texts::kNoCallAddress;
    }
    if (call.kind == CallAddress::Kind::OutOfRange) {
        return texts::fill(texts::kCallOutOfRange, {call.written});
    }
    if (call.address < kApplesoftProgramStart || call.address >= kIoStart) {
        return texts::fill(texts::kCallOutsideProgram,
                           {call.written, hex4(call.address), hex4(kApplesoftProgramStart), hex4(kIoStart - 1)});
    }
    if (!statement_ends_at(program, length, call.after)) {
        return texts::fill(texts::kCallFollowedByMore, {call.written});
    }
    return std::string();
}

}  // namespace apple2
