// TEMP on the fake system: a whole run whose cruncher cannot be started (no
// program can be on the fake system), program.out that cannot be made, and
// a lock that cannot be had. What the run made for a cruncher that never ran
// is let go, and it ends with what a missing output gives, in the system's
// words.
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

// Standard error of a run whose cruncher could not be started, for the
// system's reason `why`: then program.out, made for it and removed, is not
// there.
// What a run whose cruncher could not be started says, with `before_hint`
// between the missing output and the hint, which is the last line.
std::string not_started(const std::string& why, const std::string& before_hint = "")
{
    return "exomizer: " + why + "\n" + e2e::kSecondTemp + "/tmp/program.out: No such file or directory\n" +
           before_hint + e2e::kInstallHint;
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
        EXPECT_EQ(said.err, not_started(fake::error_text(c.error)));
        // The input stays for a look; program.out and the side file's hold
        // go, and no program is written.
        EXPECT_EQ(fake::names(),
                  (std::vector<std::string>{"/tmp", "/tmp/program.inp", "/tmp/tailpack.lock", "GAME#060800"}));
        EXPECT_EQ(fake::file_bytes("/tmp/program.inp"), kCruncherInput);
    }
    fake::reset();
}

TEST(CruncherFiles, AFullDiskIsNamedAfterWhyTheOutputIsMissing)
{
    fake::reset();
    fake::add_folder("/tmp");
    fake::add_file("GAME#060800", kImage);
    fake::fill_disk();
    const Said said = run_tailpack();
    EXPECT_EQ(said.status, StatusTempOutputOpen);
    EXPECT_EQ(said.err, not_started("No such file or directory", e2e::temp_full("/tmp")));
    fake::reset();
}

TEST(WindowsTemp, ATempThatTheAnsiCodePageCannotSpellIsHandedOverByItsShortNameOrRefused)
{
    {
        SCOPED_TRACE("with a short name");
        fake::reset();
        fake::add_folder("/tmp");
        fake::add_file("GAME#060800", kImage);
        fake::set_unspellable("/tmp", "/TMP~1");
        const Said said = run_tailpack();
        EXPECT_EQ(said.status, StatusTempOutputOpen);
        EXPECT_EQ(said.out, e2e::temp_given_as("/tmp", "/TMP~1") +
                                "Executing: exomizer sfx 0x0800 -n -o '/TMP~1/program.out' '/TMP~1/program.inp'\n");
        // The run's own files and messages keep TEMP as it is.
        EXPECT_EQ(said.err, not_started("No such file or directory"));
        EXPECT_EQ(fake::file_bytes("/tmp/program.inp"), kCruncherInput);
    }
    {
        SCOPED_TRACE("without one");
        fake::reset();
        fake::add_folder("/tmp");
        fake::add_file("GAME#060800", kImage);
        fake::set_unspellable("/tmp", std::nullopt);
        const Said said = run_tailpack();
        EXPECT_EQ(said.status, StatusTempInputCreate);
        EXPECT_EQ(said.out, "");
        EXPECT_EQ(said.err, e2e::temp_unspellable("/tmp"));
        EXPECT_EQ(fake::names(), (std::vector<std::string>{"/tmp", "GAME#060800"}));  // nothing written
    }
    fake::reset();
}

TEST(CruncherFiles, AnOutputFileThatCannotBeMadeLetsTheSideFileGo)
{
    using Case = fake::FailedStep;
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

TEST(TempLock, AFileSystemWithoutLocksGoesOnAfterAWarningAndALockThatCannotBeUsedEndsTheRun)
{
    struct Case {
        const char* file_system;
        fake::Error error;
        ExitStatus status;
        std::string err;
        bool stale_files_stay;  // they may be another run's
    };
    const std::vector<Case> cases = {
        // The run goes on to the cruncher, which cannot be started here.
        {"without locks", fake::Error::NoLocks, StatusTempOutputOpen,
         "WARNING: could not lock '/tmp/tailpack.lock' (No locks available): another run that uses the same TEMP "
         "may change this run's temp files.\n" +
             not_started("No such file or directory"),
         false},
        {"with a lock file that cannot be used", fake::Error::PermissionDenied, StatusTempInputCreate,
         e2e::could_not_lock("/tmp", "Permission denied"), true},
    };
    const fake::Bytes stale = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_system);
        fake::reset();
        fake::add_folder("/tmp");
        fake::add_file("/tmp/program.inp", stale);
        fake::add_file("/tmp/program.out", stale);
        fake::add_file("GAME#060800", kImage);
        fake::fail(fake::Call::TryLock, c.error);
        const Said said = run_tailpack();
        EXPECT_EQ(said.status, c.status);
        EXPECT_EQ(said.err, c.err);
        if (c.stale_files_stay) {
            EXPECT_EQ(fake::file_bytes("/tmp/program.inp"), stale);
            EXPECT_EQ(fake::file_bytes("/tmp/program.out"), stale);
        } else {
            EXPECT_EQ(fake::file_bytes("/tmp/program.inp"), kCruncherInput);
            EXPECT_EQ(fake::file_bytes("/tmp/program.out"), std::nullopt);
        }
    }
    fake::reset();
}

TEST(FakeSystem, WindowsRefusesToRemoveAFileThatIsOpenAndPosixRemovesItsName)
{
    for (const fake::System system : {fake::System::Posix, fake::System::Windows}) {
        const bool windows = system == fake::System::Windows;
        SCOPED_TRACE(windows ? "Windows" : "POSIX");
        fake::reset();
        fake::set_system(system);
        fake::add_file("/tmp/program.out", kImage);
        fake::add_file("/tmp/program.inp", kImage);
        platform::File file;
        std::uint64_t size = 0;
        ASSERT_EQ(platform::open_for_reading("/tmp/program.out", platform::ReadRule::NoLink, file, size),
                  platform::OpenResult::Opened);
        EXPECT_TRUE(fake::is_open("/tmp/program.out"));
        EXPECT_EQ(platform::remove_file("/tmp/program.out"),
                  windows ? platform::RemoveResult::Failed : platform::RemoveResult::Removed);
        if (windows) {
            EXPECT_EQ(platform::last_error_text(), "Permission denied");
        }
        platform::remove_unfinished_file("/tmp/program.out");
        EXPECT_EQ(fake::file_bytes("/tmp/program.out").has_value(), windows);
        // A file that is not open goes on both.
        EXPECT_EQ(platform::remove_file("/tmp/program.inp"), platform::RemoveResult::Removed);
        ASSERT_TRUE(platform::close_file(file));
        if (windows) {
            EXPECT_EQ(platform::remove_file("/tmp/program.out"), platform::RemoveResult::Removed);
        }
        EXPECT_EQ(fake::names(), (std::vector<std::string>{}));
    }
    fake::reset();
}

}  // namespace
}  // namespace tailpack
