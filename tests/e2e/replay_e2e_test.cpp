// The stand-in replaying a recorded cruncher output (STANDIN_REPLAY), as
// bench/overhead uses it: tailpack takes the recording for the cruncher's
// work, and its check judges the recording's own unpacker.
#include <gtest/gtest.h>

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
