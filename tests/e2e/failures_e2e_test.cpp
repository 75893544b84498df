// Every way a conversion can fail, with its exact messages and status, and
// what is left on disk afterwards.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(Failure, SourceThatCannotBeRead)
{
    {
        ScratchRun r;
        const Outcome outcome = r.run({"MISSING#060800", "out"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "MISSING#060800: " + expected_error(ErrorKind::NoSuchFile) + "\n");
        EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
    }
    {
        ScratchRun r;
        fs::create_directory(r.scratch / "DIR#060800");
        const Outcome outcome = r.run({"DIR#060800", "out"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "DIR#060800: " + expected_error(ErrorKind::IsAFolder) + "\n");
        EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
    }
}

TEST(Failure, AFifoAsTheSourceDoesNotHang)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no FIFOs in its file system; WindowsSource covers a named pipe";
    }
    // A FIFO with no writer must not hang the run.
    ScratchRun r;
    ASSERT_TRUE(make_fifo(r.scratch / "FIFO#060800"));
    const Outcome outcome = r.run({"FIFO#060800", "out"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "FIFO#060800: not a regular file\n");
    // Nor a device.
    fs::create_symlink("/dev/null", r.scratch / "NULL#060800");
    const Outcome linked = r.run({"NULL#060800", "out"});
    EXPECT_EQ(linked.status, 2);
    EXPECT_EQ(linked.err, "NULL#060800: not a regular file\n");
}

TEST(Failure, SourceLargerThanTheMemoryBelowC000)
{
    ScratchRun r;
    write_file(r.scratch / "BIG#060800", Bytes(0xC001, 0xEA));
    const Outcome outcome = r.run({"-s", "BIG#060800", "out"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "Source image 'BIG#060800' is 49153 bytes; at most 49152 fit in Apple II memory below C000.\n");
    EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
}

TEST(Failure, AnImageOfExactly48KIsStagedWholeWithAWarning)
{
    ScratchRun r;
    const Bytes image(0xC000, 0xEA);
    write_file(r.scratch / "BIG#060800", image);
    const Outcome outcome = r.run({"BIG#060800", "out"});
    EXPECT_EQ(read_file(r.temp / "program.inp"), concat({0x00, 0x08}, image));
    // The stand-in does not compress: its program is 126 bytes more, too
    // large as well.
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err,
              "WARNING: the image runs to C7FF, past BFFF: it would be unpacked into the I/O space at C000.\n"
              "The second temp file '" +
                  r.temp_file("program.out") +
                  "' holds 49278 bytes of program data; at most 47103 fit from 0801 to BFFF.\n");
    EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
}

TEST(Failure, AnImageThatRunsPastFfffIsWarnedAboutInFourDigits)
{
    // 48 KB at BFFF would end at 17FFE. The stand-in, like the real
    // cruncher, then writes nothing.
    ScratchRun r;
    const Bytes image(0xC000, 0xEA);
    write_file(r.scratch / "TOP#06BFFF", image);
    const Outcome outcome = r.run({"TOP#06BFFF", "out"});
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err,
              "WARNING: the image runs past FFFF, the top of memory: it would be unpacked into the I/O space at "
              "C000 and the ROM.\n"
              "stand-in exomizer: '" +
                  r.temp_file("program.inp") + "': data run past $FFFF" + kTextLineEnd +
                  "WARNING: exomizer ended with status 1; its output is read all the same.\n"
                  "The second temp file '" +
                  r.temp_file("program.out") + "' is too short to hold a program (size 0).\n");
    EXPECT_EQ(read_file(r.temp / "program.inp"), concat({0xFF, 0xBF}, image));
}

TEST(Failure, TemporaryDirectoryThatCannotTakeTheInputFile)
{
    ScratchRun r;
    r.environment.temp = (r.scratch / "nowhere").string();
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not open the first temp file.  Is '" + *r.environment.temp + "' writable?\n" +
                               *r.environment.temp + "/program.inp: " + expected_error(ErrorKind::NoSuchFolder) + "\n");
}

