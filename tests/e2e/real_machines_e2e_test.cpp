// Cruncher outputs that unpack on the model with one memory and one set of
// registers but not on every Apple II that runs them, or whose BASIC line
// Applesoft would not run as written: each is written here by hand, played
// by the stand-in (STANDIN_REPLAY), and refused or warned about. And the
// stand-in's own programs, which do as the real unpackers do, still pass
// without a word.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The line "20 SYS 2061" from 0801 and the end of the program: the stub
// follows at 080D.
const Bytes kSys2061 = {
    0x01, 0x08,                                                  // load address 0801
    0x0B, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00,  // 20 SYS 2061
    0x00, 0x00,                                                  // end of program
};

// The program's bytes padded with EA up to `address`, then `bytes` there.
Bytes at(Bytes recording, std::uint16_t address, const Bytes& bytes)
{
    recording.resize(2 + address - 0x0801, 0xEA);
    return concat(recording, bytes);
}

// The image's first byte from a table indexed by the text screen's first
// byte, which nobody set: LDX $0400 / LDA $0900,X / STA $6000, then 60 at
// 6001 and JMP $6000. The table holds 60 at 00 and at 5B and 11 elsewhere:
// right for a screen of 00 and for 5B, but an Apple II whose screen holds
// spaces (A0) gets 11.
Bytes screen_keyed_table()
{
    Bytes recording = concat(kSys2061, {
                                           0xAE, 0x00, 0x04,        // 080D LDX $0400
                                           0xBD, 0x00, 0x09,        // 0810 LDA $0900,X
                                           0x8D, 0x00, 0x60,        // 0813 STA $6000
                                           0xA9, 0x60, 0x8D, 0x01,  // 0816 LDA #$60 / STA $6001
                                           0x60, 0x4C, 0x00, 0x60,  // 081B JMP $6000
                                       });
    Bytes table(256, 0x11);
    table[0x00] = 0x60;
    table[0x5B] = 0x60;
    return at(recording, 0x0900, table);
}

// LDA #$60 / STA $6000,Y / LDA #$60 / STA $6001 / JMP $6000: right only
// where Y is 00 at the CALL, which leaves there the address's low byte.
const Bytes kYNeverSet = concat(kSys2061, {
                                              0xA9, 0x60, 0x99, 0x00, 0x60,  // 080D LDA #$60 / STA $6000,Y
                                              0x8D, 0x01, 0x60,              // 0812 STA $6001
                                              0x4C, 0x00, 0x60,              // 0815 JMP $6000
                                          });

// LDA #$00 / STA $36..$39, CSW and KSW, then LDA #$60 / STA $6000 /
// STA $6001 / JMP $6000: the program's first PRINT would jump to 0000.
const Bytes kHooksZeroed = concat(kSys2061, {
                                                0xA9, 0x00, 0x85, 0x36, 0x85, 0x37,  // 080D LDA #0 / STA $36 / STA $37
                                                0x85, 0x38, 0x85, 0x39,              // 0813 STA $38 / STA $39
                                                0xA9, 0x60, 0x8D, 0x00, 0x60,        // 0817 LDA #$60 / STA $6000
                                                0x8D, 0x01, 0x60,                    // 081C STA $6001
                                                0x4C, 0x00, 0x60,                    // 081F JMP $6000
                                            });

// LDA #$60 / STA $6000 / STA $6001 / JMP ($09FF): the NMOS 6502 takes the
// target's high byte from 0900 (60), the 65C02 from 0A00 (09), where an RTS
// returns into ROM.
Bytes indirect_jump_across_a_page()
{
    const Bytes recording = concat(kSys2061, {
                                                 0xA9, 0x60, 0x8D, 0x00, 0x60,  // 080D LDA #$60 / STA $6000
                                                 0x8D, 0x01, 0x60,              // 0812 STA $6001
                                                 0x6C, 0xFF, 0x09,              // 0815 JMP ($09FF)
                                             });
    return at(at(at(recording, 0x0900, {0x60}), 0x09FF, {0x00}), 0x0A00, {0x09});
}

