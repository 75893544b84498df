// A catalogue text made whole: each "%s" in turn, and nothing else.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "texts/fill.h"

namespace {

TEST(FillText, PutsEachValueInTheNextPercentSAndLeavesTheRestAsWritten)
{
    struct Case {
        const char* format;
        std::initializer_list<std::string> values;
        const char* filled;
    };
    const Case cases[] = {
        {"the unpacker hit BRK at %s before reaching %s",
         {"0C00", "080D"},
         "the unpacker hit BRK at 0C00 before reaching 080D"},
        {"%s%s", {"0334", "-0341"}, "0334-0341"},
        {"JMP ($%s) at %s", {"00FE", "2003"}, "JMP ($00FE) at 2003"},
        {"100% %d %", {}, "100% %d %"},
        {"a %s, b %s", {"1"}, "a 1, b %s"},                    // no value left: shown as it is
        {"name %s, then %s", {"%s", "x"}, "name %s, then x"},  // a value is never filled again
        {"no conversion", {"unused"}, "no conversion"},
        {"%s", {""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts::fill(c.format, c.values), c.filled) << c.format;
    }
}

}  // namespace
