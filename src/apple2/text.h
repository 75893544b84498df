// Text as the Apple II writes it: addresses and bytes in upper-case
// hexadecimal, names in capitals.
#ifndef TAILPACK_APPLE2_TEXT_H
#define TAILPACK_APPLE2_TEXT_H

#include <cstdio>
#include <string>

namespace apple2 {

// `value` in upper-case hexadecimal, at least `digits` digits: hex(0x803, 4)
// is "0803".
inline std::string hex(unsigned long value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*lX", digits, value);
    return text;
}

// A count of bytes as a sentence gives it: "1 byte", "0 bytes", "3000 bytes".
inline std::string byte_count(unsigned long long count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// An address as four digits, a byte as two: hex4(0x803) is "0803".
inline std::string hex4(unsigned value)
{
    return hex(value & 0xFFFFu, 4);
}
inline std::string hex2(unsigned value)
{
    return hex(value & 0xFFu, 2);
}

// The addresses of `count` bytes from `first`: "0803-17FF", or "0800"
// alone for one byte or none.
inline std::string address_run(unsigned long first, unsigned long long count)
{
    return count > 1 ? hex(first, 4) + "-" + hex(first + static_cast<unsigned long>(count - 1), 4) : hex(first, 4);
}

// `c` with a-z made A-Z; any other byte, of UTF-8 too, as it is.
inline char upper_case(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace apple2

#endif
