// The check of the program on the model Apple II, as a user sees it: a
// program that fails it ends the run with status 7 and is not written.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct StubCase {
    const char* name;
    std::map<std::string, std::string> standin;  // the stand-in's settings
    int status;
    std::string err;
    const char* source = "A#060800";  // 64 bytes of 60
};

TEST(Verification, EachKindOfFaultyUnpackerAndWhatIsSaid)
{
    const std::string no_address = "Verification failed: the BASIC line has no address after CALL.\n";
    const std::vector<StubCase> cases = {
        // The STA $C000 stands at 0105, after the loop's 8 bytes of
        // start-up (LDA/STA 8A, LDA/STA A8) at 00FD.
        {"io",
         {{"STANDIN_STUB", "io"}},
         7,
         "Verification failed: the unpacker wrote to I/O at C000 (instruction at 0105); 1 access to "
         "C000-FFFF in all.\n"},
        {"noentry",
         {{"STANDIN_STUB", "noentry"}},
         7,
         "Verification failed: the unpacker ran into ROM at D000 before reaching 0800.\n"},
        {"wrongbyte",
         {{"STANDIN_STUB", "wrongbyte"}},
         7,
         "Verification failed: 1 of 64 unpacked bytes differ from the image, the first at 0800 "
         "(expected 60, found 61).\n"},
        // Right only while memory it never wrote holds zero: the second
        // run's free RAM holds no 00, so the EOR at 012E (after the loop's
        // 46 bytes) writes another byte than 60. The start-up's write back
        // of 8A and A8 changes nothing in either run, and is passed over.
        {"uninit",
         {{"STANDIN_STUB", "uninit"}},
         7,
         "Verification failed: the unpacker's result depends on what memory or registers held before it ran: at "
         "012E one run writes 60 to 0800, the other XX.\n"},
        {"vectors",
         {{"STANDIN_STUB", "vectors"}},
         0,
         "WARNING: the unpacker wrote to the page-3 vectors at 03F2\n"
         "WARNING: the unpacker wrote to the ProDOS global page at BF00\n"},
        // No CALL address that can run the unpacker.
        {"nodigits", {{"STANDIN_STUB", "nodigits"}}, 7, no_address},
        {"ends in the token", {{"STANDIN_BYTES", "7"}}, 7, no_address},
        {"ends after the digits", {{"STANDIN_BYTES", "11"}}, 7, call_not_alone("2061")},
        // Written with Applesoft's minus token.
        {"CALL -151",
         {{"STANDIN_CALL", "-151"}},
         7,
         "Verification failed: the CALL address -151 (FF69) is outside 0801-BFFF, where the program is.\n"},
        {"CALL 768",
         {{"STANDIN_CALL", "768"}},
         7,
         "Verification failed: the CALL address 768 (0300) is outside 0801-BFFF, where the program is.\n"},
        // Writes outside the image and the RAM an unpacker may use: past
        // its end, the program was made from a larger image.
        {"pastend",
         {{"STANDIN_STUB", "pastend"}},
         7,
         "Verification failed: the unpacker also wrote 3 bytes at 4040-4042 past the image.\n",
         "A#064000"},
        {"pastend, into the program's own bytes", {{"STANDIN_STUB", "pastend"}}, 0, ""},
        {"screen",
         {{"STANDIN_STUB", "screen"}},
         0,
         "WARNING: the unpacker also wrote 3 bytes at 0400-0401, 0600 below the image\n"},
    };
    for (const StubCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        write_file(scratch / c.source, returning_image(64));
        Environment environment = temp_at(scratch.dir());
        for (const auto& setting : c.standin) {
            environment.extra[setting.first] = setting.second;
        }
        const Outcome outcome = run_tailpack({c.source, "out"}, environment, scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        // XX stands for a byte of the second run's pattern: any but the
        // first run's 60.
        std::string err = c.err;
        const std::size_t any_byte = err.find("XX");
        if (any_byte != std::string::npos && outcome.err.size() == err.size()) {
            const std::string found = outcome.err.substr(any_byte, 2);
            EXPECT_EQ(found.find_first_not_of("0123456789ABCDEF"), std::string::npos) << found;
            EXPECT_NE(found, "60");
            err.replace(any_byte, 2, found);
        }
        EXPECT_EQ(outcome.err, err);
        const bool verified = outcome.out.find("Verified: ") != std::string::npos;
        EXPECT_EQ(verified, c.status == 0);
        // A program that fails the check is not written; its cruncher
        // output stays for a look.
        const std::optional<Bytes> cruncher_output = read_file(scratch / "program.out");
        ASSERT_TRUE(cruncher_output);
        if (c.status == 0) {
            // The line made CALL; the stub the stand-in was told to vary, and
            // the image after it, kept as it wrote them.
            ASSERT_GE(cruncher_output->size(), 14u);
            const Bytes expected = concat(concat(standin::kCallLine, {0x00, 0x00}),
                                          Bytes(cruncher_output->begin() + 14, cruncher_output->end()));
            EXPECT_EQ(read_file(scratch / "OUT#fc0801"), expected);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
        }
        const std::string located = "Located and patching the C64 'SYS' call.\n";
        const std::size_t at = outcome.out.find(located);
        ASSERT_NE(at, std::string::npos) << outcome.out;
        // Nothing follows but the Verified line and what was written, when
        // there is one.
        const std::string rest = outcome.out.substr(at + located.size());
        EXPECT_EQ(rest.empty(), !verified) << rest;
        if (verified) {
            EXPECT_EQ(rest.substr(rest.find('\n') + 1), wrote_more("OUT#fc0801", cruncher_output->size() - 2, 64));
        }
    }
}

TEST(Verification, ACallAddressInAnExpressionIsRefusedWithoutARun)
{
    // "20 SYS 2063+9": the stub stands at 080F, 2063, but Applesoft's CALL
    // would jump to 2072, into its third byte.
    const Bytes recording = {
        0x01, 0x08,                                                  // load address 0801
        0x0D, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x33, 0x2B,  // 20 SYS 2063+
        0x39, 0x00, 0x00, 0x00,                                      // 9, end of line, end of program
        0xA9, 0x60, 0x8D, 0x00, 0x60,                                // 080F LDA #$60 / STA $6000
        0x4C, 0x00, 0x60,                                            // 0814 JMP $6000
    };
    Scratch scratch;
    write_file(scratch / "A#066000", {0x60});
    write_file(scratch / "recording.prg", recording);
    Environment environment = temp_at(scratch.dir());
    environment.extra["STANDIN_REPLAY"] = (scratch / "recording.prg").string();
    const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, call_not_alone("2063"));
    EXPECT_EQ(outcome.out.find("Verified"), std::string::npos) << outcome.out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
}