// "20 SYS -63473" with a plain "-" (2D): the stub at 080F, 2063, which is
// 65536 - 63473.
const Bytes kPlainMinus = {
    0x01, 0x08,                                      // load address 0801
    0x0D, 0x08, 0x14, 0x00, 0x9E, 0x2D, 0x36, 0x33,  // 20 SYS -63
    0x34, 0x37, 0x33, 0x00, 0x00, 0x00,              // 473, end of line, end of program
    0xA9, 0x60, 0x8D, 0x00, 0x60,                    // 080F LDA #$60 / STA $6000
    0x8D, 0x01, 0x60,                                // 0814 STA $6001
    0x4C, 0x00, 0x60,                                // 0817 JMP $6000
};

// A stub that puts 60 60 at 6000 and enters it, behind the line "20 SYS
// 2061" whose link is 000B.
const Bytes kLinkEndsTheProgram = {
    0x01, 0x08,                                                  // load address 0801
    0x0B, 0x00, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00,  // 20 SYS 2061, linked to 000B
    0x00, 0x00,                                                  // end of program
    0xA9, 0x60, 0x8D, 0x00, 0x60,                                // 080D LDA #$60 / STA $6000
    0x8D, 0x01, 0x60,                                            // 0812 STA $6001
    0x4C, 0x00, 0x60,                                            // 0815 JMP $6000
};

struct CraftedCase {
    const char* name;
    Bytes recording;
    int status;
    std::string err;
};

TEST(RealMachines, AnUnpackerRightOnlyForSomeApple2sIsRefusedOrWarnedAbout)
{
    const std::string failed = "Verification failed: ";
    const std::vector<CraftedCase> cases = {
        {"a table keyed by the text screen", screen_keyed_table(), 7,
         depends_on_memory("0813 one run writes 60 to 6000, the other 11")},
        {"Y never set", kYNeverSet, 7,
         failed + "1 of 2 unpacked bytes differ from the image, the first at 6000 (expected 60, found 00).\n"},
        {"CSW and KSW zeroed", kHooksZeroed, 0, wrote_hooks("0036")},
        {"JMP ($09FF)", indirect_jump_across_a_page(), 7,
         runs_differently_on_65c02("0815 the 6502 goes on at 6000, the 65C02 at 0900")},
        {"a plain minus before the address", kPlainMinus, 7, plain_minus("0806")},
        {"a link whose high byte is 00", kLinkEndsTheProgram, 7, link_ends_program("000B")},
    };
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        write_file(scratch / "A#066000", {0x60, 0x60});
        write_file(scratch / "recording.prg", c.recording);
        Environment environment = temp_at(scratch.dir());
        environment.extra["STANDIN_REPLAY"] = (scratch / "recording.prg").string();
        const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        const std::size_t verified = outcome.out.find("Verified: unpacks 2 bytes at 6000-6001 and enters at 6000 (");
        if (c.status != 0) {
            EXPECT_EQ(verified, std::string::npos) << outcome.out;
            EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
            continue;
        }
        EXPECT_NE(verified, std::string::npos) << outcome.out;
        Bytes expected(c.recording.begin() + 2, c.recording.end());
        expected[4] = 0x8C;  // SYS becomes CALL
        EXPECT_EQ(read_file(scratch / "OUT#fc0801"), expected);
    }
}

TEST(RealMachines, TheStandInsProgramsPassWithoutAWarning)
{
    // Its unpacker, as the real ones, reads zero page 8A and A8 before it
    // writes them, and uses only 8A, 9E, 9F, A8, AE, AF and the stack page.
    struct Case {
        const char* source;
        std::size_t length;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"A#060800", 64, "64 bytes at 0800-083F and enters at 0800"},
        {"A#060803", 4096, "4096 bytes at 0803-1802 and enters at 0803"},
        {"A#062000", 20000, "20000 bytes at 2000-6E1F and enters at 2000"},
        {"A#069000", 300, "300 bytes at 9000-912B and enters at 9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Scratch scratch;
        Bytes image(c.length);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + 1);
        }
        // A program that enters the monitor at once: JMP $FF69.
        image[0] = 0x4C;
        image[1] = 0x69;
        image[2] = 0xFF;
        write_file(scratch / c.source, image);
        const Outcome outcome = run_tailpack({c.source, "out"}, temp_at(scratch.dir()), scratch.dir());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_NE(outcome.out.find("Verified: unpacks " + c.where + " ("), std::string::npos) << outcome.out;
    }
}

}  // namespace
}  // namespace e2e
