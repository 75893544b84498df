// A program that loads where the unpacker keeps its own work: the warning
// before the crunch, and the line after a failed check that names the bytes
// of the image the unpacker used. The stand-in keeps its table at 0334-03CF
// (the entry address in its first two bytes, read by its last JMP), its
// pointers at 9E/9F and AE/AF, and runs its loop from 00FD-013C, as the real
// unpacker keeps its own there.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// `length` bytes of NOP after an RTS, with `changes` (offset, byte) made.
Bytes program_of(std::size_t length, std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes)
{
    Bytes image(length, 0xEA);
    image[0] = 0x60;
    for (const auto& change : changes) {
        image[change.first] = change.second;
    }
    return image;
}

// A 66-byte utility at 0300 as a user writes one: it prints its message
// through COUT and returns. Its 8D 00 and the 00s after lie in the table.
Bytes page3_utility()
{
    Bytes image = {
        0xA2, 0x00,        //       LDX #0
        0xBD, 0x0E, 0x03,  // next: LDA message,X
        0xF0, 0x06,        //       BEQ done
        0x20, 0xED, 0xFD,  //       JSR COUT
        0xE8,              //       INX
        0xD0, 0xF5,        //       BNE next
        0x60,              // done: RTS
    };
    for (const char c : std::string("TAILPACK PAGE 3 UTILITY, RUN BY CALL 768")) {
        image.push_back(static_cast<std::uint8_t>(c | 0x80));
    }
    image.push_back(0x8D);
    image.resize(66, 0x00);
    return image;
}

struct LoadCase {
    const char* name;
    const char* source;  // its tail names the load address
    Bytes image;
    int status;
    std::string err;
};

TEST(UnpackerRam, AnImageOverTheUnpackersOwnBytesIsWarnedAboutAndItsFailureNamesThem)
{
    const std::vector<LoadCase> cases = {
        // 0334/0335 hold 40 10 once the image is in place: the stand-in's
        // JMP ($0334) goes to 1040, which holds 00. Its table held 00 and the
        // entry 0300 before, none of them the image's bytes.
        {"a utility at 0300 that reaches into the table", "UTIL#060300", program_of(66, {{52, 0x40}, {53, 0x10}}), 7,
         overlaps_unpacker("0300-0341", "0334-03CF", "table") +
             "Verification failed: the unpacker hit BRK at 1040 before reaching 0300.\n" +
             covers_unpacker("0300-0341", "0334-0341", "table")},
        // Its bytes at 0334/0335 are the message's last two, "68": the JMP
        // goes to B8B6, which holds 00. The stand-in cleared 0336-03CF to
        // 00 before the copy, the same value as the utility's last bytes
        // there, and the copy wrote them once more: they are named too.
        {"a utility at 0300 whose last bytes in the table are 00s", "UTIL#060300", page3_utility(), 7,
         overlaps_unpacker("0300-0341", "0334-03CF", "table") +
             "Verification failed: the unpacker hit BRK at B8B6 before reaching 0300.\n" +
             covers_unpacker("0300-0341", "0334-0341", "table")},
        // The copy writes 90 over the destination pointer's low byte at 009E,
        // so the last byte goes to 0090 + 1F, not 009F, which keeps the
        // pointer's high byte 00. 008A is read and written back before the
        // copy.
        {"a program in the zero page over the pointers", "ZP#060080", program_of(32, {{30, 0x90}}), 7,
         overlaps_unpacker("0080-009F", "0000-00FF", "variables") +
             "Verification failed: 1 of 32 unpacked bytes differ from the image, the first at 009F (expected EA, "
             "found 00).\n" +
             covers_unpacker("0080-009F", "008A, 009E-009F", "variables")},
        // The loop's LDA (zp),Y at 0120 is the image's 33rd byte, 00, once
        // the copy has come that far. The loop's bytes, 0100-013C, are none
        // of them the image's.
        {"a program in the stack page over the unpacker's loop", "STACK#060100", program_of(66, {{32, 0x00}}), 7,
         overlaps_unpacker("0100-0141", "0100-01FF", "code") +
             "Verification failed: the unpacker hit BRK at 0120 before reaching 0100.\n" +
             covers_unpacker("0100-0141", "0100-013C", "code")},
        {"a utility at 0300 that ends below the table", "LOW#060300", program_of(52, {}), 0, ""},
        {"a utility at 03D0, just past the table", "HIGH#0603D0", program_of(66, {}), 0, ""},
        // The stand-in reads back only the table's first two bytes: the
        // warning stands, and the check decides.
        {"a utility inside the table, past the bytes the stand-in reads", "MID#060340", program_of(66, {}), 0,
         overlaps_unpacker("0340-0381", "0334-03CF", "table")},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        write_file(scratch / c.source, c.image);
        const Outcome outcome = run_tailpack({c.source, "out"}, temp_at(scratch.dir()), scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        const std::string source(c.source);
        const auto load = static_cast<std::uint16_t>(std::stoul(source.substr(source.size() - 4), nullptr, 16));
        if (c.status == 0) {
            EXPECT_EQ(read_file(scratch / "OUT#fc0801"), standin::converted_program(load, load, c.image));
        } else {
            EXPECT_EQ(outcome.out.find("Verified"), std::string::npos) << outcome.out;
            EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
        }
    }
}

TEST(UnpackerRam, TheWarningComesBeforeTheCrunch)
{
    Scratch scratch;
    write_file(scratch / "UTIL#060300", program_of(66, {}));
    Environment environment = temp_at(scratch.dir());
    environment.one_stream = true;
    const Outcome outcome = run_tailpack({"UTIL#060300", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.out.rfind(
                  overlaps_unpacker("0300-0341", "0334-03CF", "table") + "Executing: exomizer sfx 0x0300 -n -o ", 0),
              0u)
        << outcome.out;
}

TEST(UnpackerRam, AFailureThatTheImageDidNotCauseKeepsItsLineAlone)
{
    // Below the table, the stand-in told to spoil the first byte after its
    // copy: the failure is its own, and nothing more is said.
    Scratch scratch;
    write_file(scratch / "LOW#060300", program_of(52, {}));
    Environment environment = temp_at(scratch.dir());
    environment.extra["STANDIN_STUB"] = "wrongbyte";
    const Outcome outcome = run_tailpack({"LOW#060300", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err,
              "Verification failed: 1 of 52 unpacked bytes differ from the image, the first at 0300 (expected 60, "
              "found 61).\n");
}

}  // namespace
}  // namespace e2e
