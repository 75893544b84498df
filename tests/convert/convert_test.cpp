// The byte and name work of the conversion stages, as pure functions.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "convert/check_program.h"
#include "convert/convert_output.h"
#include "convert/run_cruncher.h"
#include "convert/stage_image.h"

namespace tailpack {
namespace {

TEST(MakeOutputName, UpperCasesLettersTurnsUnderscoresIntoSpacesAndAddsTheTail)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"my_game", "MY GAME#fc0801"},
        {"Space-Race.2", "SPACE-RACE.2#fc0801"},
        {"out/demo", "out/DEMO#fc0801"},  // the folders as written
        {"/tmp/out/my_game", "/tmp/out/MY GAME#fc0801"},
        {"../my_dir/a_b", "../my_dir/A B#fc0801"},
        {"dist/", "dist/#fc0801"},
        {"DEMO#fc0801", "DEMO#FC0801#fc0801"},
        {"", "#fc0801"},
        {"-s", "-S#fc0801"},
        {"\xc3\xa9t\xc3\xa9_\x7f", "\xc3\xa9T\xc3\xa9 \x7f#fc0801"},  // only a-z change
        {std::string(600, 'a'), std::string(600, 'A') + "#fc0801"},
    };
    for (const auto& [base_name, expected] : cases) {
        SCOPED_TRACE(base_name);
        EXPECT_EQ(make_output_name(base_name), expected);
    }
}

TEST(MakeOutputName, TheLastComponentIsWhatFollowsTheSystemsLastSeparator)
{
#ifdef _WIN32
    // Windows also separates with "\", and "C:" is a drive's current folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"out\\hello", "out\\HELLO#fc0801"}, {"out\\sub/my_game", "out\\sub/MY GAME#fc0801"},
        {"C:hello", "C:HELLO#fc0801"},       {"C:\\out\\hello", "C:\\out\\HELLO#fc0801"},
        {"out\\", "out\\#fc0801"},
    };
#else
    // A backslash is a character of the name like any other.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"out\\hello", "OUT\\HELLO#fc0801"},
        {"dir/out\\hello", "dir/OUT\\HELLO#fc0801"},
        {"c:hello", "C:HELLO#fc0801"},
    };
#endif
    for (const auto& [base_name, expected] : cases) {
        SCOPED_TRACE(base_name);
        EXPECT_EQ(make_output_name(base_name), expected);
    }
}

TEST(PlanStaging, JumpOptionMovesOnlyACompleteInitialJmp)
{
    struct Case {
        ImageBuffer image;
        std::uint16_t load_address;
        bool jump_option;
        StagedImage expected;
    };
    const std::vector<Case> cases = {
        {{0x4C, 0x00, 0x0C, 0x60}, 0x0800, false, {0x0800, 0x0800, 0, 4}},
        {{0x4C, 0x00, 0x0C, 0x60}, 0x0800, true, {0x0803, 0x0C00, 3, 1}},
        {{0x4C, 0xFF, 0xBF}, 0x2000, true, {0x2003, 0xBFFF, 3, 0}},
        {{0x20, 0x00, 0x0C}, 0x0800, true, {0x0800, 0x0800, 0, 3}},
        {{}, 0x0800, true, {0x0800, 0x0800, 0, 0}},
        {{0x4C}, 0x0800, true, {0x0800, 0x0800, 0, 1}},
        {{0x4C, 0x00}, 0x0800, true, {0x0800, 0x0800, 0, 2}},
        // No range check on the staged address: a JMP at BFFF stages at C002.
        {{0x4C, 0x34, 0x12, 0xEA}, 0xBFFF, true, {0xC002, 0x1234, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load_address << " size " << c.image.size() << " -s "
                                        << c.jump_option);
        const StagedImage staged = plan_staging(c.image, c.load_address, c.jump_option);
        EXPECT_EQ(staged.load_address, c.expected.load_address);
        EXPECT_EQ(staged.start_address, c.expected.start_address);
        EXPECT_EQ(staged.data_offset, c.expected.data_offset);
        EXPECT_EQ(staged.data_length, c.expected.data_length);
    }
}

TEST(ImageEndWarning, PastBfffWithTheLastAddressAndPastFfffWithoutIt)
{
    const std::string io = " past BFFF: it would be unpacked into the I/O space at C000.";
    const std::string past_ffff =
        "the image runs past FFFF, the top of memory: it would be unpacked into the I/O space at "
        "C000 and the ROM.";
    struct Case {
        std::uint16_t load_address;
        std::size_t data_length;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {0x0800, 0xB800, ""},  // 0800-BFFF
        {0x0800, 0xB801, "the image runs to C000," + io},
        {0x0800, 0xC000, "the image runs to C7FF," + io},
        {0xBFFF, 0x4001, "the image runs to FFFF," + io},
        {0xBFFF, 0x4002, past_ffff},
        {0xBFFF, 0xC000, past_ffff},  // would end at 17FFE
        {0xC002, 0xBFFD, past_ffff},  // a JMP moved from BFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load_address << " length " << c.data_length);
        StagedImage staged;
        staged.load_address = c.load_address;
        staged.start_address = c.load_address;
        staged.data_length = c.data_length;
        EXPECT_EQ(image_end_warning(staged), c.warning);
    }
}

TEST(EntryBrkWarning, OnlyWhenTheEntryLiesInsideTheImageAndHoldsZero)
{
    const std::string warning =
        "the program begins with BRK (00) at 0803: it would break into the monitor at once; is a "
        "header or a wrong load address left in the image?";
    struct Case {
        const char* name;
        ImageBuffer image;
        StagedImage staged;  // load, start, offset, length
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"a header left in front", {0x00, 0x05, 0x16, 0x00}, {0x0803, 0x0803, 0, 4}, warning},
        {"a program", {0xA2, 0xFF, 0x00}, {0x0803, 0x0803, 0, 3}, ""},
        {"a JMP moved to a BRK",
         {0x4C, 0x05, 0x08, 0xEA, 0xEA, 0x00},
         {0x0803, 0x0805, 3, 3},
         "the program begins with BRK (00) at 0805: it would break into the monitor at once; is a "
         "header or a wrong load address left in the image?"},
        {"a JMP moved to its program", {0x4C, 0x03, 0x08, 0xEA, 0x00}, {0x0803, 0x0803, 3, 2}, ""},
        {"the entry at the last byte", {0xEA, 0x00}, {0x0802, 0x0803, 0, 2}, warning},
        {"the entry just past the image", {0x00, 0x00}, {0x0801, 0x0803, 0, 2}, ""},
        {"the entry below the image", {0x00}, {0x0803, 0x0800, 3, 0}, ""},
        {"the entry elsewhere in memory", {0x4C, 0x00, 0xC6, 0x00}, {0x0803, 0xC600, 3, 1}, ""},
        {"an empty image", {}, {0x0803, 0x0803, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entry_brk_warning({c.image, c.staged, {}}), c.warning);
    }
}

TEST(SecondsOnApple2, TwoDigitsBelowASecondAndTenthsFromThere)
{
    // At 1,023,000 cycles a second.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {10'230, "0.010"},  {41'872, "0.041"},  {511'500, "0.50"},    {1'022'999, "1.0"},
        {1'023'000, "1.0"}, {2'557'500, "2.5"}, {10'230'000, "10.0"}, {63'426'000, "62.0"},
    };
    for (const auto& [cycles, expected] : cases) {
        SCOPED_TRACE(cycles);
        EXPECT_EQ(seconds_on_apple2(cycles), expected);
    }
}

