// Programs as cc65 builds them for the Apple II: AppleSingle files with the
// program in the data fork, loading at 0803, or at 2000 for a SYSTEM
// program. Built from tests/cc65 with cl65 when the tests are built;
// converted here with the stand-in, and checked on tailpack's model that the
// data fork, not the header, is unpacked where it loads, and that each runs
// there without a warning in every form a disk gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "all_tests_required.h"
#include "fixtures/cc65_apple_single.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The programs and how each was built.
const char* const kPrograms[][2] = {
    {"hello-apple2", "cl65 -t apple2 -O hello.c"},
    {"hello-apple2enh", "cl65 -t apple2enh -O hello.c"},
    {"beep-apple2", "cl65 -t apple2 -C apple2-asm.cfg -u __EXEHDR__ beep.s apple2.lib"},
};

// Assembly programs in other styles, also at 0803: 65C02 code for the
// enhanced IIe, and calls of the ProDOS MLI ending with QUIT.
const char* const kAssemblyPrograms[][2] = {
    {"c02-apple2enh", "cl65 -t apple2enh -C apple2enh-asm.cfg -u __EXEHDR__ c02.s apple2enh.lib"},
    {"mli-apple2", "cl65 -t apple2 -C apple2-asm.cfg -u __EXEHDR__ mli.s apple2.lib"},
};

// A SYSTEM program, which ProDOS loads at 2000.
const char* const kSystemProgram[2] = {"hello-apple2-system", "cl65 -t apple2 -C apple2-system.cfg -O hello.c"};

std::string hex4(std::size_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

// The folder of the programs, or empty when cl65 did not build them.
fs::path programs_dir()
{
    const fs::path dir = CC65_PROGRAMS_DIR;
    return dir.empty() || !fs::exists(dir / kPrograms[0][0]) ? fs::path() : dir;
}

// Why the programs are missing, for the skip, or the failure when every
// test must run.
std::string missing_programs(bool required)
{
    const std::string where = "no cc65 programs in '" + std::string(CC65_PROGRAMS_DIR) + "': ";
    return where + (required ? "TAILPACK_REQUIRE_ALL_TESTS=1 needs cl65 when the tests are built (apt-get install cc65)"
                             : "cl65 was not found when the tests were built");
}

// Each test skips, or fails when every test must run, without the programs.
class Cc65 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (programs_dir().empty()) {
            if (all_tests_required()) {
                FAIL() << missing_programs(true);
            }
            GTEST_SKIP() << missing_programs(false);
        }
    }
};

