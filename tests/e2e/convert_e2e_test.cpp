// Whole conversions as a user meets them, with the stand-in cruncher: the
// bytes of every file written, the exact messages, and every exit status.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "harness.h"
#include "platform/platform.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A small Apple II program image: a JMP to 0C00, then bytes that look like
// code and data, so that nothing lines up by chance.
Bytes make_image(std::size_t size, std::uint8_t first = 0x4C)
{
    Bytes image(size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        image[i] = static_cast<std::uint8_t>(state >> 16);
    }
    const Bytes head = {first, 0x00, 0x0C};
    if (first == 0x60) {
        image = returning_at_0800(image);
    }
    for (std::size_t i = 0; i < size && i < head.size(); ++i) {
        image[i] = head[i];
    }
    // At 0C00, where it jumps, a program that calls the monitor's HOME and
    // goes back through DOS's warm start, when the image reaches that far.
    const Bytes program = {0x20, 0x58, 0xFC, 0x4C, 0xD0, 0x03};
    for (std::size_t i = 0; 0x400 + i < size && i < program.size(); ++i) {
        image[0x400 + i] = program[i];
    }
    return image;
}

Bytes tail_from(const Bytes& bytes, std::size_t offset)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes.size())), bytes.end());
}

// Standard output must be `before`, the stand-in's own line, then `after`.
void expect_output_around_standin(const std::string& out, const std::string& before, const std::string& after)
{
    ASSERT_GE(out.size(), before.size() + after.size()) << out;
    EXPECT_EQ(out.substr(0, before.size()), before);
    EXPECT_EQ(out.substr(out.size() - after.size()), after);
    const std::string middle = out.substr(before.size(), out.size() - before.size() - after.size());
    const std::string standin = "stand-in exomizer: ";
    EXPECT_EQ(middle.substr(0, standin.size()), standin) << middle;
    EXPECT_EQ(middle.find('\n'), middle.size() - 1) << middle;
}

bool all_digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The "Verified:" line, whose cycle count is the emulator's to tell, and the
// line after it, the last: the Verified line must be "Verified: <what> (C
// cycles, T s on a 1.023 MHz Apple II).", with T the cycles at 1.023 MHz, to
// two significant digits below a second.
void expect_verified_and_written(const std::string& lines, const std::string& what, const std::string& written)
{
    const std::size_t end = lines.find('\n');
    ASSERT_NE(end, std::string::npos) << lines;
    EXPECT_EQ(lines.substr(end + 1), written);
    const std::string line = lines.substr(0, end + 1);
    const std::string head = "Verified: " + what + " (";
    const std::string cycles_word = " cycles, ";
    const std::string tail = " s on a 1.023 MHz Apple II).\n";
    ASSERT_EQ(line.substr(0, head.size()), head) << line;
    ASSERT_GE(line.size(), head.size() + tail.size()) << line;
    ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    const std::string middle = line.substr(head.size(), line.size() - head.size() - tail.size());
    const std::size_t split = middle.find(cycles_word);
    ASSERT_NE(split, std::string::npos) << line;
    const std::string cycles = middle.substr(0, split);
    const std::string seconds = middle.substr(split + cycles_word.size());
    ASSERT_TRUE(all_digits(cycles)) << line;
    EXPECT_GT(std::stoull(cycles), 0u);
    char shown[32];
    const double at_1023_khz = std::stod(cycles) / 1023000.0;
    std::snprintf(shown, sizeof shown, at_1023_khz < 1.0 ? "%#.2g" : "%.1f", at_1023_khz);
    EXPECT_EQ(seconds, shown) << line;
}

// The load address and the entry that the staged file and the start
// address given to the cruncher say.
std::uint16_t load_of(const Bytes& staged)
{
    return static_cast<std::uint16_t>(staged.at(0) | staged.at(1) << 8);
}

std::uint16_t entry_of(const std::string& start)
{
    return static_cast<std::uint16_t>(std::stoul(start, nullptr, 16));
}

