// The follow of the program past its entry, as a user sees it: a program
// that the check verified is run on for its first moments, and an image
// that is no program starting there (a wrong load address in its name, a
// header left in it) gets a warning, the last of the check's. The status,
// the Verified line and the file written stay as they are.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct FollowCase {
    const char* name;
    std::vector<std::string> arguments;
    Bytes image;  // the source, named by the second-last argument
    std::string err;
    std::map<std::string, std::string> standin = {};  // the stand-in's settings
};

Bytes example_hello()
{
    const std::optional<Bytes> hello = read_file(fs::path(EXAMPLES_DIR) / "HELLO#060800");
    return hello ? *hello : Bytes{};
}

TEST(Follow, WhatTheProgramRunsIntoPastItsEntry)
{
    const Bytes hello = example_hello();  // 1046 bytes: JMP $0C00, the text, the code at 0C00
    ASSERT_EQ(hello.size(), 1046u);
    const std::string header = "; is a header or a wrong load address left in the image?\n";
    // JMP ($60FF) at 6000, the pointer's low byte 10 at 60FF: the 65C02
    // reads its high byte from 6100, which nothing set, and the NMOS 6502
    // from 6000, 6C: only the older machine's target, 6C10, is known, and
    // the follow stops rather than run into it.
    Bytes page_end_pointer(0x100, 0x02);
    page_end_pointer[0] = 0x6C;
    page_end_pointer[1] = 0xFF;
    page_end_pointer[2] = 0x60;
    page_end_pointer[0xFF] = 0x10;
    const std::vector<FollowCase> cases = {
        // At its address, HELLO prints through COUT and waits for a key.
        {"the example at its address", {"HELLO#060800", "hello"}, hello, ""},
        {"the example with -s", {"-s", "HELLO#060800", "hello"}, hello, ""},
        // Named for 2000, it jumps to 0C00, where nothing was loaded (with
        // -s that is its entry); it runs at 0800, which the warning names.
        {"the example named for 2000",
         {"HELLO#062000", "hello"},
         hello,
         runs_at("runs code at 0C00, where nothing was loaded (the image is at 2000-2415)", "0800")},
        {"the example named for 2000, with -s",
         {"-s", "HELLO#062000", "hello"},
         hello,
         runs_at("runs code at 0C00, where nothing was loaded (the image is at 2003-2415)", "0800")},
        {"a one-byte image that runs off its end", {"A#060800", "a"}, {0xEA}, nothing_loaded("0801", "0800")},
        {"BRK after two instructions", {"A#060800", "a"}, {0xEA, 0xEA, 0x00}, reaches_brk("0802", "2 instructions")},
        {"BRK after one", {"A#060800", "a"}, {0xEA, 0x00}, reaches_brk("0801", "1 instruction")},
        // A DOS 3.3 header that is not one tailpack takes off: 0803 begins 03 08.
        {"a header left in the image",
         {"A#060803", "a"},
         {0x03, 0x08, 0x05, 0x00, 0x60},
         reaches_nmos_opcode("03", "0803")},
        // BRK at the entry: the check's own warning, and no second one.
        {"BRK at the entry",
         {"A#060800", "a"},
         {0x00, 0x60},
         "WARNING: the program begins with BRK (00) at 0800: it would break into the monitor at once; is a header or "
         "a wrong load address left in the image?\n"},
        // The follow's warning comes after the unpacker's.
        {"after the unpacker's warnings",
         {"A#060800", "a"},
         {0xEA, 0x02},
         "WARNING: the unpacker wrote to the page-3 vectors at 03F2\n"
         "WARNING: the unpacker wrote to the ProDOS global page at BF00\n" +
             reaches_opcode("02", "0801"),
         {{"STANDIN_STUB", "vectors"}}},
        // New warnings of the model of the Apple II around the program.
        {"code among the 6502's vectors",
         {"A#060800", "a"},
         {0x4C, 0xFA, 0xFF},
         "WARNING: once entered, the program runs code at FFFA, among the 6502's vectors at FFFA-FFFF, which are "
         "never code" +
             header},
        {"an MLI call with the wrong count",
         {"A#066000", "a"},
         {0x20, 0x00, 0xBF, 0xCC, 0x07, 0x60, 0x60, 0x02},
         "WARNING: once entered, the program calls ProDOS (JSR $BF00 at 6000) with call CC and a parameter list at "
         "6007 whose count is 2, where that call takes 1" +
             header},
        {"a JMP through a zero-page pointer half set",
         {"A#066000", "a"},
         {0xA9, 0x60, 0x85, 0x89, 0x6C, 0x88, 0x00},
         "WARNING: once entered, the program jumps through the pointer at 0088, which nothing set in full (JMP "
         "($0088) at 6004)" +
             header},
        {"RTS to BASIC over the CALL's line",
         {"A#060800", "a"},
         Bytes(16, 0x60),
         returns_to_basic("080A and 080C", "hold", "080A", "080C")},
        {"RTS to BASIC over its link",
         {"A#060800", "a"},
         {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x08},
         returns_to_basic("080C", "holds", "080A", "080C")},
        // Ends that are no fault: a program that prints, then waits for a
        // key; cc65's start-up through the language card and Applesoft's
        // block move; ProDOS's QUIT; a BRK after the program's work.
        {"a program that prints and waits for a key",
         {"A#066000", "a"},
         {0xA9, 0xC1, 0x20, 0xED, 0xFD, 0xAD, 0x00, 0xC0, 0x10, 0xFB, 0x60},
         ""},
        {"the language card around the block move",
         {"A#066000", "a"},
         {0x2C, 0x81, 0xC0, 0x20, 0x9A, 0xD3, 0x2C, 0x80, 0xC0, 0x4C, 0xD0, 0x03},
         ""},
        {"QUIT", {"A#066000", "a"}, {0x20, 0x00, 0xBF, 0x65, 0x06, 0x60, 0x04, 0, 0, 0, 0, 0, 0}, ""},
        // A loader: it reads its next part from a file to 4000 and runs it.
        {"code that ProDOS's READ put there",
         {"A#062000", "a"},
         {0x20, 0x00, 0xBF, 0xCA, 0x09, 0x20, 0x4C, 0x00, 0x40, 0x04, 0x01, 0x00, 0x40, 0x00, 0x01, 0x00, 0x00},
         ""},
        {"BRK after a long loop",
         {"A#066000", "a"},
         {0xA0, 0x02, 0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0x88, 0xD0, 0xF8, 0x00},
         ""},
        // A soft switch is read as an idle Apple II gives it, and the
        // program goes on.
        {"a soft switch", {"A#060800", "a"}, {0xAD, 0x30, 0xC0, 0x02}, reaches_opcode("02", "0803")},
        // The 65C02 runs its own opcodes.
        {"a 65C02 opcode (PHX)", {"A#060800", "a"}, {0xDA, 0x02}, reaches_opcode("02", "0801")},
        // The IIe's identification bytes and ProDOS's MACHID read as an
        // enhanced 128K IIe's: the BRK after each comparison is skipped.
        {"the IIe's identification bytes",
         {"A#066000", "a"},
         {0xAD, 0xB3, 0xFB, 0xC9, 0x06, 0xD0, 0x07, 0xAD, 0xC0, 0xFB, 0xC9, 0xE0, 0xF0, 0x01, 0x00, 0x02},
         reaches_opcode("02", "600F")},
        {"MACHID",
         {"A#066000", "a"},
         {0xAD, 0x98, 0xBF, 0xC9, 0xB2, 0xF0, 0x01, 0x00, 0x02},
         reaches_opcode("02", "6008")},
        // An MLI call returns past its call number and list (CLOSE, 1).
        {"an MLI call",
         {"A#066000", "a"},
         {0x20, 0x00, 0xBF, 0xCC, 0x07, 0x60, 0x02, 0x01},
         reaches_opcode("02", "6006")},
        // The program's own output hook at 6010: COUT goes there.
        {"the program's own output hook",
         {"A#066000", "a"},
         {0xA9, 0x10, 0x85, 0x36, 0xA9, 0x60, 0x85, 0x37, 0xA9, 0xC1, 0x20, 0xED, 0xFD, 0x60, 0xEA, 0xEA, 0x02},
         reaches_opcode("02", "6010")},
        // Code at 9600-99FF, the systems' file buffers, is code where
        // nothing was loaded.
        {"a file buffer above HIMEM", {"A#066000", "a"}, {0x4C, 0x00, 0x96}, nothing_loaded("9600", "6000-6002")},
        // A relocator that copies the unpacker's leftovers at 080D-080E to
        // 2000 and runs them: the copy is not the program's.
        {"a copy of the unpacker's leftovers",
         {"A#066000", "a"},
         {0xAD, 0x0D, 0x08, 0x8D, 0x00, 0x20, 0xAD, 0x0E, 0x08, 0x8D, 0x01, 0x20, 0x4C, 0x00, 0x20},
         nothing_loaded("2000", "6000-600E")},
        // Where the model cannot follow, nothing is said: each stop below
        // comes before an opcode 02 that would be warned about.
        {"slot I/O", {"A#066000", "a"}, {0xAD, 0xE0, 0xC0, 0x02}, ""},
        {"a write to a switch of the RAM seen", {"A#066000", "a"}, {0x8D, 0x03, 0xC0, 0x02}, ""},
        {"the language card's RAM", {"A#066000", "a"}, {0x2C, 0x80, 0xC0, 0xAD, 0x00, 0xD0, 0x02}, ""},
        {"a ROM byte not modelled", {"A#066000", "a"}, {0xAD, 0xBF, 0xFB, 0x02}, ""},
        {"the USR vector", {"A#066000", "a"}, {0x20, 0x0A, 0x00, 0x02}, ""},
        {"the systems' code above the file buffers", {"A#066000", "a"}, {0x4C, 0x00, 0x9A, 0x02}, ""},
        {"BRK with the program's own BRK vector",
         {"A#066000", "a"},
         {0xA9, 0x0E, 0x8D, 0xF0, 0x03, 0xA9, 0x60, 0x8D, 0xF1, 0x03, 0x00, 0x02},
         ""},
        {"ProDOS's QUIT before an opcode 02",
         {"A#066000", "a"},
         {0x20, 0x00, 0xBF, 0x65, 0x07, 0x60, 0x02, 0x04, 0, 0, 0, 0, 0, 0},
         ""},
        {"JMP ($xxFF) that only the NMOS 6502 takes", {"A#066000", "a"}, page_end_pointer, ""},
        {"DOS's warm start", {"A#060800", "a"}, {0x4C, 0xD0, 0x03}, ""},
        {"a vector DOS sets", {"A#060800", "a"}, {0x6C, 0x36, 0x00}, ""},
        {"a loop that never ends", {"A#060800", "a"}, {0xE8, 0xD0, 0xFD, 0x4C, 0x00, 0x08}, ""},
        {"a jump to itself", {"A#060800", "a"}, {0x4C, 0x00, 0x08}, ""},
        // An image of no bytes has no program to follow.
        {"an empty image", {"A#060800", "a"}, {}, kEmptyImage},
        {"only a JMP, with -s", {"-s", "A#060800", "a"}, {0x4C, 0x00, 0x0C}, kEmptyImage},
        {"an empty image that could not be verified",
         {"A#060800", "a"},
         {},
         "WARNING: C64 'SYS' call not where expected\n"
         "WARNING: could not verify the program: the C64 'SYS' call was not found, so nothing was patched\n" +
             kEmptyImage,
         {{"STANDIN_TOKEN", "0x00"}}},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        for (const auto& setting : c.standin) {
            r.environment.extra[setting.first] = setting.second;
        }
        const std::string& source = c.arguments[c.arguments.size() - 2];
        write_file(r.scratch / source, c.image);
        const Outcome outcome = r.run(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, c.err);
        // The program is written all the same, as the stand-in made it.
        const std::optional<Bytes> cruncher_output = read_file(r.temp / "program.out");
        ASSERT_TRUE(cruncher_output);
        ASSERT_GE(cruncher_output->size(), 2u);
        Bytes expected(cruncher_output->begin() + 2, cruncher_output->end());
        if (expected.size() > 4 && expected[4] == 0x9E) {
            expected[4] = 0x8C;
        }
        std::string output_name = c.arguments.back() == "a" ? "A#fc0801" : "HELLO#fc0801";
        EXPECT_EQ(read_file(r.scratch / output_name), expected);
    }
}

TEST(Follow, TheVerifiedLineIsTheUnpackersAlone)
{
    // The example named for 2000 is followed past its entry; the line still
    // gives what the unpacker did.
    const Bytes hello = example_hello();
    ScratchRun right;
    write_file(right.scratch / "HELLO#062000", hello);
    const Outcome warned = right.run({"HELLO#062000", "hello"});
    ScratchRun other;
    Bytes returns = hello;
    returns[0] = 0x60;  // RTS: a program that returns at once, with nothing to follow
    write_file(other.scratch / "HELLO#062000", returns);
    const Outcome quiet = other.run({"HELLO#062000", "hello"});
    EXPECT_EQ(warned.err, runs_at("runs code at 0C00, where nothing was loaded (the image is at 2000-2415)", "0800"));
    EXPECT_EQ(quiet.err, "");
    const auto verified_line = [](const std::string& out) {
        const std::size_t at = out.find("Verified: ");
        return at == std::string::npos ? std::string() : out.substr(at);
    };
    EXPECT_NE(verified_line(warned.out), "");
    EXPECT_EQ(verified_line(warned.out), verified_line(quiet.out));
}

}  // namespace
}  // namespace e2e
