// How each system's command line quotes a word: hand-checked tables.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

// Each pair is a word and its exact quoted form. The empty word needs a bare pair of quotes, or it
// would vanish from the line. Inside single quotes nothing can be escaped, so it's closes the
// quotes, adds an escaped quote and opens them again.
TEST(Quoting, PosixShellKeepsPlainWordsAndSingleQuotesTheRest)
{
    const Cases cases = {
        {"exomizer", "exomizer"},
        {"0x0C00", "0x0C00"},
        {"/tmp/program.out", "/tmp/program.out"},
        {"-n", "-n"},
        {"", "''"},
        {"/my tmp/program.inp", "'/my tmp/program.inp'"},
        {"it's", "'it'\\''s'"},
        {"$(touch x);`id`\n", "'$(touch x);`id`\n'"},
        {"a\"b", "'a\"b'"},
    };
    // EXPECT_EQ carries on after a mismatch, so the trace tells which word failed.
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(quote_for_posix_shell(word), expected);
    }
}

// Backslashes are literal unless they run up to a quote. There each is doubled, so the one in a\"b
// becomes three: two for itself and one for the quote.
TEST(Quoting, WindowsRuntimeQuotesSpacesQuotesAndTrailingBackslashes)
{
    const Cases cases = {
        {"exomizer", "exomizer"},
        {"C:\\Temp\\program.out", "C:\\Temp\\program.out"},  // lone backslashes stay
        {"", "\"\""},
        {"C:\\My Temp\\program.out", "\"C:\\My Temp\\program.out\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},              // a\"b: the backslash doubled, the quote escaped
        {"C:\\My Temp\\", "\"C:\\My Temp\\\\\""},  // doubled before the closing quote
        {"tab\there", "\"tab\there\""},
        {"a&b^c%d!e", "a&b^c%d!e"},  // nothing special to the runtime
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(quote_for_windows_runtime(word), expected);
    }
}

// The carets go on after the runtime's quoting and cover its quotes too, so a word with a space
// starts and ends with ^".
TEST(Quoting, CmdEscapesItsOwnCharactersOnTopOfTheRuntimeQuotes)
{
    const Cases cases = {
        {"exomizer", "exomizer"},
        {"C:\\Temp\\program.inp", "C:\\Temp\\program.inp"},
        {"a&b|c<d>e", "a^&b^|c^<d^>e"},
        {"%TEMP%!x!^(y)", "^%TEMP^%^!x^!^^^(y^)"},
        {"C:\\My Temp\\", "^\"C:\\My Temp\\\\^\""},
        {"a\"b", "^\"a\\^\"b^\""},
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(quote_for_cmd(word), expected);
    }
}

}  // namespace
}  // namespace platform
