// The load address named after a warning of the follow: the image is tried
// at the addresses a user may have meant, and where exactly one of them runs
// the program without the fault, the warning names it, as a user sees it on
// the built binary.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

std::uint8_t low(unsigned value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t high(unsigned value)
{
    return static_cast<std::uint8_t>(value >> 8);
}

// A program that runs only at `at`: it checks the marker byte 5A at its
// end through an absolute address and BRKs when it is not there; then
// prints through COUT in a loop that never ends, by a JMP to its own
// absolute address.
//   at+0  LDA at+17; CMP #$5A; BNE at+16
//   at+7  LDA #$C1; JSR COUT; INX; JMP at+7
//   at+16 BRK, then the marker
Bytes runs_only_at(unsigned at)
{
    const unsigned marker = at + 17;
    const unsigned loop = at + 7;
    return {0xAD, low(marker), high(marker), 0xC9, 0x5A, 0xD0,      0x09,       0xA9, 0xC1,
            0x20, 0xED,        0xFD,         0xE8, 0x4C, low(loop), high(loop), 0x00, 0x5A};
}

// The same with a loop of branches, which runs wherever the byte at
// `marker` is 5A: at marker-17, where it is the marker, and at marker-4,
// where it is the operand of the CMP.
//   LDA marker; CMP #$5A; BNE +9; LDA #$C1; JSR COUT; INX; CLC; BCC -9; BRK; 5A
Bytes runs_where_5a_is_at(unsigned marker)
{
    return {0xAD, low(marker), high(marker), 0xC9, 0x5A, 0xD0, 0x09, 0xA9, 0xC1,
            0x20, 0xED,        0xFD,         0xE8, 0x18, 0x90, 0xF7, 0x00, 0x5A};
}

struct SuggestCase {
    const char* name;
    std::vector<std::string> arguments;  // the source is named by the second-last
    Bytes source;
    std::string err;
    Bytes staged;  // the cruncher's input, its load address first
    std::uint16_t entry;
};

// Runs the built binary on the case's source: its status, its standard
// error, the cruncher's input and the program written.
void run_case(const SuggestCase& c)
{
    SCOPED_TRACE(c.name);
    ScratchRun r;
    write_file(r.scratch / c.arguments[c.arguments.size() - 2], c.source);
    const Outcome outcome = r.run(c.arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(read_file(r.temp / "program.inp"), c.staged);
    const auto load = static_cast<std::uint16_t>(c.staged.at(0) | c.staged.at(1) << 8);
    EXPECT_EQ(read_file(r.scratch / "A#fc0801"),
              standin::converted_program(load, c.entry, Bytes(c.staged.begin() + 2, c.staged.end())));
}

TEST(Suggest, TheOneAddressWhereTheProgramRunsIsNamed)
{
    // JMP $080F, twelve bytes of data, then the program for 080F.
    const Bytes jumps = concat(concat({0x4C, 0x0F, 0x08}, Bytes(12, 0xEA)), runs_only_at(0x080F));
    const Bytes header_for_0803 = {0x03, 0x08, 0x12, 0x00};
    const std::string not_bin = "WARNING: CiderPress tail indicates file is not of BIN type.\n"
                                "         Resulting file may be unusable.\n";
    const std::vector<SuggestCase> cases = {
        // The LDA reads 0810, where the marker is not, and the program breaks.
        {"linked for 0803, named 0800",
         {"A#060800", "a"},
         runs_only_at(0x0803),
         runs_at("reaches BRK at 0810 after 3 instructions", "0803"),
         concat({0x00, 0x08}, runs_only_at(0x0803)),
         0x0800},
        {"three bytes off",
         {"A#061000", "a"},
         runs_only_at(0x1003),
         runs_at("reaches BRK at 1010 after 3 instructions", "1003"),
         concat({0x00, 0x10}, runs_only_at(0x1003)),
         0x1000},
        {"a digit off",
         {"A#060E00", "a"},
         runs_only_at(0x0C00),
         runs_at("reaches BRK at 0E10 after 3 instructions", "0C00"),
         concat({0x00, 0x0E}, runs_only_at(0x0C00)),
         0x0E00},
        // The type digits are the user's, as typed.
        {"a tail of another type",
         {"A#ff0800", "a"},
         runs_only_at(0x0803),
         not_bin + runs_at("reaches BRK at 0810 after 3 instructions", "0803", "ff"),
         concat({0x00, 0x08}, runs_only_at(0x0803)),
         0x0800},
        // It runs at 0803 and at 0810: the image cannot tell which was meant.
        {"two fit",
         {"A#060800", "a"},
         runs_where_5a_is_at(0x0814),
         reaches_brk("0810", "3 instructions"),
         concat({0x00, 0x08}, runs_where_5a_is_at(0x0814)),
         0x0800},
        {"none fits",
         {"A#060800", "a"},
         {0xEA, 0x00},
         reaches_brk("0801", "1 instruction"),
         {0x00, 0x08, 0xEA, 0x00},
         0x0800},
        // With -s each address is the tail's, the image staged after its JMP
        // and entered at the JMP's target.
        {"-s",
         {"-s", "A#060900", "a"},
         jumps,
         runs_at("runs code at 080F, where nothing was loaded (the image is at 0903-0920)", "0800"),
         concat({0x03, 0x09}, Bytes(jumps.begin() + 3, jumps.end())),
         0x080F},
        // At 0803 tailpack would take the header off, and the program runs.
        {"a DOS 3.3 header for the right address",
         {"A#060800", "a"},
         concat(header_for_0803, runs_only_at(0x0803)),
         dos33_header_for("0803", "18 bytes") + runs_at("reaches the opcode 03 at 0800, which only the NMOS 6502 runs "
                                                        "(undocumented) and the 65C02 does not have",
                                                        "0803"),
         concat(concat({0x00, 0x08}, header_for_0803), runs_only_at(0x0803)),
         0x0800},
    };
    for (const SuggestCase& c : cases) {
        run_case(c);
    }
}

// NOP; LDA $0200,X or $0300,X; then at 0807 a JMP to itself, which ends the
// follow without a word, and the rest 00.
Bytes header_then_stop(std::uint8_t length_high)
{
    Bytes file = {0xEA, 0xBD, 0x00, length_high, 0x4C, 0x07, 0x08};
    file.resize(4 + std::size_t{length_high} * 256, 0x00);
    return file;
}

TEST(Suggest, AFileThatBeginsWithADos33HeaderForAnotherAddressIsWarnedAbout)
{
    const std::vector<SuggestCase> cases = {
        // The header's 512 bytes at BDEA end at BFE9.
        {"a header for BDEA",
         {"A#060803", "a"},
         header_then_stop(0x02),
         dos33_header_for("BDEA", "512 bytes"),
         concat({0x03, 0x08}, header_then_stop(0x02)),
         0x0803},
        // 768 bytes there would end past BFFF: no header of a program.
        {"a header whose program would end past BFFF",
         {"A#060803", "a"},
         header_then_stop(0x03),
         "",
         concat({0x03, 0x08}, header_then_stop(0x03)),
         0x0803},
    };
    for (const SuggestCase& c : cases) {
        run_case(c);
    }
}

}  // namespace
}  // namespace e2e
