// Writing the output, on the fake system: what only a real disk's bad luck
// would show end to end. A power loss right after the run, a step of the
// write that fails, names of the new file that are already taken, and an
// interruption that arrives between any two steps. Each time, the output
// name holds either the whole new program or the older file as it was, and
// no new file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert_output.h"
#include "seam/fake_platform.h"

namespace tailpack {
namespace {

constexpr const char* kOutput = "DEMO#fc0801";
constexpr int kSigterm = 15;

// A small Applesoft program, 10 CALL 2061, and a byte of code.
const fake::Bytes kProgram = {0x0B, 0x08, 0x0A, 0x00, 0x8C, 0x32, 0x30, 0x36, 0x31, 0x00, 0x00, 0x00, 0x60};
const fake::Bytes kOlderFile = {0x01, 0x08, 0x00, 0x00};
constexpr std::size_t kImageLength = 64;  // what the program unpacks

class WriteOutput : public testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        fake::set_process_id(42);
        fake::add_file(kOutput, kOlderFile);
        settings.base_name = "demo";
        program.data = kProgram;
        program.sys_patched = true;
    }
    void TearDown() override { fake::reset(); }

    // Runs write_output, catching what it writes to standard error, and in
    // `said` what it writes to standard output.
    ExitStatus write(std::string& messages)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const ExitStatus status = write_output(settings, program, kImageLength);
        said = testing::internal::GetCapturedStdout();
        messages = testing::internal::GetCapturedStderr();
        return status;
    }

    RunSettings settings;
    ConvertedProgram program;
    std::string said;
};

constexpr const char* kWrote = "Wrote 'DEMO#fc0801' (13 bytes).\n";

TEST_F(WriteOutput, TheProgramOutlivesAPowerLossRightAfterTheRun)
{
    std::string messages;
    ASSERT_EQ(write(messages), StatusOk);
    fake::lose_power();
    EXPECT_EQ(fake::file_bytes(kOutput), kProgram);
    EXPECT_EQ(fake::names(), std::vector<std::string>{kOutput});
    EXPECT_EQ(messages, "");
    EXPECT_EQ(said, kWrote);
}

TEST_F(WriteOutput, TheWroteLineSaysWhenTheProgramIsLargerThanItsImage)
{
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {12, "Wrote 'DEMO#fc0801' (13 bytes, more than the 12-byte image it unpacks).\n"},
        {13, kWrote},  // as large as its image: no larger
        {kImageLength, kWrote},
    };
    for (const auto& [image_length, line] : cases) {
        SCOPED_TRACE(image_length);
        SetUp();
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_output(settings, program, image_length), StatusOk);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    }
}

TEST_F(WriteOutput, AStepThatFailsLeavesTheOlderFileAndNoNewOne)
{
    using Case = fake::FailedStep;
    const std::vector<Case> cases = {
        {"create", fake::Call::CreateNewFile, fake::Error::PermissionDenied},
        {"write", fake::Call::WriteAll, fake::Error::NoSpace},
        {"flush", fake::Call::FlushToDisk, fake::Error::InputOutput},
        {"close", fake::Call::CloseFile, fake::Error::InputOutput},
        {"rename", fake::Call::ReplaceFile, fake::Error::PermissionDenied},
        // Every name taken: the tries end, with the system's error.
        {"every create", fake::Call::CreateNewFile, fake::Error::FileExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SetUp();
        fake::fail(c.call, c.error);
        std::string messages;
        EXPECT_EQ(write(messages), StatusOutputCreate);
        EXPECT_EQ(messages, std::string(kOutput) + ": " + fake::error_text(c.error) + "\n");
        EXPECT_EQ(said, "");  // nothing was written, whatever step failed
        EXPECT_EQ(fake::names(), std::vector<std::string>{kOutput});
        EXPECT_EQ(fake::file_bytes(kOutput), kOlderFile);
    }
}

TEST_F(WriteOutput, NamesTakenByEarlierRunsAreSkippedAndLeftAlone)
{
    const fake::Bytes theirs = {0xEE};
    const std::vector<std::vector<std::string>> cases = {
        {"tailpack-42.tmp"}, {"tailpack-42.tmp", "tailpack-42-1.tmp"},  // a name taken twice
    };
    for (const std::vector<std::string>& taken : cases) {
        SCOPED_TRACE(taken.back());
        SetUp();
        for (const std::string& name : taken) {
            fake::add_file(name, theirs);
        }
        std::string messages;
        EXPECT_EQ(write(messages), StatusOk);
        EXPECT_EQ(messages, "");
        EXPECT_EQ(said, kWrote);
        EXPECT_EQ(fake::file_bytes(kOutput), kProgram);
        std::vector<std::string> expected_names = taken;
        expected_names.push_back(kOutput);
        std::sort(expected_names.begin(), expected_names.end());
        EXPECT_EQ(fake::names(), expected_names);
        for (const std::string& name : taken) {
            EXPECT_EQ(fake::file_bytes(name), theirs) << name;
        }
    }
}

TEST_F(WriteOutput, AnInterruptionAtAnyStepStopsTheRenameAndLeavesNoFile)
{
    struct Case {
        const char* moment;
        fake::Call call;
        bool after;
        bool write_fails;  // the run then ends for the interruption, not for the disk
    };
    const std::vector<Case> cases = {
        {"before the create", fake::Call::CreateNewFile, false, false},
        {"after the write", fake::Call::WriteAll, true, false},
        {"after the flush", fake::Call::FlushToDisk, true, false},
        {"after the close", fake::Call::CloseFile, true, false},
        {"just before the rename, as its check begins", fake::Call::HeldInterrupt, false, false},
        {"during a write that fails", fake::Call::WriteAll, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        SetUp();
        if (c.after) {
            fake::interrupt_after(c.call, kSigterm);
        } else {
            fake::interrupt_before(c.call, kSigterm);
        }
        if (c.write_fails) {
            fake::fail(fake::Call::WriteAll, fake::Error::NoSpace);
        }
        std::string messages;
        EXPECT_EQ(write(messages), kSignalStatusBase + kSigterm);
        EXPECT_TRUE(fake::interrupt_arrived());
        EXPECT_EQ(messages, "");
        EXPECT_EQ(said, "");
        EXPECT_EQ(fake::names(), std::vector<std::string>{kOutput});
        EXPECT_EQ(fake::file_bytes(kOutput), kOlderFile);
    }
}

}  // namespace
}  // namespace tailpack