TEST(Failure, AStaleTempFileThatCannotBeDeletedEndsTheRunBeforeTheCruncher)
{
    // A directory cannot be deleted like a stale file; whatever stays under
    // a temp file's name must not be taken for this run's.
    const std::vector<std::pair<const char*, int>> cases = {{"program.inp", 4}, {"program.out", 5}};
    for (const auto& [name, status] : cases) {
        SCOPED_TRACE(name);
        ScratchRun r;
        fs::create_directory(r.temp / name);
        r.log_standin();
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Could not delete the temp file left by an earlier run.\n" + r.temp_file(name) + ": " +
                                   expected_error(ErrorKind::IsAFolder) + "\n");
        EXPECT_FALSE(r.cruncher_ran());
    }
}

TEST(Failure, AnInputFileThatCannotBeWrittenWholeIsRemoved)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no RLIMIT_FSIZE to make a write fail part way";
    }
    // As on a full disk: the first bytes go in, the rest fail.
    ScratchRun r;
    r.environment.file_size_limit = 10;
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not open the first temp file.  Is '" + r.temp.string() + "' writable?\n" +
                               r.temp_file("program.inp") + ": File too large\n");
    EXPECT_FALSE(fs::exists(r.temp / "program.inp"));
}

struct CruncherFault {
    const char* name;
    std::map<std::string, std::string> settings;
    std::string err_after_executing;
};

TEST(Failure, CruncherOutputThatCannotBeUsed)
{
    ScratchRun probe;
    const std::string out_path = probe.temp_file("program.out");
    const std::vector<CruncherFault> cases = {
        // The file made for the cruncher stays empty.
        {"nothing written",
         {{"STANDIN_WRITE", "none"}, {"STANDIN_EXIT", "1"}},
         "WARNING: exomizer ended with status 1; its output is read all the same.\n"
         "The second temp file '" +
             out_path + "' is too short to hold a program (size 0).\n"},
        {"empty file",
         {{"STANDIN_BYTES", "0"}},
         "The second temp file '" + out_path + "' is too short to hold a program (size 0).\n"},
        {"one byte",
         {{"STANDIN_BYTES", "1"}},
         "The second temp file '" + out_path + "' is too short to hold a program (size 1).\n"},
        // A load address and less than a line's link, number and token.
        {"no data",
         {{"STANDIN_BYTES", "2"}},
         "The second temp file '" + out_path + "' is too short to hold a program (size 2).\n"},
        {"two bytes of data",
         {{"STANDIN_BYTES", "4"}},
         "The second temp file '" + out_path + "' is too short to hold a program (size 4).\n"},
        {"four bytes of data",
         {{"STANDIN_BYTES", "6"}},
         "The second temp file '" + out_path + "' is too short to hold a program (size 6).\n"},
        // 126 bytes of line and stub, the 64-byte image, the padding.
        {"too large",
         {{"STANDIN_PAD", "46914"}},
         "The second temp file '" + out_path +
             "' holds 47104 bytes of program data; at most 47103 fit from 0801 to BFFF.\n"},
    };
    for (const CruncherFault& fault : cases) {
        SCOPED_TRACE(fault.name);
        ScratchRun r;
        r.environment.temp = probe.temp.string();  // the same paths as in the table
        r.environment.extra = fault.settings;
        fs::remove(probe.temp / "program.out");
        // The source's fifth byte is 9E: it must not be taken for the token.
        write_file(r.scratch / "A#060800", Bytes(64, 0x9E));
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.err, fault.err_after_executing);
        EXPECT_EQ(outcome.out.find("Got "), std::string::npos);
        EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
    }
}