TEST(PatchSysCall, OnlyTheFirstTokenOfTheFirstLine)
{
    ImageBuffer program = {0x0B, 0x08, 0x14, 0x00, 0x9E, 0x9E, 0x32, 0x00, 0x9E};
    ASSERT_TRUE(patch_sys_call(program));
    EXPECT_EQ(program, (ImageBuffer{0x0B, 0x08, 0x14, 0x00, 0x8C, 0x9E, 0x32, 0x00, 0x9E}));

    ImageBuffer other = {0x0B, 0x08, 0x14, 0x00, 0x99, 0x9E};
    const ImageBuffer other_before = other;
    EXPECT_FALSE(patch_sys_call(other));
    EXPECT_EQ(other, other_before);

    // Four bytes or fewer hold no first token at all.
    for (ImageBuffer short_program : {ImageBuffer{}, ImageBuffer{0x9E}, ImageBuffer{0x9E, 0x9E, 0x9E, 0x9E}}) {
        const ImageBuffer before = short_program;
        EXPECT_FALSE(patch_sys_call(short_program));
        EXPECT_EQ(short_program, before);
    }
}

TEST(CruncherArguments, SevenWordsWithTheEntryInUpperCaseHex)
{
    RunSettings settings;
    settings.temp_input_path = "/t/program.inp";
    settings.temp_output_path = "/t/program.out";
    StagedImage staged;
    staged.start_address = 0xBFFF;
    EXPECT_EQ(cruncher_arguments(settings, staged),
              (std::vector<std::string>{"exomizer", "sfx", "0xBFFF", "-n", "-o", "/t/program.out", "/t/program.inp"}));
    staged.start_address = 0x0800;
    EXPECT_EQ(cruncher_arguments(settings, staged)[2], "0x0800");

    // A relative TEMP that begins with "-" must not be taken for an option.
    settings.temp_input_path = "-p/program.inp";
    settings.temp_output_path = "-p/program.out";
    EXPECT_EQ(cruncher_arguments(settings, staged), (std::vector<std::string>{"exomizer", "sfx", "0x0800", "-n", "-o",
                                                                              "./-p/program.out", "./-p/program.inp"}));
}

TEST(NewFileName, ShortAndInTheOutputsOwnFolder)
{
    EXPECT_EQ(new_file_name("OUT#fc0801", 42, 0), "tailpack-42.tmp");
    EXPECT_EQ(new_file_name("out/DEMO#fc0801", 7, 2), "out/tailpack-7-2.tmp");
    EXPECT_EQ(new_file_name("/a/b/" + std::string(245, 'G') + "#fc0801", 123456, 0), "/a/b/tailpack-123456.tmp");
}

}  // namespace
}  // namespace tailpack
