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

// The line, the end of the program (00 00) and the 114 bytes of stub: the
// image follows at this offset of the program tailpack writes.
constexpr std::size_t kStubLength = 126;

// The program that tailpack writes from the stand-in's output for `image`,
// loaded at `load` and entered at `entry`, with the stand-in's own stub
// (STANDIN_STUB unset): the stand-in's file without its load address and
// with SYS made CALL. Written out from the layout in README.md, byte for
// byte; only the addresses and counts are filled in.
inline std::vector<std::uint8_t> converted_program(std::uint16_t load, std::uint16_t entry,
                                                   const std::vector<std::uint8_t>& image)
{
    using Bytes = std::vector<std::uint8_t>;
    const auto low = [](unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); };
    const auto high = [](unsigned value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); };
    const std::size_t count = image.size();
    const std::uint8_t pages = high(static_cast<unsigned>(count));
    const std::uint8_t rest = low(static_cast<unsigned>(count));
    // The data sit at 087F. Moved upwards from there when they load at or
    // below it; else downwards, from the page that holds their last bytes.
    const bool upwards = load <= 0x087F;
    const unsigned first_page = upwards ? 0 : static_cast<unsigned>(count & ~std::size_t{0xFF});
    const unsigned source = 0x087F + first_page;
    const unsigned destination = load + first_page;

    Bytes program = kCallLine;
    program.insert(program.end(), {0x00, 0x00});  // the end of the program
    const Bytes head = {
        0xA9, low(source),        //        LDA #<src
        0x85, 0xAE,               //        STA $AE
        0xA9, high(source),       //        LDA #>src
        0x85, 0xAF,               //        STA $AF
        0xA9, low(destination),   //        LDA #<dst
        0x85, 0x9E,               //        STA $9E
        0xA9, high(destination),  //        LDA #>dst
        0x85, 0x9F,               //        STA $9F
        0xA9, 0x00,               //        LDA #0
        0xA2, 0x9C,               //        LDX #156
        0x9D, 0x33,
        0x03,              // clear: STA $0333,X   (the table, 0334-03CF)
        0xCA,              //        DEX
        0xD0, 0xFA,        //        BNE clear
        0xA9, low(entry),  //        LDA #<entry
        0x8D, 0x34,
        0x03,               //        STA $0334
        0xA9, high(entry),  //        LDA #>entry
        0x8D, 0x35,
        0x03,        //        STA $0335
        0xA2, 0x3F,  //        LDX #63
        0xBD, 0x3F,
        0x08,  // move:  LDA $083F,X   (the loop, after this head)
        0x9D, 0xFD,
        0x00,        //        STA $00FD,X
        0xCA,        //        DEX
        0x10, 0xF7,  //        BPL move
        0x4C, 0xFD,
        0x00,  //        JMP $00FD
    };
    program.insert(program.end(), head.begin(), head.end());
    // The start-up's reads of 8A and A8, written back unchanged.
    Bytes loop = {
        0xA5, 0x8A,  //        LDA $8A
        0x85, 0x8A,  //        STA $8A
        0xA5, 0xA8,  //        LDA $A8
        0x85, 0xA8,  //        STA $A8
    };
    if (upwards) {
        loop.insert(loop.end(), {
                                    0xA0, 0x00,   //        LDY #0
                                    0xA9, pages,  //        LDA #pages
                                    0x85, 0xA7,   //        STA $A7
                                    0xF0, 0x0F,   //        BEQ part
                                    0xB1, 0xAE,   // page:  LDA ($AE),Y
                                    0x91, 0x9E,   //        STA ($9E),Y
                                    0xC8,         //        INY
                                    0xD0, 0xF9,   //        BNE page
                                    0xE6, 0xAF,   //        INC $AF
                                    0xE6, 0x9F,   //        INC $9F
                                    0xC6, 0xA7,   //        DEC $A7
                                    0xD0, 0xF1,   //        BNE page
                                    0xA2, rest,   // part:  LDX #rest
                                    0xF0, 0x08,   //        BEQ done
                                    0xB1, 0xAE,   // byte:  LDA ($AE),Y
                                    0x91, 0x9E,   //        STA ($9E),Y
                                    0xC8,         //        INY
                                    0xCA,         //        DEX
                                    0xD0, 0xF8,   //        BNE byte
                                });
    } else {
        loop.insert(loop.end(), {
                                    0xA0, rest,   //        LDY #rest
                                    0xF0, 0x09,   //        BEQ whole
                                    0x88,         // top:   DEY
                                    0xB1, 0xAE,   //        LDA ($AE),Y
                                    0x91, 0x9E,   //        STA ($9E),Y
                                    0xC0, 0x00,   //        CPY #0
                                    0xD0, 0xF7,   //        BNE top
                                    0xA9, pages,  // whole: LDA #pages
                                    0x85, 0xA7,   //        STA $A7
                                    0xF0, 0x11,   //        BEQ done
                                    0xC6, 0xAF,   // page:  DEC $AF
                                    0xC6, 0x9F,   //        DEC $9F
                                    0x88,         // byte:  DEY
                                    0xB1, 0xAE,   //        LDA ($AE),Y
                                    0x91, 0x9E,   //        STA ($9E),Y
                                    0xC0, 0x00,   //        CPY #0
                                    0xD0, 0xF7,   //        BNE byte
                                    0xC6, 0xA7,   //        DEC $A7
                                    0xD0, 0xEF,   //        BNE page
                                });
    }
    loop.insert(loop.end(), {0x6C, 0x34, 0x03});  // done: JMP ($0334), the entry
    loop.resize(64, 0x00);                        // BRK, never reached
    program.insert(program.end(), loop.begin(), loop.end());
    program.insert(program.end(), image.begin(), image.end());
    return program;
}

}  // namespace standin

#endif