TEST(Failure, TheLargestProgramGoesOnToTheCheckAndOneByteMoreIsRefused)
{
    // The stand-in's program is 126 bytes of line and stub, the image, then
    // STANDIN_PAD bytes of EA; 47,103 bytes fill 0801-BFFF exactly.
    struct Case {
        const char* name;
        std::size_t image_size;
        const char* pad;
        std::size_t data_length;
        std::string verified;  // what the Verified line says, when checked
    };
    const std::vector<Case> cases = {
        {"the largest image", 46977, "0", 47103, "unpacks 46977 bytes at 0800-BF80 and enters at 0800"},
        {"a small image padded", 64, "46913", 47103, "unpacks 64 bytes at 0800-083F and enters at 0800"},
        {"one byte more of image", 46978, "0", 47104, ""},
        {"one byte more of padding", 64, "46914", 47104, ""},
    };
    const std::string basic_system =
        "WARNING: the program of 47103 bytes will not load under BASIC.SYSTEM, whose HIMEM is 9600 "
        "(at most 36351 bytes)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        Bytes image(c.image_size);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i * 13 + i / 251 + 1);
        }
        image = returning_at_0800(image);  // a program that returns at once
        write_file(r.scratch / "A#060800", image);
        r.environment.extra["STANDIN_PAD"] = c.pad;
        const Outcome outcome = r.run();
        const std::optional<Bytes> cruncher_output = read_file(r.temp / "program.out");
        ASSERT_TRUE(cruncher_output);
        ASSERT_EQ(cruncher_output->size(), c.data_length + 2);
        if (!c.verified.empty()) {
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.err, basic_system);
            EXPECT_NE(outcome.out.find("Got 47103 bytes from the output file.\nLocated and patching the C64 "
                                       "'SYS' call.\nVerified: " +
                                       c.verified + " ("),
                      std::string::npos)
                << outcome.out;
            const std::optional<Bytes> written = read_file(r.scratch / "OUT#fc0801");
            ASSERT_TRUE(written);
            EXPECT_EQ(written->size(), 47103u);
        } else {
            EXPECT_EQ(outcome.status, 5);
            EXPECT_EQ(outcome.err, "The second temp file '" + r.temp_file("program.out") +
                                       "' holds 47104 bytes of program data; at most 47103 fit from 0801 "
                                       "to BFFF.\n");
            EXPECT_EQ(outcome.out.find("Got "), std::string::npos);
            EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
        }
    }
}

TEST(Failure, CruncherThatCannotBeStarted)
{
    {
        ScratchRun r;
        r.environment.standin_on_path = false;
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.out, "Executing: exomizer sfx 0x0800 -n -o " + r.temp_file("program.out") + " " +
                                   r.temp_file("program.inp") + "\n");
        // What to do about it comes last, where it is read.
        EXPECT_EQ(outcome.err, "exomizer: " + expected_error(ErrorKind::NoSuchFile) + "\n" + kSecondTemp +
                                   r.temp_file("program.out") + ": " + expected_error(ErrorKind::NoSuchFile) + "\n" +
                                   kInstallHint);
    }
}

TEST(Failure, ACruncherThatCannotBeStartedLeavesItsInputAndNothingMadeForIt)
{
    ScratchRun r;
    r.environment.standin_on_path = false;
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    // The input stays for a look, as after any run; the empty program.out
    // and the side file's name, which the run took for a cruncher that
    // never came, are let go.
    EXPECT_EQ(names_in(r.temp), (std::vector<std::string>{"program.inp", "tailpack.lock"}));
    EXPECT_EQ(read_file(r.temp / "program.inp"), concat({0x00, 0x08}, returning_image(64)));
    EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
}

TEST(Failure, ACruncherWithoutExecutePermissionCannotBeStarted)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no execute permission bits; WindowsCruncher covers what it cannot start";
    }
    ScratchRun r;
    use_script_cruncher(r.scratch, r.environment, "");
    fs::permissions(r.scratch / "bin" / "exomizer", fs::perms::owner_read | fs::perms::owner_write);
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "exomizer: Permission denied\n" + kSecondTemp + r.temp_file("program.out") +
                               ": No such file or directory\n" + kInstallHint);
}