TEST(Conversion, TheTypicalRun)
{
    ScratchRun c;
    c.log_standin();
    const Bytes image = make_image(4096);
    write_file(c.scratch / "GAME#060800", image);
    const Outcome outcome = c.run({"-s", "GAME#060800", "my_game"});

    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const std::optional<Bytes> cruncher_output = read_file(c.temp / "program.out");
    ASSERT_TRUE(cruncher_output);
    ASSERT_GT(cruncher_output->size(), 7u);
    EXPECT_EQ((*cruncher_output)[6], 0x9E);
    const std::string got = "Got " + std::to_string(cruncher_output->size() - 2) +
                            " bytes from the output file.\nLocated and patching the C64 'SYS' call.\n";
    const std::size_t verified_at = outcome.out.find("Verified: ");
    ASSERT_NE(verified_at, std::string::npos) << outcome.out;
    expect_output_around_standin(outcome.out.substr(0, verified_at),
                                 "Found initial jump from 0800 to 0C00.\n" + c.executing("0x0C00"), got);
    expect_verified_and_written(outcome.out.substr(verified_at), "unpacks 4093 bytes at 0803-17FF and enters at 0C00",
                                wrote_more("MY GAME#fc0801", standin::kStubLength + 4093, 4093));

    EXPECT_EQ(read_file(c.temp / "program.inp"), concat({0x03, 0x08}, tail_from(image, 3)));
    EXPECT_EQ(read_file(c.scratch / "MY GAME#fc0801"), standin::converted_program(0x0803, 0x0C00, tail_from(image, 3)));
    EXPECT_EQ(standin::read_log(c.log),
              (std::vector<std::string>{"sfx", "0x0C00", "-n", "-o", in_temp(c.temp, "program.out"),
                                        in_temp(c.temp, "program.inp")}));
}

struct StagingCase {
    const char* name;
    Bytes image;
    bool jump_option;
    std::string stdout_head;  // what comes before "Executing: "
    std::string start;
    Bytes staged;  // the cruncher input file
    std::string verified;
    std::string err;  // the follow's warning past the entry, if any
};

TEST(Conversion, StagingWithAndWithoutTheJumpOption)
{
    const Bytes image = make_image(300);
    const Bytes jsr = make_image(300, 0x20);
    const std::string not_found = "Did not find a JMP at the beginning of the image.\n";
    // The images jump to 0C00, past their end.
    const std::string nothing_at_0c00 = nothing_loaded("0C00", "0800-092B");
    const std::string& empty = kEmptyImage;
    const std::vector<StagingCase> cases = {
        {"no -s keeps a JMP", image, false, "", "0x0800", concat({0x00, 0x08}, image),
         "unpacks 300 bytes at 0800-092B and enters at 0800", nothing_at_0c00},
        {"-s with a JSR first", jsr, true, not_found, "0x0800", concat({0x00, 0x08}, jsr),
         "unpacks 300 bytes at 0800-092B and enters at 0800", nothing_at_0c00},
        {"-s with an empty image",
         {},
         true,
         not_found,
         "0x0800",
         {0x00, 0x08},
         "unpacks 0 bytes at 0800 and enters at 0800",
         empty},
        // Its operand is the BASIC line's link: it jumps to 080B, among the
        // unpacker's own bytes.
        {"-s with one byte of JMP",
         {0x4C},
         true,
         not_found,
         "0x0800",
         {0x00, 0x08, 0x4C},
         "unpacks 1 byte at 0800 and enters at 0800",
         nothing_loaded("080B", "0800")},
        // JMP $0800, with the link's high byte: a jump to itself.
        {"-s with two bytes of JMP",
         {0x4C, 0x00},
         true,
         not_found,
         "0x0800",
         {0x00, 0x08, 0x4C, 0x00},
         "unpacks 2 bytes at 0800-0801 and enters at 0800",
         ""},
        {"-s with a JMP and nothing after it",
         {0x4C, 0x00, 0x0C},
         true,
         "Found initial jump from 0800 to 0C00.\n",
         "0x0C00",
         {0x03, 0x08},
         "unpacks 0 bytes at 0803 and enters at 0C00",
         empty},
    };
    for (const StagingCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        ScratchRun c;
        write_file(c.scratch / "GAME#060800", sc.image);
        std::vector<std::string> arguments = {"GAME#060800", "out"};
        if (sc.jump_option) {
            arguments.insert(arguments.begin(), "-s");
        }
        const Outcome outcome = c.run(arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, sc.err);
        EXPECT_EQ(outcome.out.substr(0, sc.stdout_head.size() + c.executing(sc.start).size()),
                  sc.stdout_head + c.executing(sc.start));
        EXPECT_EQ(read_file(c.temp / "program.inp"), sc.staged);
        const std::size_t verified_at = outcome.out.find("Verified: ");
        ASSERT_NE(verified_at, std::string::npos) << outcome.out;
        const std::size_t image_length = sc.staged.size() - 2;
        expect_verified_and_written(outcome.out.substr(verified_at), sc.verified,
                                    wrote_more("OUT#fc0801", standin::kStubLength + image_length, image_length));
        ASSERT_TRUE(read_file(c.temp / "program.out"));
        EXPECT_EQ(read_file(c.scratch / "OUT#fc0801"),
                  standin::converted_program(load_of(sc.staged), entry_of(sc.start), tail_from(sc.staged, 2)));
    }
}

