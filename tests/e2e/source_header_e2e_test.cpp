// Sources that are not raw images: AppleSingle files as cc65 writes them and
// DOS 3.3 binaries with their 4-byte header. The program inside is what is
// staged, unpacked and checked; a file that contradicts itself or its name
// is refused before anything is written.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "fixtures/cc65_apple_single.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Bytes kProgram = {0xA9, 0xC1, 0x60};  // LDA #$C1, RTS

constexpr auto& entry = fixtures::apple_single_entry;  // one entry of the table
using fixtures::apple_single_head;

// A DOS 3.3 binary of kProgram at 0803 as a copy made sector by sector
// gives it: the rest of its one sector follows.
Bytes dos33_in_a_sector()
{
    Bytes file = concat({0x03, 0x08, 0x03, 0x00}, kProgram);
    file.resize(256, 0x00);
    return file;
}

TEST(SourceHeader, TheProgramInsideIsStagedUnpackedAndChecked)
{
    struct Case {
        const char* name;
        Bytes source;
        std::vector<std::string> arguments;  // the source is named by its second-last
        std::string out_head;                // standard output before the Executing line
        std::string start;
        std::string err;
        Bytes staged;          // the cruncher input file
        std::string verified;  // what the Verified line says
    };
    const std::string found_cc65 =
        "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type 06, aux type 0803).\n";
    const Bytes jumps = {0x4C, 0x06, 0x08, 0xA9, 0xC1, 0x60};  // JMP $0806, then the program
    const std::vector<Case> cases = {
        {"cc65's AppleSingle",
         fixtures::cc65_apple_single(kProgram),
         {"HELLO#060803", "hello"},
         found_cc65,
         "0x0803",
         "",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        {"-s on the data fork",
         fixtures::cc65_apple_single(jumps),
         {"-s", "HELLO#060803", "hello"},
         "Found an AppleSingle file: packing its data fork of 6 bytes (ProDOS type 06, aux type 0803).\n"
         "Found initial jump from 0803 to 0806.\n",
         "0x0806",
         "",
         concat({0x06, 0x08}, kProgram),
         "unpacks 3 bytes at 0806-0808 and enters at 0806"},
        {"-s on a fork without a JMP",
         fixtures::cc65_apple_single(kProgram),
         {"-s", "HELLO#060803", "hello"},
         found_cc65 + "Did not find a JMP at the beginning of the image.\n",
         "0x0803",
         "",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        {"a SYSTEM file",
         fixtures::cc65_apple_single(kProgram, 0xFF, 0x2000),
         {"HELLO#062000", "hello"},
         "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type FF, aux type 2000).\n",
         "0x2000",
         "WARNING: the AppleSingle file's ProDOS type is FF, not 06 (BIN).\n",
         concat({0x00, 0x20}, kProgram),
         "unpacks 3 bytes at 2000-2002 and enters at 2000"},
        // ProDOS's own type for it: the tail's warning too.
        {"a SYSTEM file named for SYS",
         fixtures::cc65_apple_single(kProgram, 0xFF, 0x2000),
         {"HELLO#FF2000", "hello"},
         "Found an AppleSingle file: packing its data fork of 3 bytes (ProDOS type FF, aux type 2000).\n",
         "0x2000",
         "WARNING: CiderPress tail indicates file is not of BIN type.\n"
         "         Resulting file may be unusable.\n"
         "WARNING: the AppleSingle file's ProDOS type is FF, not 06 (BIN).\n",
         concat({0x00, 0x20}, kProgram),
         "unpacks 3 bytes at 2000-2002 and enters at 2000"},
        // Type 0106.
        {"a ProDOS entry that no ProDOS file has",
         [] {
             Bytes file = fixtures::cc65_apple_single(kProgram, 0x06, 0x0800);
             file[fixtures::kCc65FileTypeAt - 1] = 0x01;
             return file;
         }(),
         {"HELLO#060803", "hello"},
         "Found an AppleSingle file: packing its data fork of 3 bytes.\n",
         "0x0803",
         "WARNING: the AppleSingle file's ProDOS entry gives type 0106 and aux type 00000800, which no ProDOS file "
         "has; its address is not checked.\n",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        {"a version 1 file with its data fork only",
         concat(concat(apple_single_head(1, 1), entry(1, 38, 3)), kProgram),
         {"A#061000", "a"},
         "Found an AppleSingle file: packing its data fork of 3 bytes.\n",
         "0x1000",
         "",
         concat({0x00, 0x10}, kProgram),
         "unpacks 3 bytes at 1000-1002 and enters at 1000"},
        {"a DOS 3.3 binary",
         concat({0x03, 0x08, 0x03, 0x00}, kProgram),
         {"HELLO#060803", "hello"},
         "Found a DOS 3.3 binary file header: packing the 3 bytes after it.\n",
         "0x0803",
         "",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        {"a DOS 3.3 binary with the rest of its sector",
         dos33_in_a_sector(),
         {"HELLO#060803", "hello"},
         "Found a DOS 3.3 binary file header: packing the 3 bytes after it; the 249 bytes after those, the rest of "
         "its last sector, are left out.\n",
         "0x0803",
         "",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        {"the DOS 3.3 binary's body alone",
         kProgram,
         {"HELLO#060803", "hello"},
         "",
         "0x0803",
         "",
         concat({0x03, 0x08}, kProgram),
         "unpacks 3 bytes at 0803-0805 and enters at 0803"},
        // Packed header and all, which the program then runs into.
        {"a raw image that almost looks like DOS 3.3",
         concat({0x03, 0x08, 0x04, 0x00}, kProgram),
         {"HELLO#060803", "hello"},
         "",
         "0x0803",
         reaches_nmos_opcode("03", "0803"),
         concat({0x03, 0x08, 0x03, 0x08, 0x04, 0x00}, kProgram),
         "unpacks 7 bytes at 0803-0809 and enters at 0803"},
        // Another version is packed as it is, header and all: the entry then
        // holds the magic's 00.
        {"AppleSingle version 3",
         concat(concat(apple_single_head(3, 1), entry(1, 38, 3)), kProgram),
         {"HELLO#060803", "hello"},
         "",
         "0x0803",
         "WARNING: the source is an AppleSingle file (cc65's default output for the Apple II), not a raw image:\n"
         "         its header would be unpacked at 0803 as part of the program. Its data fork is 3 bytes at "
         "offset 38.\n"
         "WARNING: the program begins with BRK (00) at 0803: it would break into the monitor at once; is a "
         "header or a wrong load address left in the image?\n",
         concat(concat({0x03, 0x08}, concat(apple_single_head(3, 1), entry(1, 38, 3))), kProgram),
         "unpacks 41 bytes at 0803-082B and enters at 0803"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        write_file(r.scratch / c.arguments[c.arguments.size() - 2], c.source);
        const Outcome outcome = r.run(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out.substr(0, c.out_head.size() + r.executing(c.start).size()),
                  c.out_head + r.executing(c.start));
        EXPECT_EQ(read_file(r.temp / "program.inp"), c.staged);
        EXPECT_NE(outcome.out.find("\nVerified: " + c.verified + " ("), std::string::npos) << outcome.out;
        const std::optional<Bytes> written =
            read_file(r.scratch / (c.arguments.back() == "a" ? "A#fc0801" : "HELLO#fc0801"));
        ASSERT_TRUE(read_file(r.temp / "program.out"));
        ASSERT_TRUE(written);
        // The stand-in's program for the staged image, at the address and
        // with the entry it was given.
        const auto load = static_cast<std::uint16_t>(c.staged.at(0) | c.staged.at(1) << 8);
        const auto entry_point = static_cast<std::uint16_t>(std::stoul(c.start, nullptr, 16));
        EXPECT_EQ(*written, standin::converted_program(load, entry_point, Bytes(c.staged.begin() + 2, c.staged.end())));
    }
}

TEST(SourceHeader, AFileThatContradictsItselfOrItsNameIsRefused)
{
    struct Case {
        const char* name;
        Bytes source;
        std::string source_name;
        std::string err;
    };
    const Bytes cc65 = fixtures::cc65_apple_single(kProgram);
    const std::vector<Case> cases = {
        {"cc65's file named for 0800", cc65, "HELLO#060800",
         "HELLO#060800: the AppleSingle file loads at 0803, but its name says 0800; its tail should be "
         "#060803.\n"},
        {"a SYSTEM file named for 0803", fixtures::cc65_apple_single(kProgram, 0xFF, 0x2000), "HELLO#060803",
         "HELLO#060803: the AppleSingle file is a ProDOS SYSTEM program (type FF), which loads at 2000, but its name "
         "says 0803; its tail should be #FF2000.\n"},
        {"a file that loads at D000", fixtures::cc65_apple_single(kProgram, 0x06, 0xD000), "HELLO#060803",
         "HELLO#060803: the AppleSingle file loads at D000, but its name says 0803; no tail can load it there, the "
         "highest address is BFFF.\n"},
        {"cut short by one byte", Bytes(cc65.begin(), cc65.end() - 1), "HELLO#060803",
         "HELLO#060803: the AppleSingle file is cut short: its entries run past its end.\n"},
        {"only its head", Bytes(cc65.begin(), cc65.begin() + 30), "HELLO#060803",
         "HELLO#060803: the AppleSingle file is cut short: its entries run past its end.\n"},
        {"no data fork", apple_single_head(2, 0), "HELLO#060803",
         "HELLO#060803: the AppleSingle file has no data fork.\n"},
        {"a data fork of 48 KB and a byte", fixtures::cc65_apple_single(Bytes(0xC001, 0x60), 0x06, 0x0800),
         "BIG#060800",
         "Source image 'BIG#060800' is an AppleSingle file whose data fork is 49153 bytes; at most 49152 fit in "
         "Apple II memory below C000.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        write_file(r.scratch / c.source_name, c.source);
        const Outcome outcome = r.run({c.source_name, "hello"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
        EXPECT_FALSE(fs::exists(r.scratch / "HELLO#fc0801"));
    }
}

TEST(SourceHeader, AFileNamedWithoutATailIsToldTheTailItsHeaderGives)
{
    struct Case {
        const char* name;
        Bytes source;
        std::string source_name;
        std::string hint;  // between the tail's error and the usage text
    };
    const std::string missing = "CiderPress tail is missing!\n";
    const std::string malformed = "CiderPress tail is incorrectly formatted!\n";
    const std::vector<Case> cases = {
        {"cc65's file", fixtures::cc65_apple_single(kProgram), "PROG",
         missing + "PROG is an AppleSingle file of ProDOS type 06 that loads at 0803: name it PROG#060803.\n"},
        {"a SYSTEM program", fixtures::cc65_apple_single(kProgram, 0xFF, 0x0000), "sys/PROG",
         missing + "sys/PROG is an AppleSingle file of ProDOS type FF that loads at 2000: name it sys/PROG#FF2000.\n"},
        // Nothing that tailpack would refuse is suggested.
        {"a file that loads at C000", fixtures::cc65_apple_single(kProgram, 0x06, 0xC000), "PROG", missing},
        {"a text file", fixtures::cc65_apple_single(kProgram, 0x04, 0x0000), "PROG", missing},
        {"a DOS 3.3 binary", concat({0x03, 0x08, 0x03, 0x00}, kProgram), "PROG", missing},
        {"a raw image", kProgram, "PROG", missing},
        {"no file at all", {}, "", missing},
        {"a malformed tail", fixtures::cc65_apple_single(kProgram), "PROG#0608", malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        const std::string name = c.source_name.empty() ? "NOTHERE" : c.source_name;
        if (!c.source_name.empty()) {
            fs::create_directories((r.scratch / name).parent_path());
            write_file(r.scratch / name, c.source);
        }
        const Outcome outcome = r.run({name, "prog"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.hint + kUsage);
        EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
    }
}

TEST(SourceHeader, TheLimitOfMemoryHoldsForTheImageNotTheFile)
{
    // 48 KB of data fork behind the 58-byte header is staged whole; the
    // stand-in's program for it is then too large, as for the raw image.
    ScratchRun r;
    const Bytes fork(0xC000, 0xEA);
    write_file(r.scratch / "BIG#060800", fixtures::cc65_apple_single(fork, 0x06, 0x0800));
    const Outcome outcome = r.run({"BIG#060800", "out"});
    EXPECT_EQ(outcome.status, 5);
    const std::string found =
        "Found an AppleSingle file: packing its data fork of 49152 bytes (ProDOS type 06, aux type 0800).\n";
    EXPECT_EQ(outcome.out.substr(0, found.size()), found);
    EXPECT_EQ(read_file(r.temp / "program.inp"), concat({0x00, 0x08}, fork));
    const std::string past_bfff =
        "WARNING: the image runs to C7FF, past BFFF: it would be unpacked into the I/O space at C000.\n";
    EXPECT_EQ(outcome.err.substr(0, past_bfff.size()), past_bfff);
}

}  // namespace
}  // namespace e2e