TEST(Failure, CruncherOutputBehindASymlinkIsNotFollowed)
{
    if (on_windows()) {
        GTEST_SKIP() << "symbolic links need a privilege on Windows, and the fake cruncher is a shell script";
    }
    // A cruncher stand-in of the test's own that leaves a link where the
    // output should be, pointing at a file that must not be read.
    ScratchRun r;
    write_file(r.scratch / "secret", Bytes(100, 0x9E));
    use_script_cruncher(r.scratch, r.environment,
                        "rm -f \"$5\" && ln -s '" + (r.scratch / "secret").string() + "' \"$5\"\n");
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, kSecondTemp + r.temp_file("program.out") + ": Too many levels of symbolic links\n");
    EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
}

TEST(Failure, AFifoInPlaceOfTheCrunchersOutputIsNotARegularFile)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no FIFOs, and the fake cruncher is a shell script";
    }
    // A cruncher of the test's own that leaves a FIFO where its output
    // should be: the run says so, with no system error of an earlier call.
    ScratchRun r;
    use_script_cruncher(r.scratch, r.environment, "rm -f \"$5\" && mkfifo \"$5\"\n");
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.out, r.executing("0x0800"));
    EXPECT_EQ(outcome.err, kSecondTemp + r.temp_file("program.out") + ": not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(r.temp / "program.out"));
    EXPECT_FALSE(fs::exists(r.scratch / "OUT#fc0801"));
}

TEST(Failure, AStaleSideFileThatCannotBeRemovedEndsTheRunAsTheInputFileWould)
{
    // A folder under the name of the side file that the cruncher reads
    // beside its input.
    ScratchRun r;
    r.log_standin();
    fs::create_directory(r.temp / "program.inp.inf");
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not delete the temp file left by an earlier run.\n" + r.temp_file("program.inp.inf") +
                               ": " + expected_error(ErrorKind::IsAFolder) + "\n");
    EXPECT_FALSE(r.cruncher_ran());
    EXPECT_TRUE(fs::is_directory(r.temp / "program.inp.inf"));
}

TEST(Failure, AnOutputFolderThatIsNotThereEndsTheRunBeforeTheCrunch)
{
    enum class Made { Nothing, FileNodir, FolderNODIR };
    struct Case {
        const char* name;
        Made made;
        std::string err;
    };
    const std::string missing = "nodir/OUT#fc0801: " + expected_error(ErrorKind::NoSuchFolder) + "\n";
    std::vector<Case> cases = {{"no folder at all", Made::Nothing, missing}};
    if (on_windows()) {
        cases.push_back({"a file in its place", Made::FileNodir, missing});
    } else {
        // Where names ignore case, "NODIR" is "nodir" and the run goes on.
        cases.push_back({"a file in its place", Made::FileNodir, "nodir/OUT#fc0801: Not a directory\n"});
        cases.push_back({"only its upper-case name", Made::FolderNODIR, missing});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        r.log_standin();
        if (c.made == Made::FileNodir) {
            write_file(r.scratch / "nodir", {1});
        } else if (c.made == Made::FolderNODIR) {
            fs::create_directory(r.scratch / "NODIR");
        }
        // A program that would also fail the check ends here all the same.
        r.environment.extra["STANDIN_STUB"] = "wrongbyte";
        const Outcome outcome = r.run({"A#060800", "nodir/out"});
        EXPECT_EQ(outcome.status, 6);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_FALSE(r.cruncher_ran());
        // The input file stays for a look, as after any run; the output
        // file made for the cruncher and the side file's hold go.
        EXPECT_EQ(names_in(r.temp), (std::vector<std::string>{"program.inp", "tailpack.lock"}));
    }
    if (on_windows()) {
        // "\\" separates folders there too: the folder is found missing
        // before the crunch, and nothing is made in the current folder.
        ScratchRun r;
        r.log_standin();
        const Outcome outcome = r.run({"A#060800", "nodir\\out"});
        EXPECT_EQ(outcome.status, 6);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "nodir\\OUT#fc0801: " + expected_error(ErrorKind::NoSuchFolder) + "\n");
        EXPECT_FALSE(r.cruncher_ran());
        EXPECT_EQ(names_in(r.scratch.dir()), (std::vector<std::string>{"A#060800", "tmp"}));
    }
}

