// The Windows side of the platform layer where the end-to-end tests cannot
// reach: words that no Windows file name can hold, on their way through one
// command line into a real program's C runtime.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "standin/standin.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(WindowsRunProgram, EachWordReachesTheProgramAsItIs)
{
    const fs::path log = fs::temp_directory_path() / ("tailpack-words-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(::SetEnvironmentVariableW(L"STANDIN_LOG", log.wstring().c_str()));
    const std::vector<std::string> words = {
        STANDIN_PROGRAM,
        "sfx",
        "a\"b",
        "\"",
        "c d\\",
        "e\\\\\"f",
        "g\\",
        "h\\\\",
        "",
        "i&j^k%PATH%l!m!",
        "two  spaces",
        "tab\there",
        "\\\\server\\share\\",
        "-o",
    };
    const ProgramResult result = run_program(words, nullptr);
    ::SetEnvironmentVariableW(L"STANDIN_LOG", nullptr);
    // It logs its words, then refuses them as no call of tailpack's.
    EXPECT_EQ(result.kind, ProgramResult::Kind::Exited);
    EXPECT_EQ(result.code, 1u);
    EXPECT_EQ(standin::read_log(log), std::vector<std::string>(words.begin() + 1, words.end()));
    fs::remove(log);
}

TEST(WindowsRunProgram, AProgramThatIsNotThereIsNotStarted)
{
    const ProgramResult result = run_program({"tailpack-test-no-such-program"}, nullptr);
    EXPECT_EQ(result.kind, ProgramResult::Kind::NotStarted);
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    std::wstring expected(text);
    ::LocalFree(text);
    while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r')) {
        expected.pop_back();
    }
    // The system's own words, less the line end that FormatMessageW adds.
    EXPECT_EQ(fs::path(expected).u8string(), last_error_text());
}

}  // namespace
}  // namespace platform