// The files that a run with TEMP unset makes in /tmp, which other users and
// other runs share.
const char* const kDefaultTempNames[] = {"program.inp", "program.out", "tailpack.lock"};

// Removes, when the test ends, those of the files in /tmp that were not
// there before it: only while it holds the lock, so never under a run that
// is using them. (A run that has just found the lock busy still waits on the
// file removed here; the window is that short.)
class MadeInDefaultTemp {
public:
    explicit MadeInDefaultTemp(const fs::path& tmp) : tmp_(tmp)
    {
        for (const char* name : kDefaultTempNames) {
            if (!fs::exists(fs::symlink_status(tmp_ / name))) {
                made_.push_back(name);
            }
        }
    }
    ~MadeInDefaultTemp()
    {
        platform::File lock;
        if (platform::try_lock((tmp_ / "tailpack.lock").string(), lock) != platform::LockResult::Locked) {
            return;
        }
        std::error_code ignored;
        for (const std::string& name : made_) {
            if (name != "tailpack.lock") {
                fs::remove(tmp_ / name, ignored);
            }
        }
        if (std::find(made_.begin(), made_.end(), "tailpack.lock") != made_.end()) {
            fs::remove(tmp_ / "tailpack.lock", ignored);
        }
        platform::release_lock(lock);
    }
    MadeInDefaultTemp(const MadeInDefaultTemp&) = delete;
    MadeInDefaultTemp& operator=(const MadeInDefaultTemp&) = delete;

private:
    fs::path tmp_;
    std::vector<std::string> made_;
};

TEST(Conversion, TemporaryDirectoryFromTemp)
{
    // Unset: /tmp. With a trailing "/": the separator is added all the same.
    Scratch scratch;
    const fs::path tmp = "/tmp";
    fs::create_directories(tmp);  // on Windows \tmp of the current drive, which may not be there
    // Another user's file there would be deleted by the run, or make it fail.
    for (const char* name : kDefaultTempNames) {
        if (owned_by_another_user(tmp / name)) {
            const std::string why = (tmp / name).string() + " belongs to another user; a run with TEMP unset would "
                                                            "delete it or fail on it";
            GTEST_SKIP() << "TemporaryDirectoryFromTemp: " << why;
        }
    }
    const MadeInDefaultTemp made(tmp);
    write_file(scratch / "A#060800", make_image(64, 0x60));
    Environment unset;
    const Outcome in_tmp = run_tailpack({"A#060800", "a"}, unset, scratch.dir());
    EXPECT_EQ(in_tmp.status, 0) << in_tmp.err;
    EXPECT_NE(in_tmp.out.find("Executing: exomizer sfx 0x0800 -n -o /tmp/program.out /tmp/program.inp\n"),
              std::string::npos)
        << in_tmp.out;
    EXPECT_TRUE(fs::exists(tmp / "program.inp"));

    Environment trailing;
    trailing.temp = scratch.dir().string() + "/";
    const Outcome outcome = run_tailpack({"A#060800", "a"}, trailing, scratch.dir());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string dir = scratch.dir().string();
    EXPECT_NE(
        outcome.out.find("Executing: exomizer sfx 0x0800 -n -o " + dir + "//program.out " + dir + "//program.inp\n"),
        std::string::npos)
        << outcome.out;
    EXPECT_TRUE(fs::exists(scratch / "program.inp"));
    EXPECT_TRUE(fs::exists(scratch / "program.out"));
}

