// The stand-in replaying a recorded cruncher output (STANDIN_REPLAY), as
// bench/overhead uses it: tailpack takes the recording for the cruncher's
// work, and its check judges the recording's own unpacker.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A self-extractor written by hand, not by the stand-in: the line
// "20 SYS 2061", then at 080D a stub that stores EA 60 at 6000 and jumps there.
const Bytes kRecording = {
    0x01, 0x08,                                                  // load address 0801
    0x0B, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00,  // 20 SYS 2061
    0x00, 0x00,                                                  // end of program
    0xA9, 0xEA, 0x8D, 0x00, 0x60,                                // 080D LDA #$EA / STA $6000
    0xA9, 0x60, 0x8D, 0x01, 0x60,                                // 0812 LDA #$60 / STA $6001
    0x4C, 0x00, 0x60,                                            // 0817 JMP $6000
};

struct ReplayCase {
    const char* name;
    Bytes image;
    int status;
    std::string out_tail;  // how standard output ends
    std::string err;
};

TEST(Replay, TheRecordingIsWhatTailpackChecksAndWrites)
{
    const std::vector<ReplayCase> cases = {
        {"made from this image",
         {0xEA, 0x60},
         0,
         "Got 25 bytes from the output file.\nLocated and patching the C64 'SYS' call.\n"
         "Verified: unpacks 2 bytes at 6000-6001 and enters at 6000 (",
         ""},
        {"made from another image",
         {0xEA, 0x61},
         7,
         "Got 25 bytes from the output file.\nLocated and patching the C64 'SYS' call.\n",
         "Verification failed: 1 of 2 unpacked bytes differ from the image, the first at 6001 "
         "(expected 61, found 60).\n"},
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        write_file(scratch / "A#066000", c.image);
        write_file(scratch / "recording.prg", kRecording);
        Environment environment = temp_at(scratch.dir());
        environment.extra["STANDIN_REPLAY"] = (scratch / "recording.prg").string();
        const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        // The stand-in's own line; on Windows its C runtime ends it with CR LF.
        EXPECT_NE(outcome.out.find("stand-in exomizer: 2 bytes at 6000, entry 6000, replaying '" +
                                   (scratch / "recording.prg").string() + "'"),
                  std::string::npos)
            << outcome.out;
        const std::size_t at = outcome.out.find(c.out_tail);
        ASSERT_NE(at, std::string::npos) << outcome.out;
        if (c.status != 0) {
            EXPECT_EQ(at + c.out_tail.size(), outcome.out.size()) << outcome.out;
            EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
            continue;
        }
        Bytes expected(kRecording.begin() + 2, kRecording.end());
        expected[4] = 0x8C;  // SYS becomes CALL
        EXPECT_EQ(read_file(scratch / "OUT#fc0801"), expected);
    }
}

// A recording whose unpacker stores EA 60 at 6000, then a BNE at BFFE back
// to BF83 and a JMP $6000 there, and runs the BNE. Taken, it reads C000 and
// C083 on a real 6502, which switches the language card.
const Bytes kBranchFromTheTop = {
    0x01, 0x08,                                                  // load address 0801
    0x0B, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00,  // 20 SYS 2061
    0x00, 0x00,                                                  // end of program
    0xA9, 0xEA, 0x8D, 0x00, 0x60,                                // LDA #$EA / STA $6000
    0xA9, 0x60, 0x8D, 0x01, 0x60,                                // LDA #$60 / STA $6001
    0xA9, 0x83, 0x8D, 0xFF, 0xBF,                                // LDA #$83 / STA $BFFF
    0xA9, 0xD0, 0x8D, 0xFE, 0xBF,                                // LDA #$D0 / STA $BFFE: BNE BF83
    0xA9, 0x00, 0x8D, 0x84, 0xBF,                                // LDA #$00 / STA $BF84
    0xA9, 0x60, 0x8D, 0x85, 0xBF,                                // LDA #$60 / STA $BF85
    0xA9, 0x4C, 0x8D, 0x83, 0xBF,                                // LDA #$4C / STA $BF83: JMP $6000
    0x4C, 0xFE, 0xBF,                                            // JMP $BFFE, with Z clear
};

TEST(Replay, AnUnpackerWhoseBranchReadsASoftSwitchIsRefused)
{
    Scratch scratch;
    write_file(scratch / "A#066000", Bytes{0xEA, 0x60});
    write_file(scratch / "recording.prg", kBranchFromTheTop);
    Environment environment = temp_at(scratch.dir());
    environment.extra["STANDIN_REPLAY"] = (scratch / "recording.prg").string();
    const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, "WARNING: the unpacker wrote to the ProDOS global page at BFFF\n"
                           "Verification failed: the unpacker read from I/O at C000 (instruction at BFFE); 2 accesses "
                           "to C000-FFFF in all.\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
}

// A recording whose unpacker takes the image's first byte from a table
// indexed by 3001, which nobody set: LDX $3001 / LDA $0900,X / STA $6000,
// then 60 at 6001 and JMP $6000. The table holds 60 (RTS) at 00 and FF and 11
// elsewhere, so the unpacker comes out right with free RAM at 00 or FF, in
// as many cycles as the table fills its own page, but not with the second
// run's pattern of other bytes.
Bytes table_recording()
{
    Bytes recording = {
        0x01, 0x08,                                                  // load address 0801
        0x0B, 0x08, 0x14, 0x00, 0x9E, 0x32, 0x30, 0x36, 0x31, 0x00,  // 20 SYS 2061
        0x00, 0x00,                                                  // end of program
        0xAE, 0x01, 0x30,                                            // 080D LDX $3001
        0xBD, 0x00, 0x09,                                            // 0810 LDA $0900,X
        0x8D, 0x00, 0x60,                                            // 0813 STA $6000
        0xA9, 0x60, 0x8D, 0x01, 0x60,                                // 0816 LDA #$60 / STA $6001
        0x4C, 0x00, 0x60,                                            // 081B JMP $6000
    };
    recording.resize(2 + 0x0900 - 0x0801, 0x00);  // up to the table at 0900
    Bytes table(256, 0x11);
    table[0x00] = 0x60;
    table[0xFF] = 0x60;
    return concat(recording, table);
}

TEST(Replay, AnUnpackerRightOnlyForFreeRamOf00AndFFIsRefused)
{
    Scratch scratch;
    write_file(scratch / "A#066000", Bytes{0x60, 0x60});
    write_file(scratch / "recording.prg", table_recording());
    Environment environment = temp_at(scratch.dir());
    environment.extra["STANDIN_REPLAY"] = (scratch / "recording.prg").string();
    const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, depends_on_memory("0813 one run writes 60 to 6000, the other 11"));
    EXPECT_EQ(outcome.out.find("Verified"), std::string::npos) << outcome.out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
}

TEST(Replay, AMissingRecordingIsTheCrunchersFailure)
{
    Scratch scratch;
    write_file(scratch / "A#066000", Bytes{0xEA, 0x60});
    Environment environment = temp_at(scratch.dir());
    const std::string missing = (scratch / "none.prg").string();
    environment.extra["STANDIN_REPLAY"] = missing;
    const Outcome outcome = run_tailpack({"A#066000", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err.rfind("stand-in exomizer: can't open recording '" + missing + "': ", 0), 0u) << outcome.err;
    EXPECT_EQ(read_file(scratch / "program.out"), Bytes{});  // made for the cruncher, never written
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "OUT#fc0801")));
}

}  // namespace
}  // namespace e2e
