// Where Applesoft's CALL statement ends. Applesoft evaluates CALL's argument
// as an expression, so the digits that the check reads are the address CALL
// jumps to only when the statement ends right after them: CALL 2064+20 jumps
// to 2084, and CALL 2064*2 to 4128. The statement ends at a colon, before
// the next statement on the line, or at the 00 that ends the line; Applesoft
// skips spaces before either. Real crunchers write the digits and the 00.
#ifndef TAILPACK_APPLE2_CALL_STATEMENT_H
#define TAILPACK_APPLE2_CALL_STATEMENT_H

#include <cstddef>
#include <cstdint>

namespace apple2 {

constexpr std::uint8_t kStatementSeparator = ':';
constexpr std::uint8_t kEndOfLine = 0x00;

// Whether the statement ends at data offset `at` of the program's
// `length` bytes, spaces skipped. The end of the data is no end of the
// statement: the line's 00 is missing.
inline bool statement_ends_at(const std::uint8_t* program, std::size_t length, std::size_t at)
{
    while (at < length && program[at] == ' ') {
        ++at;
    }
    return at < length && (program[at] == kStatementSeparator || program[at] == kEndOfLine);
}

}  // namespace apple2

#endif