TEST(Conversion, TempWithShellCharactersIsPassedAsItIsAndRunsNothing)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows file names cannot hold \" * ? < > | or a newline; "
                        "WindowsTemp covers the characters special to cmd.exe";
    }
    Scratch scratch;
    const std::string hostile = "a b'c\"d$(touch pwned1)`touch pwned2`;touch pwned3\n&|<>*?";
    const fs::path temp = scratch / hostile;
    fs::create_directory(temp);
    write_file(scratch / "A#060800", make_image(64, 0x60));
    Environment environment;
    environment.temp = temp.string();
    environment.extra["STANDIN_LOG"] = (scratch / "log").string();
    const Outcome outcome = run_tailpack({"A#060800", "a"}, environment, scratch.dir());

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string dir = scratch.dir().string();
    const std::string quoted_temp = "'" + dir + "/a b'\\''c\"d$(touch pwned1)`touch pwned2`;touch pwned3\n&|<>*?";
    EXPECT_NE(outcome.out.find("Executing: exomizer sfx 0x0800 -n -o " + quoted_temp + "/program.out' " + quoted_temp +
                               "/program.inp'\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(standin::read_log(scratch / "log"),
              (std::vector<std::string>{"sfx", "0x0800", "-n", "-o", in_temp(temp, "program.out"),
                                        in_temp(temp, "program.inp")}));
    for (const char* canary : {"pwned1", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(scratch / canary));
        EXPECT_FALSE(fs::exists(temp / canary));
    }
}

TEST(Conversion, NamesThatOnlyWindowsRefusesAreWrittenAsGiven)
{
    if (on_windows()) {
        GTEST_SKIP() << "Windows refuses these names before the crunch: WindowsNames tests that";
    }
    for (const char* name : {"NUL.X", "H*7", "A<B>C", "COM1", "END."}) {
        SCOPED_TRACE(name);
        ScratchRun r;
        write_file(r.scratch / "A#060800", Bytes(64, 0x60));
        const Outcome outcome = r.run({"A#060800", name});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(fs::exists(r.scratch / (std::string(name) + "#fc0801")));
    }
}

TEST(Conversion, AnExistingOutputFileIsReplacedByANewFileOfItsOwn)
{
    ScratchRun c;
    c.log_standin();
    write_file(c.scratch / "A#060800", make_image(64, 0x60));
    write_file(c.scratch / "OUT#fc0801", Bytes(10000, 0xAA));
    fs::permissions(c.scratch / "OUT#fc0801", fs::perms::owner_read);
    const Outcome outcome = c.run({"A#060800", "out"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_TRUE(read_file(c.temp / "program.out"));
    EXPECT_EQ(read_file(c.scratch / "OUT#fc0801"), standin::converted_program(0x0800, 0x0800, make_image(64, 0x60)));
    // The permissions of a plain new file: everyone's, less the umask.
    if (const std::optional<unsigned> plain = plain_file_permissions()) {
        EXPECT_EQ(static_cast<unsigned>(fs::status(c.scratch / "OUT#fc0801").permissions()), *plain);
    }
    // Nothing else is left beside it.
    EXPECT_EQ(names_in(c.scratch.dir()), (std::vector<std::string>{"A#060800", "OUT#fc0801", "standin.log", "tmp"}));
}

TEST(Conversion, ACruncherThatFailsIsWarnedAboutAndItsOutputJudgedAllTheSame)
{
    {
        ScratchRun c;
        write_file(c.scratch / "A#060800", make_image(64, 0x60));
        c.environment.extra["STANDIN_EXIT"] = "3";
        const Outcome outcome = c.run({"A#060800", "out"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "WARNING: exomizer ended with status 3; its output is read all the same.\n");
        EXPECT_NE(outcome.out.find("Verified: "), std::string::npos);
        EXPECT_TRUE(fs::exists(c.scratch / "OUT#fc0801"));
    }
    {
        // A cruncher that crashes: the file made for it stays empty.
        ScratchRun c;
        write_file(c.scratch / "A#060800", make_image(64, 0x60));
        c.environment.extra["STANDIN_CRASH"] = "segv";
        const Outcome outcome = c.run({"A#060800", "out"});
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.err, "WARNING: exomizer was ended by " + expected_crash() +
                                   "; its output is read all the same.\n"
                                   "The second temp file '" +
                                   in_temp(c.temp, "program.out") + "' is too short to hold a program (size 0).\n");
    }
}

TEST(Conversion, TheExampleProgram)
{
    ScratchRun c;
    const fs::path example = fs::path(EXAMPLES_DIR) / "HELLO#060800";
    ASSERT_TRUE(fs::exists(example)) << example;
    fs::copy_file(example, c.scratch / "HELLO#060800");
    const Outcome outcome = c.run({"-s", "HELLO#060800", "hello"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.substr(0, 38), "Found initial jump from 0800 to 0C00.\n");
    EXPECT_NE(outcome.out.find("Verified: "), std::string::npos);
    EXPECT_TRUE(fs::exists(c.scratch / "HELLO#fc0801"));
}

}  // namespace
}  // namespace e2e
