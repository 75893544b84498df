// What is Windows' own: the characters that cmd.exe acts on, names that
// Windows does not allow, how the cruncher is found and started, a pipe as
// the source, a crashing cruncher.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "expected_texts.h"
#include "harness.h"
#include "harness_windows.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kStandin = fs::path(STANDIN_DIR) / "exomizer.exe";

struct TempCase {
    const char* folder;  // made in the scratch directory
    const char* temp;    // TEMP, relative to it
    std::string shown;   // the paths in the "Executing:" line, as cmd.exe needs them
};

TEST(WindowsTemp, EachCharacterSpecialToCmdReachesTheCruncherAsOnePath)
{
    // The cruncher is started without cmd.exe, so nothing here is acted on;
    // the line shown is quoted so that pasting it into cmd.exe runs the same.
    const std::vector<TempCase> cases = {
        {"a b", "a b", "^\"a b/program.out^\" ^\"a b/program.inp^\""},
        {"a&b", "a&b", "a^&b/program.out a^&b/program.inp"},
        {"a^b", "a^b", "a^^b/program.out a^^b/program.inp"},
        {"a%PATH%b", "a%PATH%b", "a^%PATH^%b/program.out a^%PATH^%b/program.inp"},
        {"a!b!c", "a!b!c", "a^!b^!c/program.out a^!b^!c/program.inp"},
        {"end", "end\\", "end\\/program.out end\\/program.inp"},
        {"a b", "a b\\", "^\"a b\\/program.out^\" ^\"a b\\/program.inp^\""},
        {"x & y ^ %z% !w!", "x & y ^ %z% !w!",
         "^\"x ^& y ^^ ^%z^% ^!w^!/program.out^\" ^\"x ^& y ^^ ^%z^% ^!w^!/program.inp^\""},
    };
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.temp);
        Scratch scratch;
        fs::create_directory(scratch / c.folder);
        write_file(scratch / "A#060800", returning_image(64));
        Environment environment;
        environment.temp = c.temp;
        environment.extra["STANDIN_LOG"] = (scratch / "log").string();
        const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1),
                  "Executing: exomizer sfx 0x0800 -n -o " + c.shown + "\n");
        EXPECT_EQ(standin::read_log(scratch / "log"),
                  (std::vector<std::string>{"sfx", "0x0800", "-n", "-o", std::string(c.temp) + "/program.out",
                                            std::string(c.temp) + "/program.inp"}));
        EXPECT_TRUE(fs::exists(scratch / c.folder / "program.inp"));
        EXPECT_TRUE(fs::exists(scratch / "OUT#fc0801"));
    }
}

TEST(WindowsTemp, ADoubleQuoteIsNoPartOfAWindowsName)
{
    // No folder can hold one, so the first file cannot be made; nothing
    // else is said before that.
    Scratch scratch;
    write_file(scratch / "A#060800", returning_image(64));
    Environment environment;
    environment.temp = "a\"b";
    const Outcome outcome = run_tailpack({"A#060800", "out"}, environment, scratch.dir());
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Could not open the first temp file.  Is 'a\"b' writable?\na\"b/program.inp: " +
                               system_text(ERROR_INVALID_NAME) + "\n");
}

TEST(WindowsTemp, ATempThatTheAnsiCodePageCannotSpellReachesTheCruncherByItsShortName)
{
    // exomizer reads its command line in the ANSI code page, which turns Ł
    // into L or ? and so names another folder.
    const std::wstring letter = L"\u0141";
    BOOL used_default = FALSE;
    char narrow[8];
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, letter.c_str(), 1, narrow, sizeof narrow, nullptr,
                          &used_default);
    if (!used_default) {
        E2E_SKIP_OR_FAIL("ATempThatTheAnsiCodePageCannotSpellReachesTheCruncherByItsShortName needs an ANSI code page "
                         "without \u0141 (this one is " +
                         std::to_string(::GetACP()) +
                         "; under Wine LANG=C.UTF-8, as tests/run_all.sh sets it, gives 1252)");
    }
    ScratchRun r;
    r.log_standin();
    const fs::path temp = r.scratch.dir() / (letter + L"ukasz");
    fs::create_directory(temp);
    wchar_t short_name[MAX_PATH + 1];
    const DWORD length = ::GetShortPathNameW(temp.wstring().c_str(), short_name, MAX_PATH + 1);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, static_cast<DWORD>(MAX_PATH));
    const std::string given_as = fs::path(std::wstring(short_name, length)).u8string();
    r.environment.temp = temp.u8string();
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string first = temp_given_as(temp.u8string(), given_as);
    EXPECT_EQ(outcome.out.substr(0, first.size()), first) << outcome.out;
    EXPECT_EQ(
        standin::read_log(r.log),
        (std::vector<std::string>{"sfx", "0x0800", "-n", "-o", given_as + "/program.out", given_as + "/program.inp"}));
    EXPECT_TRUE(fs::exists(temp / "program.inp"));
    EXPECT_TRUE(fs::exists(r.scratch / "OUT#fc0801"));
}

