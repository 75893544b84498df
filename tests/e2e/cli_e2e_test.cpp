// The command line as a user meets it: usage, temporary files, the tail.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBinWarning = "WARNING: CiderPress tail indicates file is not of BIN type.\n"
                                "         Resulting file may be unusable.\n";

// Leaves stale temporary files in `dir`, as an earlier run would.
void leave_stale_files(const fs::path& dir)
{
    write_file(dir / "program.inp", {1, 2, 3});
    write_file(dir / "program.out", {4, 5, 6});
}

TEST(CommandLine, WrongArgumentsShowTheUsageAloneAndTouchNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-s"},
        {"GAME#060800"},
        {"GAME#060800", "-s", "OUT"},
        {"GAME#060800", "OUT", "-s"},
        {"-S", "GAME#060800", "OUT"},
        {"-s", "GAME#060800", "OUT", "MORE"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        Scratch scratch;
        leave_stale_files(scratch.dir());
        const Outcome outcome = run_tailpack(arguments, temp_at(scratch.dir()), scratch.dir());
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, kUsage);
        EXPECT_EQ(read_file(scratch / "program.inp"), (Bytes{1, 2, 3}));
        EXPECT_EQ(read_file(scratch / "program.out"), (Bytes{4, 5, 6}));
    }
}

TEST(CommandLine, DashSAsTheSecondOfTwoIsTheBaseName)
{
    Scratch scratch;
    const Outcome outcome = run_tailpack({"GAME#060800", "-s"}, temp_at(scratch.dir()), scratch.dir());
    // It goes on to open the source, which is not there.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "GAME#060800: " + expected_error(ErrorKind::NoSuchFile) + "\n");
}

struct TailCase {
    const char* source;
    int status;
    std::string err;
};

TEST(CommandLine, TailMessagesInOrderWithTheirStatus)
{
    const std::string missing_source = ": " + expected_error(ErrorKind::NoSuchFile) + "\n";
    const std::string missing_folder = ": " + expected_error(ErrorKind::NoSuchFolder) + "\n";
    const std::vector<TailCase> cases = {
        {"GAME#060800", 2, "GAME#060800" + missing_source},
        {"game#06abcd", 2, "game#06abcd" + missing_source},
        {"DISK#1/GAME#062000", 2, "DISK#1/GAME#062000" + missing_folder},
        {"#060800", 2, "#060800" + missing_source},
        {"GAME#FC0801", 2, kBinWarning + "GAME#FC0801" + missing_source},
        {"GAME#06BFFF", 2, "GAME#06BFFF" + missing_source},
        {"GAME#06C000", 3, "CiderPress tail address tag is not a valid hex value (C000)\n" + kHighestLoadAddress},
        {"GAME#06ffff", 3, "CiderPress tail address tag is not a valid hex value (ffff)\n" + kHighestLoadAddress},
        {"GAME#0608G0", 3, "CiderPress tail address tag is not a valid hex value (08G0)\n"},
        {"GAME#06 800", 3, "CiderPress tail address tag is not a valid hex value ( 800)\n"},
        {"GAME#FCC000", 3,
         kBinWarning + "CiderPress tail address tag is not a valid hex value (C000)\n" + kHighestLoadAddress},
        {"GAME", 1, "CiderPress tail is missing!\n" + kUsage},
        {"GAME#060800.BIN", 1, "CiderPress tail is incorrectly formatted!\n" + kUsage},
        {"GAME#06080", 1, "CiderPress tail is incorrectly formatted!\n" + kUsage},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.source);
        Scratch scratch;
        for (const bool jump : {false, true}) {
            std::vector<std::string> arguments = {c.source, "OUT"};
            if (jump) {
                arguments.insert(arguments.begin(), "-s");
            }
            const Outcome outcome = run_tailpack(arguments, temp_at(scratch.dir()), scratch.dir());
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, c.err);
        }
    }
}

TEST(CommandLine, StaleTemporaryFilesGoEvenWhenTheTailIsWrong)
{
    for (const char* source : {"GAME", "GAME#06080", "GAME#06C000", "GAME#060800"}) {
        SCOPED_TRACE(source);
        Scratch scratch;
        leave_stale_files(scratch.dir());
        const Outcome outcome = run_tailpack({source, "OUT"}, temp_at(scratch.dir()), scratch.dir());
        EXPECT_NE(outcome.status, 0);
        EXPECT_FALSE(fs::exists(scratch / "program.inp"));
        EXPECT_FALSE(fs::exists(scratch / "program.out"));
    }
}

}  // namespace
}  // namespace e2e
