// Programs as cc65 builds them for the Apple II: AppleSingle files with the
// program in the data fork, loading at 0803. Built from tests/cc65 with cl65
// when the tests are built; converted here with the stand-in, and checked on
// tailpack's model that the data fork, not the header, is unpacked at 0803.
#include <gtest/gtest.h>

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

std::string hex4(std::size_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

TEST(Cc65, ItsAppleSingleProgramsUnpackTheirDataForkAt0803)
{
    const fs::path dir = CC65_PROGRAMS_DIR;
    const auto header_length = static_cast<std::ptrdiff_t>(fixtures::kCc65AppleSingleHeader.size());
    if (dir.empty() || !fs::exists(dir / kPrograms[0][0])) {
        if (all_tests_required()) {
            FAIL() << "no cc65 programs in '" << dir.string()
                   << "': TAILPACK_REQUIRE_ALL_TESTS=1 needs cl65 when the tests are built (apt-get install cc65)";
        }
        GTEST_SKIP() << "no cc65 programs in '" << dir.string() << "': cl65 was not found when the tests were built";
    }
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
        // was loaded; the assembly program calls the monitor at once, which
        // ends the follow, wherever it is.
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
                                  "); is the load address in its name right?\n";
        EXPECT_EQ(moved.err.rfind(runs_code, 0), 0u) << moved.err;
        ASSERT_GE(moved.err.size(), runs_code.size() + 4 + where.size()) << moved.err;
        EXPECT_EQ(moved.err.substr(runs_code.size() + 4), where);
    }
}

}  // namespace
}  // namespace e2e
