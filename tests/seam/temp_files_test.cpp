// The cruncher's files in TEMP, on the fake system: a whole run whose
// cruncher cannot be started (no program can be on the fake system), and
// program.out that cannot be made. What the run made for a cruncher that
// never ran is let go, and it ends with what a missing output gives, in the
// system's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tailpack.h"
#include "convert/temp_files.h"
#include "e2e/expected_texts.h"
#include "seam/fake_platform.h"

namespace tailpack {
namespace {

// Four RTS at 0800, and the file the cruncher would get: its load address
// first.
const fake::Bytes kImage = {0x60, 0x60, 0x60, 0x60};
const fake::Bytes kCruncherInput = {0x00, 0x08, 0x60, 0x60, 0x60, 0x60};

struct Said {
    ExitStatus status;
    std::string out;
    std::string err;
};

// tailpack GAME#060800 out, on the fake system, whose environment is empty:
// TEMP is /tmp.
Said run_tailpack()
{
    std::string words[] = {"tailpack", "GAME#060800", "out"};
    char* argv[] = {&words[0][0], &words[1][0], &words[2][0]};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ExitStatus status = run(3, argv);
    Said said{status, testing::internal::GetCapturedStdout(), ""};
    said.err = testing::internal::GetCapturedStderr();
    return said;
}

TEST(CruncherFiles, ARunWhoseCruncherCannotBeStartedSaysWhyThenFindsNoOutput)
{
    // Whatever the system said of the cruncher, the output's line is the
    // open's own error: the file made for the cruncher is gone.
    struct Case {
        const char* why;
        bool fail_the_start;
        fake::Error error;
    };
    const std::vector<Case> cases = {
        {"not found", false, fake::Error::NoSuchFile},
        {"not runnable", true, fake::Error::PermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fake::reset();
        fake::add_folder("/tmp");
        fake::add_file("GAME#060800", kImage);
        if (c.fail_the_start) {
            fake::fail(fake::Call::RunProgram, c.error);
        }
        const Said said = run_tailpack();
        EXPECT_EQ(said.status, StatusTempOutputOpen);
        EXPECT_EQ(said.out, "Executing: exomizer sfx 0x0800 -n -o /tmp/program.out /tmp/program.inp\n");
        EXPECT_EQ(said.err, std::string("exomizer: ") + fake::error_text(c.error) + "\n" + e2e::kInstallHint +
                                e2e::kSecondTemp + "/tmp/program.out: No such file or directory\n");
        // The input stays for a look; program.out and the side file's hold
        // go, and no program is written.
        EXPECT_EQ(fake::names(),
                  (std::vector<std::string>{"/tmp", "/tmp/program.inp", "/tmp/tailpack.lock", "GAME#060800"}));
        EXPECT_EQ(fake::file_bytes("/tmp/program.inp"), kCruncherInput);
    }
    fake::reset();
}

TEST(CruncherFiles, AnOutputFileThatCannotBeMadeLetsTheSideFileGo)
{
    struct Case {
        const char* step;
        fake::Call call;
        fake::Error error;
    };
    const std::vector<Case> cases = {
        {"create", fake::Call::CreateNewFile, fake::Error::PermissionDenied},
        {"identify", fake::Call::IdentifyFile, fake::Error::InputOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        fake::reset();
        fake::add_folder("/tmp");
        fake::fail(c.call, c.error);
        RunSettings settings;
        settings.temp_dir = "/tmp";
        settings.temp_input_path = "/tmp/program.inp";
        settings.temp_output_path = "/tmp/program.out";
        testing::internal::CaptureStderr();
        const Step<CruncherFiles> files = claim_cruncher_files(settings);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  e2e::kSecondTemp + "/tmp/program.out: " + fake::error_text(c.error) + "\n");
        EXPECT_EQ(files.status, StatusTempOutputOpen);
        EXPECT_EQ(fake::names(), std::vector<std::string>{"/tmp"});
    }
    fake::reset();
}

}  // namespace
}  // namespace tailpack