TEST(Failure, OutputFileThatCannotBeWrittenLeavesTheOlderOneAsItWas)
{
    {
        // The name is taken by a directory: the rename fails, and the new
        // file goes again.
        ScratchRun r;
        fs::create_directory(r.scratch / "OUT#fc0801");
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 6);
        EXPECT_EQ(outcome.err, "OUT#fc0801: " + expected_error(ErrorKind::IsAFolder) + "\n");
        EXPECT_TRUE(fs::is_directory(r.scratch / "OUT#fc0801"));
        EXPECT_EQ(names_in(r.scratch.dir()), (std::vector<std::string>{"A#060800", "OUT#fc0801", "tmp"}));
    }
}

TEST(Failure, OutputFileCutShortLeavesTheOlderOneAsItWas)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows has no RLIMIT_FSIZE to make a write fail part way";
    }
    // As on a full disk: the input file (66 bytes) fits under the limit,
    // the program (190 bytes) does not. The cruncher is let off it.
    ScratchRun r;
    const Bytes older(300, 0xAA);
    write_file(r.scratch / "OUT#fc0801", older);
    use_script_cruncher(r.scratch, r.environment, "ulimit -S -f unlimited\nexec \"$standin\" \"$@\"\n");
    r.environment.file_size_limit = 100;
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, "OUT#fc0801: File too large\n");
    EXPECT_EQ(read_file(r.scratch / "OUT#fc0801"), older);
    // No part of the new file is left beside it.
    EXPECT_EQ(names_in(r.scratch.dir()), (std::vector<std::string>{"A#060800", "OUT#fc0801", "bin", "tmp"}));
}

TEST(Failure, NoSysTokenIsAWarningAndTheDataAreWrittenAsTheyAre)
{
    const std::string not_patched =
        "WARNING: C64 'SYS' call not where expected\n"
        "WARNING: could not verify the program: the C64 'SYS' call was not found, so nothing was "
        "patched\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::size_t data_length;  // 0: all the stand-in wrote
        std::string written;      // the last line
    };
    const std::vector<Case> cases = {
        {"another first token", {{"STANDIN_TOKEN", "0x99"}}, 0, wrote_more("OUT#fc0801", 132, 6)},
        {"the shortest program, with another token",
         {{"STANDIN_TOKEN", "0x99"}, {"STANDIN_BYTES", "7"}},
         5,
         wrote("OUT#fc0801", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        // The source's fifth byte is 9E: it must not be taken for the token.
        write_file(r.scratch / "A#060800", {0x9E, 0x9E, 0x9E, 0x9E, 0x9E, 0x9E});
        r.environment.extra = c.settings;
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, not_patched);
        const std::optional<Bytes> cruncher_output = read_file(r.temp / "program.out");
        ASSERT_TRUE(cruncher_output);
        const Bytes data(cruncher_output->begin() + 2, cruncher_output->end());
        if (c.data_length != 0) {
            EXPECT_EQ(data.size(), c.data_length);
        }
        EXPECT_NE(outcome.out.find("Got " + std::to_string(data.size()) + " bytes from the output file.\n"),
                  std::string::npos);
        EXPECT_EQ(outcome.out.find("Located"), std::string::npos);
        ASSERT_GE(outcome.out.size(), c.written.size());
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - c.written.size()), c.written);
        EXPECT_EQ(read_file(r.scratch / "OUT#fc0801"), data);
    }
}

}  // namespace
}  // namespace e2e
