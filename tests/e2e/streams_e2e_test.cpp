// Standard output and standard error as one log file or console gets them:
// tailpack's lines, the cruncher's own and the warnings in the order they
// happen.
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(Streams, ProgressErrorsAndTheCrunchersLineKeepTheirOrderInOneStream)
{
    Scratch scratch;
    fs::create_directory(scratch / "tmp");
    // A type that is not BIN (a warning before any progress line) and a
    // program without the SYS token (warnings after them).
    write_file(scratch / "A#FC0800", returning_image(64));
    Environment environment;
    environment.temp = "tmp";
    environment.one_stream = true;
    environment.extra["STANDIN_TOKEN"] = "0x99";
    const Outcome outcome = run_tailpack({"-s", "A#FC0800", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "WARNING: CiderPress tail indicates file is not of BIN type.\n"
              "         Resulting file may be unusable.\n"
              "Did not find a JMP at the beginning of the image.\n"
              "Executing: exomizer sfx 0x0800 -n -o tmp/program.out tmp/program.inp\n"
              "stand-in exomizer: 64 bytes at 0800, entry 0800" +
                  std::string(kTextLineEnd) +
                  "Got 190 bytes from the output file.\n"
                  "WARNING: C64 'SYS' call not where expected\n"
                  "WARNING: could not verify the program: the C64 'SYS' call was not found, so nothing was "
                  "patched\n"
                  "Wrote 'OUT#fc0801' (190 bytes, more than the 64-byte image it unpacks).\n");
    EXPECT_TRUE(fs::exists(scratch / "OUT#fc0801"));
}

}  // namespace
}  // namespace e2e