TEST_F(Cc65, ItsAppleSingleProgramsUnpackTheirDataForkAt0803)
{
    const fs::path dir = programs_dir();
    const auto header_length = static_cast<std::ptrdiff_t>(fixtures::kCc65AppleSingleHeader.size());
    for (const auto& program : kPrograms) {
        SCOPED_TRACE(program[1]);
        const std::optional<Bytes> file = read_file(dir / program[0]);
        ASSERT_TRUE(file) << (dir / program[0]).string();
        // cl65's header, as the hand-checked one, for a data fork of the
        // rest of the file.
        ASSERT_GT(file->size(), fixtures::kCc65AppleSingleHeader.size());
        const Bytes fork(file->begin() + header_length, file->end());
        const Bytes expected = fixtures::cc65_apple_single(fork);
        EXPECT_EQ(Bytes(file->begin(), file->begin() + header_length),
                  Bytes(expected.begin(), expected.begin() + header_length));

        ScratchRun r;
        write_file(r.scratch / "HELLO#060803", *file);
        const Outcome outcome = r.run({"HELLO#060803", "hello"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const std::string head = "Found an AppleSingle file: packing its data fork of " + std::to_string(fork.size()) +
                                 " bytes (ProDOS type 06, aux type 0803).\n" + r.executing("0x0803");
        EXPECT_EQ(outcome.out.substr(0, head.size()), head);
        EXPECT_EQ(read_file(r.temp / "program.inp"), concat({0x03, 0x08}, fork));
        const std::string verified = "\nVerified: unpacks " + std::to_string(fork.size()) + " bytes at 0803-" +
                                     hex4(0x0803 + fork.size() - 1) + " and enters at 0803 (";
        EXPECT_NE(outcome.out.find(verified), std::string::npos) << outcome.out;
        EXPECT_TRUE(fs::exists(r.scratch / "HELLO#fc0801"));

        // Named for another load address, it is refused.
        fs::remove(r.scratch / "HELLO#fc0801");
        write_file(r.scratch / "HELLO#060800", *file);
        const Outcome misnamed = r.run({"HELLO#060800", "hello"});
        EXPECT_EQ(misnamed.status, 2);
        EXPECT_EQ(misnamed.out, "");
        EXPECT_EQ(misnamed.err,
                  "HELLO#060800: the AppleSingle file loads at 0803, but its name says 0800; its tail should be "
                  "#060803.\n");
        EXPECT_FALSE(fs::exists(r.scratch / "HELLO#fc0801"));

        // Its data fork alone, named for 4000: the C programs jump into their
        // own code where it was linked to stand, from 0803 up, where nothing
        // was loaded, and run at 0803, which the warning names; the assembly
        // program, which only calls the monitor and leaves by JMP $03D0,
        // runs wherever it is.
        write_file(r.scratch / "HELLO#064000", fork);
        const Outcome moved = r.run({"HELLO#064000", "hello"});
        EXPECT_EQ(moved.status, 0);
        const std::string program_name = program[0];
        if (program_name.rfind("beep", 0) == 0) {
            EXPECT_EQ(moved.err, "");
            continue;
        }
        const std::string runs_code = "WARNING: once entered, the program runs code at ";
        const std::string where = ", where nothing was loaded (the image is at 4000-" + hex4(0x4000 + fork.size() - 1) +
                                  "); it runs without this at 0803: is its tail #060803?\n";
        EXPECT_EQ(moved.err.rfind(runs_code, 0), 0u) << moved.err;
        ASSERT_GE(moved.err.size(), runs_code.size() + 4 + where.size()) << moved.err;
        EXPECT_EQ(moved.err.substr(runs_code.size() + 4), where);
    }
}

struct Form {
    const char* name;
    Bytes file;
    std::string found;  // what standard output begins with
};

// The data fork raw, behind a DOS 3.3 header, and behind one in a file of
// whole sectors, as a copy made sector by sector keeps it.
std::vector<Form> disk_forms(const Bytes& fork, std::uint16_t load)
{
    const Bytes header = {static_cast<std::uint8_t>(load & 0xFF), static_cast<std::uint8_t>(load >> 8),
                          static_cast<std::uint8_t>(fork.size() & 0xFF), static_cast<std::uint8_t>(fork.size() >> 8)};
    const Bytes dos = concat(header, fork);
    const std::size_t rest = (256 - dos.size() % 256) % 256;
    const std::string found =
        "Found a DOS 3.3 binary file header: packing the " + std::to_string(fork.size()) + " bytes after it";
    std::vector<Form> forms = {
        {"raw", fork, ""},
        {"DOS 3.3", dos, found + ".\n"},
    };
    if (rest > 1) {
        forms.push_back({"DOS 3.3 in whole sectors", concat(dos, Bytes(rest, 0x00)),
                         found + "; the " + std::to_string(rest) +
                             " bytes after those, the rest of its last sector, are left out.\n"});
    }
    return forms;
}

TEST_F(Cc65, EachProgramRunsWithoutAWarningInEveryFormAtItsAddress)
{
    const fs::path dir = programs_dir();
    std::vector<std::pair<const char* const*, std::uint16_t>> programs;
    for (const auto& program : kPrograms) {
        programs.push_back({program, 0x0803});
    }
    for (const auto& program : kAssemblyPrograms) {
        programs.push_back({program, 0x0803});
    }
    programs.push_back({kSystemProgram, 0x2000});
    for (const auto& entry : programs) {
        SCOPED_TRACE(entry.first[1]);
        const std::optional<Bytes> file = read_file(dir / entry.first[0]);
        ASSERT_TRUE(file) << (dir / entry.first[0]).string();
        ASSERT_GT(file->size(), fixtures::kCc65AppleSingleHeader.size());
        const Bytes fork(file->begin() + static_cast<std::ptrdiff_t>(fixtures::kCc65AppleSingleHeader.size()),
                         file->end());
        const std::uint16_t load = entry.second;
        const std::string name = "HELLO#06" + hex4(load);
        for (const Form& form : disk_forms(fork, load)) {
            SCOPED_TRACE(form.name);
            ScratchRun r;
            write_file(r.scratch / name, form.file);
            const Outcome outcome = r.run({name, "hello"});
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(outcome.out.rfind(form.found + r.executing("0x" + hex4(load)), 0), 0u) << outcome.out;
            const std::string verified = "\nVerified: unpacks " + std::to_string(fork.size()) + " bytes at " +
                                         hex4(load) + "-" + hex4(load + fork.size() - 1) + " and enters at " +
                                         hex4(load) + " (";
            EXPECT_NE(outcome.out.find(verified), std::string::npos) << outcome.out;
            EXPECT_EQ(read_file(r.temp / "program.inp"),
                      concat({static_cast<std::uint8_t>(load & 0xFF), static_cast<std::uint8_t>(load >> 8)}, fork));
            EXPECT_TRUE(fs::exists(r.scratch / "HELLO#fc0801"));
        }
    }
}

TEST_F(Cc65, ItsSystemProgramLoadsAt2000)
{
    const std::optional<Bytes> file = read_file(programs_dir() / kSystemProgram[0]);
    ASSERT_TRUE(file);
    ASSERT_GT(file->size(), fixtures::kCc65AppleSingleHeader.size());
    const std::size_t fork_length = file->size() - fixtures::kCc65AppleSingleHeader.size();
    const std::string type_warning = "WARNING: the AppleSingle file's ProDOS type is FF, not 06 (BIN).\n";
    const std::string tail_warning = "WARNING: CiderPress tail indicates file is not of BIN type.\n"
                                     "         Resulting file may be unusable.\n";
    struct Case {
        const char* name;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"HELLO#062000", 0, type_warning},
        {"HELLO#FF2000", 0, tail_warning + type_warning},
        {"HELLO#060803", 2,
         "HELLO#060803: the AppleSingle file is a ProDOS SYSTEM program (type FF), which loads at 2000, but its "
         "name "
         "says 0803; its tail should be #FF2000.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRun r;
        write_file(r.scratch / c.name, *file);
        const Outcome outcome = r.run({c.name, "hello"});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        if (c.status != 0) {
            EXPECT_EQ(outcome.out, "");
            EXPECT_FALSE(fs::exists(r.scratch / "HELLO#fc0801"));
            continue;
        }
        EXPECT_EQ(outcome.out.rfind("Found an AppleSingle file: packing its data fork of " +
                                        std::to_string(fork_length) + " bytes (ProDOS type FF, aux type 2000).\n",
                                    0),
                  0u)
            << outcome.out;
        EXPECT_NE(outcome.out.find("\nVerified: unpacks " + std::to_string(fork_length) + " bytes at 2000-" +
                                   hex4(0x2000 + fork_length - 1) + " and enters at 2000 ("),
                  std::string::npos)
            << outcome.out;
        EXPECT_TRUE(fs::exists(r.scratch / "HELLO#fc0801"));
    }
}

TEST_F(Cc65, ItsCProgramsNamedForTheAddressOfTheirHeaderAreToldTo0803)
{
    // The C programs' data fork, linked at 0803, named for 0800: their
    // start-up (LDX #$FF; TXS; JSR) runs three bytes off, and the follow
    // meets a BRK in the program's bytes, or an opcode the 65C02 does not
    // have, within its first instructions; at 0803 they run.
    for (const auto& program : kPrograms) {
        const std::string program_name = program[0];
        if (program_name.rfind("hello", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(program[1]);
        const std::optional<Bytes> file = read_file(programs_dir() / program[0]);
        ASSERT_TRUE(file);
        ASSERT_GT(file->size(), fixtures::kCc65AppleSingleHeader.size());
        const Bytes fork(file->begin() + static_cast<std::ptrdiff_t>(fixtures::kCc65AppleSingleHeader.size()),
                         file->end());
        ScratchRun r;
        write_file(r.scratch / "HELLO#060800", fork);
        const Outcome outcome = r.run({"HELLO#060800", "hello"});
        EXPECT_EQ(outcome.status, 0);
        const std::string reaches = "WARNING: once entered, the program reaches ";
        const std::string suggestion = "; it runs without this at 0803: is its tail #060803?\n";
        EXPECT_EQ(outcome.err.rfind(reaches, 0), 0u) << outcome.err;
        ASSERT_GE(outcome.err.size(), reaches.size() + suggestion.size()) << outcome.err;
        EXPECT_EQ(outcome.err.substr(outcome.err.size() - suggestion.size()), suggestion);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_TRUE(fs::exists(r.scratch / "HELLO#fc0801"));
    }
}

TEST_F(Cc65, ItsSystemProgramNamedForAnotherAddressIsToldTo2000)
{
    const std::optional<Bytes> file = read_file(programs_dir() / kSystemProgram[0]);
    ASSERT_TRUE(file);
    ASSERT_GT(file->size(), fixtures::kCc65AppleSingleHeader.size());
    const Bytes fork(file->begin() + static_cast<std::ptrdiff_t>(fixtures::kCc65AppleSingleHeader.size()), file->end());
    // Its data fork alone, named as a BIN program at 0803 and 0800: it jumps
    // into its own code above 2000, where nothing was loaded, and runs when
    // placed at 2000.
    for (const unsigned load : {0x0803u, 0x0800u}) {
        const std::string name = "HELLO#06" + hex4(load);
        SCOPED_TRACE(name);
        ScratchRun r;
        write_file(r.scratch / name, fork);
        const Outcome outcome = r.run({name, "hello"});
        EXPECT_EQ(outcome.status, 0);
        const std::string runs_code = "WARNING: once entered, the program runs code at ";
        const std::string where = ", where nothing was loaded (the image is at " + hex4(load) + "-" +
                                  hex4(load + fork.size() - 1) +
                                  "); it runs without this at 2000: is its tail #062000?\n";
        EXPECT_EQ(outcome.err.rfind(runs_code, 0), 0u) << outcome.err;
        ASSERT_GE(outcome.err.size(), runs_code.size() + 4 + where.size()) << outcome.err;
        EXPECT_EQ(outcome.err.substr(runs_code.size() + 4), where);
        EXPECT_TRUE(fs::exists(r.scratch / "HELLO#fc0801"));
    }
}

}  // namespace
}  // namespace e2e
