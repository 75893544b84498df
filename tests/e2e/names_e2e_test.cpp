// Source and base names beyond ASCII: they reach the file system and the
// messages as the user typed them.
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(Names, LettersBeyondAsciiInTheSourceAndTheBaseName)
{
    Scratch scratch;
    const Bytes image = {0x4C, 0x03, 0x08, 0xA9, 0xC1, 0x20, 0xED, 0xFD, 0x60};
    write_file(scratch.dir() / fs::u8path("Spiel_Über#060800"), image);
    const Outcome outcome =
        run_tailpack({"-s", "Spiel_Über#060800", "Spiel_Über"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.substr(0, 38), "Found initial jump from 0800 to 0803.\n");
    // Only a to z are upper-cased: Ü stays as it is.
    const std::optional<Bytes> written = read_file(scratch.dir() / fs::u8path("SPIEL ÜBER#fc0801"));
    ASSERT_TRUE(written);
    const std::optional<Bytes> cruncher_output = read_file(scratch / "program.out");
    ASSERT_TRUE(cruncher_output);
    ASSERT_EQ(written->size(), cruncher_output->size() - 2);
    EXPECT_EQ((*written)[4], 0x8C);
    EXPECT_EQ(Bytes(written->end() - 6, written->end()), Bytes(image.begin() + 3, image.end()));

    const Outcome missing = run_tailpack({"Fehlt_Ä#060800", "ö"}, temp_at(scratch.dir()), scratch.dir());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Fehlt_Ä#060800: " + expected_error(ErrorKind::NoSuchFile) + "\n");
}

}  // namespace
}  // namespace e2e