TEST(Verification, AProgramThatFailsLeavesAnOlderFileOfItsNameAsItWas)
{
    Scratch scratch;
    write_file(scratch / "A#060800", returning_image(64));
    const Bytes older = {0x01, 0x02, 0x03};
    write_file(scratch / "OUT#fc0801", older);
    Environment environment = temp_at(scratch.dir());
    environment.extra["STANDIN_STUB"] = "wrongbyte";
    const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(read_file(scratch / "OUT#fc0801"), older);
    EXPECT_EQ(names_in(scratch.dir()),
              (std::vector<std::string>{"A#060800", "OUT#fc0801", "program.inp", "program.out", "tailpack.lock"}));
}

TEST(Verification, AnEntryWhereTheUnpackerStartsIsVerified)
{
    // With -s, JMP $080D at 0800 has the program entered at 080D, where the
    // line's CALL 2061 also starts the unpacker; the image then covers it.
    Scratch scratch;
    Bytes image = {0x4C, 0x0D, 0x08};
    for (std::size_t i = 0; i < 200; ++i) {
        image.push_back(static_cast<std::uint8_t>(i * 5 + 1));
    }
    image[0x0D] = 0x60;  // the program at 080D returns at once
    // Applesoft reads on at 080A and 080C after the CALL: the end of the
    // line and of the program.
    image[0x0A] = image[0x0C] = 0x00;
    write_file(scratch / "A#060800", image);
    const Outcome outcome = run_tailpack({"-s", "A#060800", "a"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.substr(0, 38), "Found initial jump from 0800 to 080D.\n");
    EXPECT_NE(outcome.out.find("Verified: unpacks 200 bytes at 0803-08CA and enters at 080D ("), std::string::npos)
        << outcome.out;
}

TEST(Verification, AnEntryThatTheUnpackersStartUpPassesThroughIsVerified)
{
    // The stand-in's start-up runs 080D, 080F, 0811...: an image loaded and
    // entered at 080F is passed through before it is unpacked there.
    Scratch scratch;
    Bytes image;
    for (std::size_t i = 0; i < 300; ++i) {
        image.push_back(static_cast<std::uint8_t>(i * 3 + 7));
    }
    image[0] = 0x60;  // a program that returns at once
    write_file(scratch / "A#06080F", image);
    const Outcome outcome = run_tailpack({"A#06080F", "a"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("Got 426 bytes from the output file.\nLocated and patching the C64 'SYS' call.\n"
                               "Verified: unpacks 300 bytes at 080F-093A and enters at 080F ("),
              std::string::npos)
        << outcome.out;
    ASSERT_TRUE(read_file(scratch / "program.out"));
    EXPECT_EQ(read_file(scratch / "A#fc0801"), standin::converted_program(0x080F, 0x080F, image));
}

TEST(Verification, AProgramTooLargeForBasicSystemIsVerifiedWithAWarning)
{
    Scratch scratch;
    Bytes image(40000);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 1);
    }
    image[0] = 0x60;  // a program that returns at once
    write_file(scratch / "BIG#062000", image);
    const Outcome outcome = run_tailpack({"BIG#062000", "big"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "WARNING: the program of 40126 bytes will not load under BASIC.SYSTEM, whose HIMEM is 9600 "
                           "(at most 36351 bytes)\n");
    EXPECT_NE(outcome.out.find("Got 40126 bytes from the output file.\nLocated and patching the C64 'SYS' "
                               "call.\nVerified: unpacks 40000 bytes at 2000-BC3F and enters at 2000 ("),
              std::string::npos)
        << outcome.out;
}

}  // namespace
}  // namespace e2e
