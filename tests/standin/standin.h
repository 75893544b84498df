// What the tests know of the stand-in cruncher (see README.md here): how to
// read its log, and the program it writes.
#ifndef TAILPACK_TESTS_STANDIN_STANDIN_H
#define TAILPACK_TESTS_STANDIN_STANDIN_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace standin {

// The arguments that the stand-in recorded in its log, of every call in
// turn. Each argument ends with a NUL byte and each call with a newline, so
// a newline straight after a NUL (or at the start) ends a call; newlines
// inside an argument stay. An argument that begins with a newline would be
// misread: no test passes one.
inline std::vector<std::string> read_log(const std::filesystem::path& log)
{
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string word;
    bool at_word_start = true;
    for (char c : text) {
        if (c == '\0') {
            arguments.push_back(word);
            word.clear();
            at_word_start = true;
        } else if (c == '\n' && at_word_start) {
            // the end of a call
        } else {
            word += c;
            at_word_start = false;
        }
    }
    return arguments;
}

// The program's first line once tailpack has made SYS into CALL:
// "20 CALL 2061" at 0801, its link 080B, line number 20, the CALL token 8C
// and the digits.
inline const std::vector<std::uint8_t> kCallLine = {0x0B, 0x08, 0x14, 0x00, 0x8C, 0x32, 0x30, 0x36, 0x31, 0x00};

// The line, the end of the program (00 00) and the 94 bytes of stub: the
// image follows at this offset of the program tailpack writes.
constexpr std::size_t kStubLength = 106;

}  // namespace standin

#endif