TEST(WindowsNames, ANameThatWindowsCannotCreateEndsTheRunBeforeTheCrunch)
{
    // In the system's words for such a name, as for a folder that is not
    // there.
    const std::vector<std::string> names = {"NUL.X", "CON/X", "AUX.C/X", "COM9.TXT", "H*7",    "A<B",    "A>B",
                                            "A|B",   "A?B",   "AB:C",    "DIR./X",   "DIR /X", "NUL .X", "LPT1  .C/X"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ScratchRun r;
        r.log_standin();
        fs::create_directory(r.scratch / "DIR");
        const Outcome outcome = r.run({"A#060800", name});
        EXPECT_EQ(outcome.status, 6);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, name + "#fc0801: " + system_text(ERROR_INVALID_NAME) + "\n");
        EXPECT_FALSE(r.cruncher_ran());
    }
    // The tail makes these names no device's, and a drive before the name
    // is no colon in it.
    for (const char* name : {"NUL", "LPT1", "OK"}) {
        SCOPED_TRACE(name);
        ScratchRun r;
        const std::string whole = name == std::string("OK") ? r.scratch.dir().string() + "\\OK" : name;
        const Outcome outcome = r.run({"A#060800", whole});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(fs::exists(whole + "#fc0801") || fs::exists(r.scratch / (whole + "#fc0801")));
    }
}

// A run of A#060800 with PATH as the test makes it: scratch/bin first, the
// stand-in's folder left off.
struct CruncherRun : ScratchRun {
    fs::path bin = scratch / "bin";

    CruncherRun()
    {
        fs::create_directory(bin);
        environment.standin_on_path = false;
        environment.path_prefix = bin.string() + kPathListSeparator;
        log_standin();
    }
    std::string not_started(const std::string& why) const
    {
        return "exomizer: " + why + "\n" + kSecondTemp + temp_file("program.out") + ": " +
               expected_error(ErrorKind::NoSuchFile) + "\n" + kInstallHint;
    }
};

// A file under a program's name that is no program.
const std::string kNotAProgram = "This is no program.\r\n";

TEST(WindowsCruncher, TheCurrentFolderComesFirstAsInCmd)
{
    {
        // The one on PATH would not start.
        CruncherRun r;
        fs::copy_file(kStandin, r.scratch / "exomizer.exe");
        write_file(r.bin / "exomizer.exe", Bytes(kNotAProgram.begin(), kNotAProgram.end()));
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(r.cruncher_ran());
    }
    {
        // Windows' own switch against it.
        CruncherRun r;
        fs::copy_file(kStandin, r.scratch / "exomizer.exe");
        r.environment.extra["NoDefaultCurrentDirectoryInExePath"] = "1";
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.err, r.not_started(expected_error(ErrorKind::NoSuchFile)));
        EXPECT_FALSE(r.cruncher_ran());
    }
}

TEST(WindowsCruncher, ExtensionsAreTriedInTheOrderOfPathext)
{
    // exomizer.com is the stand-in; exomizer.exe is no program at all.
    const std::string& not_a_program = kNotAProgram;
    {
        CruncherRun r;
        fs::copy_file(kStandin, r.bin / "exomizer.com");
        write_file(r.bin / "exomizer.exe", Bytes(not_a_program.begin(), not_a_program.end()));
        r.environment.extra["PATHEXT"] = ".COM;.EXE";
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(r.cruncher_ran());
    }
    {
        CruncherRun r;
        fs::copy_file(kStandin, r.bin / "exomizer.com");
        write_file(r.bin / "exomizer.exe", Bytes(not_a_program.begin(), not_a_program.end()));
        r.environment.extra["PATHEXT"] = ".EXE;.COM";
        const Outcome outcome = r.run();
        EXPECT_EQ(outcome.status, 5);
        std::string why = system_text(ERROR_BAD_EXE_FORMAT);
        // The name as found: the extension as PATHEXT spells it.
        why.replace(why.find("%1"), 2, (r.bin / "exomizer.EXE").string());
        EXPECT_EQ(outcome.err, r.not_started(why));
        EXPECT_FALSE(r.cruncher_ran());
    }
}

TEST(WindowsCruncher, ABatchFileIsNotRunThroughCmd)
{
    // cmd.exe would act on % ^ & ! in the paths, so a batch file found
    // first is refused, even with a program further on.
    CruncherRun r;
    const std::string batch = "@echo off\r\necho ran> \"%~dp0ran.txt\"\r\n";
    write_file(r.bin / "exomizer.cmd", Bytes(batch.begin(), batch.end()));
    r.environment.path_prefix += fs::path(STANDIN_DIR).make_preferred().string() + kPathListSeparator;
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, r.not_started((r.bin / "exomizer.cmd").string() +
                                         " is a batch file, which only cmd.exe runs; tailpack starts "
                                         "programs (.exe, .com) directly"));
    EXPECT_FALSE(fs::exists(r.bin / "ran.txt"));
    EXPECT_FALSE(r.cruncher_ran());
}

TEST(WindowsCruncher, ACrashIsReportedWithItsExceptionCode)
{
    CruncherRun r;
    r.environment.standin_on_path = true;
    r.environment.extra["STANDIN_CRASH"] = "segv";
    const Outcome outcome = r.run();
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "WARNING: exomizer was ended by exception 0xC0000005; its output is read all the same.\n"
                           "The second temp file '" +
                               in_temp(r.temp, "program.out") + "' is too short to hold a program (size 0).\n");
}

TEST(WindowsSource, ANamedPipeIsRefusedWithoutWaiting)
{
    // The Windows form of a FIFO: a pipe that nobody writes to.
    Scratch scratch;
    const std::string name = "\\\\.\\pipe\\tailpack-test-" + std::to_string(std::random_device()()) + "#060800";
    const HANDLE pipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const Outcome outcome = run_tailpack({name, "out"}, temp_at(scratch.dir()), scratch.dir());
    ::CloseHandle(pipe);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, name + ": not a regular file\n");
}

}  // namespace
}  // namespace e2e
