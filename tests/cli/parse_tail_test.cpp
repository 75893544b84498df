// The CiderPress tail check and the command line, as pure functions.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/tailpack.h"

namespace tailpack {
namespace {

const char* const kBinWarning = "WARNING: CiderPress tail indicates file is not of BIN type.\n"
                                "         Resulting file may be unusable.\n";

struct TailCase {
    const char* source_path;
    TailOutcome outcome;
    std::uint16_t load_address;
    std::string messages;
};

// Runs parse_tail, catching what it writes to standard error.
TailResult parse_capturing(const std::string& path, std::string& messages)
{
    testing::internal::CaptureStderr();
    const TailResult result = parse_tail(path);
    messages = testing::internal::GetCapturedStderr();
    return result;
}

TEST(ParseTail, EveryOutcomeWithItsMessages)
{
    const std::vector<TailCase> cases = {
        {"GAME#060800", TailOk, 0x0800, ""},
        {"game#06abcd", TailOk, 0xABCD, ""},
        {"DISK#1/GAME#062000", TailOk, 0x2000, ""},
        {"#060800", TailOk, 0x0800, ""},
        {"GAME#060000", TailOk, 0x0000, ""},
        {"GAME#06BFFF", TailOk, 0xBFFF, ""},
        {"GAME#FC0801", TailOk, 0x0801, kBinWarning},
        {"GAME#6 0800", TailOk, 0x0800, kBinWarning},
        {"GAME#06C000", TailBadAddress, 0, "CiderPress tail address tag is not a valid hex value (C000)\n"},
        {"GAME#06ffff", TailBadAddress, 0, "CiderPress tail address tag is not a valid hex value (ffff)\n"},
        {"GAME#0608G0", TailBadAddress, 0, "CiderPress tail address tag is not a valid hex value (08G0)\n"},
        {"GAME#06 800", TailBadAddress, 0, "CiderPress tail address tag is not a valid hex value ( 800)\n"},
        {"GAME#FCC000", TailBadAddress, 0,
         std::string(kBinWarning) + "CiderPress tail address tag is not a valid hex value (C000)\n"},
        {"GAME", TailMissing, 0, "CiderPress tail is missing!\n"},
        {"", TailMissing, 0, "CiderPress tail is missing!\n"},
        {"GAME#060800.BIN", TailMalformed, 0, "CiderPress tail is incorrectly formatted!\n"},
        {"GAME#06080", TailMalformed, 0, "CiderPress tail is incorrectly formatted!\n"},
        {"GAME#060800#", TailMalformed, 0, "CiderPress tail is incorrectly formatted!\n"},
        {"GAME#FC08000", TailMalformed, 0, "CiderPress tail is incorrectly formatted!\n"},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.source_path);
        std::string messages;
        const TailResult result = parse_capturing(c.source_path, messages);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == TailOk) {
            EXPECT_EQ(result.load_address, c.load_address);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(ParseTail, SaysWhenARefusedTagIsHexadecimalAboveRam)
{
    std::string messages;
    for (const char* source : {"GAME#06C000", "GAME#06ffff", "GAME#FCD000"}) {
        EXPECT_TRUE(parse_capturing(source, messages).above_ram) << source;
    }
    for (const char* source : {"GAME#0608G0", "GAME#06 800", "GAME#06BFFF", "GAME#06C00"}) {
        EXPECT_FALSE(parse_capturing(source, messages).above_ram) << source;
    }
}

TEST(ParseHex, DigitsOfEitherCaseAndNothingElse)
{
    const std::vector<std::pair<const char*, std::optional<std::uint32_t>>> cases = {
        {"", 0u},
        {"0", 0u},
        {"0800", 0x0800u},
        {"bfff", 0xBFFFu},
        {"BfFf", 0xBFFFu},
        {"ffffffff", 0xFFFFFFFFu},
        {"08G0", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
        {"100000000", std::nullopt},  // more than 32 bits
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_hex(text), expected);
    }
}

struct ArgumentCase {
    std::vector<const char*> argv;
    const char* temp;
    bool accepted;
    bool jump_option = false;
    const char* source_path = "";
    const char* base_name = "";
    const char* temp_input_path = "";
    const char* temp_output_path = "";
};

TEST(ParseArguments, OptionPlacesCountsAndTemporaryPaths)
{
    const std::vector<ArgumentCase> cases = {
        {{"tailpack"}, nullptr, false},
        {{"tailpack", "-s"}, nullptr, false},
        {{"tailpack", "GAME#060800"}, nullptr, false},
        {{"tailpack", "GAME#060800", "-s", "OUT"}, nullptr, false},
        {{"tailpack", "GAME#060800", "OUT", "-s"}, nullptr, false},
        {{"tailpack", "-S", "GAME#060800", "OUT"}, nullptr, false},
        {{"tailpack", "-s", "GAME#060800", "OUT", "X"}, nullptr, false},
        {{"tailpack", "GAME#060800", "-s"},
         nullptr,
         true,
         false,
         "GAME#060800",
         "-s",
         "/tmp/program.inp",
         "/tmp/program.out"},
        {{"tailpack", "-s", "GAME#060800", "my_game"},
         nullptr,
         true,
         true,
         "GAME#060800",
         "my_game",
         "/tmp/program.inp",
         "/tmp/program.out"},
        {{"tailpack", "-s", "-s", "x"}, "", true, true, "-s", "x", "/program.inp", "/program.out"},
        {{"tailpack", "a#060800", "b"},
         "/var/tmp/",
         true,
         false,
         "a#060800",
         "b",
         "/var/tmp//program.inp",
         "/var/tmp//program.out"},
    };
    for (const ArgumentCase& c : cases) {
        std::string trace;
        for (const char* word : c.argv) {
            trace += std::string(word) + " ";
        }
        SCOPED_TRACE(trace);
        const auto settings = parse_arguments(static_cast<int>(c.argv.size()), c.argv.data(), c.temp);
        ASSERT_EQ(settings.has_value(), c.accepted);
        if (!c.accepted) {
            continue;
        }
        EXPECT_EQ(settings->jump_option, c.jump_option);
        EXPECT_EQ(settings->source_path, c.source_path);
        EXPECT_EQ(settings->base_name, c.base_name);
        EXPECT_EQ(settings->temp_input_path, c.temp_input_path);
        EXPECT_EQ(settings->temp_output_path, c.temp_output_path);
    }
}

TEST(ParseArguments, NoLimitOnTheLengthOfTemp)
{
    const std::string temp(5000, 'd');
    const char* argv[] = {"tailpack", "GAME#060800", "OUT"};
    const auto settings = parse_arguments(3, argv, temp.c_str());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->temp_dir, temp);
    EXPECT_EQ(settings->temp_input_path, temp + "/program.inp");
}

}  // namespace
}  // namespace tailpack
