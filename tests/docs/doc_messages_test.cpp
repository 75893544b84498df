// The README's table of messages and the manual page's DIAGNOSTICS list the
// same messages, and every text that the end-to-end tests expect of the tool
// (the string literals of tests/e2e/expected_texts.h) is one of them. A
// message added to the tests fails here until both documents say it. The
// readers are tested first, on small documents of their own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs/doc_messages.h"

namespace docs {
namespace {

std::string read_whole(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

TEST(DocMessages, ReadsTheFirstColumnOfEachTableUnderMessages)
{
    const std::string readme = "# tool\n"
                               "| message | stream |\n|---|---|\n| `Not this one.` | stderr |\n"
                               "## Messages\n"
                               "Text with `a span` outside the tables.\n"
                               "| message | stream | when |\n"
                               "|---|---|---|\n"
                               "| `First N.` then `PATH: <system error>` | stderr | or `... N.` |\n"
                               "| `With | inside` | stdout | |\n"
                               "### Reasons\n"
                               "| reason |\n|:--|\n| `the reason at XXXX` |\n"
                               "## Next\n"
                               "| `Nor this one.` | stderr |\n";
    const Found<std::string> found = readme_messages(readme);
    EXPECT_EQ(found.error, "");
    EXPECT_EQ(found.items,
              (std::vector<std::string>{"First N.", "PATH: <system error>", "With | inside", "the reason at XXXX"}));
    EXPECT_NE(readme_messages("# tool\n| `A.` |\n").error, "");
    EXPECT_NE(readme_messages("## Messages\n| `A. |\n").error, "");
}

TEST(DocMessages, RendersTheBoldLinesOfDiagnosticsAsRoffPrintsThem)
{
    const std::string manual = ".SH EXIT STATUS\n.B Not this one.\n"
                               ".SH DIAGNOSTICS\n"
                               ".TP\n"
                               ".B Could not open   the file.\\ \\ Is '\\fITEMP\\fB' writable?\n"
                               "Body text, not a message.\n"
                               ".BR Nor \"this one.\"\n"
                               ".B \\fIPATH\\fR: \\fI<system error>\\fP\n"
                               ".B see \\(dqInstalling\\(dq in \\-s\\&, \\e \\(aqx\\(aq\n"
                               ".B name it \\fISOURCE\\fB#\\fITT\\fB\\fIAAAA\\fB.\n"
                               ".SH EXAMPLE\n.B Nor this.\n";
    const Found<Pattern> found = manual_messages(manual);
    ASSERT_EQ(found.error, "");
    ASSERT_EQ(found.items.size(), 4u);
    EXPECT_EQ(found.items[0].plain(), "Could not open the file.  Is 'TEMP' writable?");
    ASSERT_EQ(found.items[0].pieces.size(), 3u);
    EXPECT_TRUE(found.items[0].pieces[1].placeholder);
    EXPECT_EQ(found.items[0].pieces[1].text, "TEMP");
    EXPECT_FALSE(found.items[0].pieces[2].placeholder);
    EXPECT_EQ(found.items[1].plain(), "PATH: <system error>");
    EXPECT_EQ(found.items[2].plain(), "see \"Installing\" in -s, \\ 'x'");
    ASSERT_EQ(found.items[3].pieces.size(), 6u);  // two placeholders side by side stay two
    EXPECT_EQ(found.items[3].pieces[3].text, "TT");
    EXPECT_EQ(found.items[3].pieces[4].text, "AAAA");
    EXPECT_TRUE(documents(found.items[3], "name it PROG#060803."));

    for (const char* unreadable : {".B a \"quoted\" word\n", ".B \\fCcode\n", ".B \\(em dash\n", ".B \\*S\n", ".B\n"}) {
        EXPECT_NE(manual_messages(std::string(".SH DIAGNOSTICS\n") + unreadable).error, "") << unreadable;
    }
    EXPECT_NE(manual_messages(".SH NAME\n.B a\n").error, "");
}

TEST(DocMessages, TakesEveryStringLiteralOfASourceOutsideComments)
{
    const std::string source = "// A \"comment\" is not a text.\n"
                               "#include \"not/a/text.h\"\n"
                               "/* nor \"this\" */\n"
                               "inline const std::string kOne = \"First line.\\n\"\n"
                               "    \"  Second, \\\"quoted\\\"\\n\";  // \"nor this\"\n"
                               "inline std::string two(char c) { return \"Wrote '\" + std::string(1, c) + \"' (\"; }\n"
                               "const char kQuote = '\"';\n";
    const Found<std::string> found = string_literals(source);
    EXPECT_EQ(found.error, "");
    EXPECT_EQ(found.items, (std::vector<std::string>{"First line.\n  Second, \"quoted\"\n", "Wrote '", "' ("}));
    EXPECT_NE(string_literals("auto k = R\"(raw)\";\n").error, "");
    EXPECT_NE(string_literals("auto k = \"\\x41\";\n").error, "");
}

TEST(DocMessages, AMessageDocumentsAPieceOfItOrItsWholeTextWithPlaceholdersFilledIn)
{
    const Pattern wrote{{{"Wrote '", false}, {"NAME", true}, {"#fc0801' (", false}, {"N", true}, {" bytes).", false}}};
    const Pattern system_error{{{"SOURCE", true}, {": ", false}, {"<system error>", true}}};
    const Pattern address{{{"loads at ", false},
                           {"XXXX", true},
                           {", past ", false},
                           {"TT", true},
                           {" in ", false},
                           {"T", true},
                           {" s", false}}};
    const Pattern call{{{"the CALL address ", false}, {"N", true}, {" is out of range", false}}};
    struct Case {
        const Pattern& message;
        const char* text;
        bool documented;
    };
    const Case cases[] = {
        {wrote, "Wrote 'HELLO#fc0801' (367 bytes).", true},
        {wrote, "Wrote '", true},  // a piece, as the README writes it
        {wrote, "#fc0801' (", true},
        {wrote, "Wrote 'NAME#fc0801' (N bytes).", true},
        {wrote, "Wrote 'MY GAME#fc0801' (367 bytes).", false},  // a name is one word here
        {wrote, "Wrote '#fc0801' (367 bytes).", false},         // and never empty
        {wrote, "Wrote 'HELLO#fc0801' (36x bytes).", false},
        {wrote, "Wrote 'HELLO#fc0801' (367 bytes)", false},  // the whole message or a piece as written
        {wrote, "LO#fc0801' (", false},
        {system_error, "prog: No such file or directory", true},
        {system_error, "tailpack needs exomizer: see its README.", false},
        {system_error, "a/b: c\nd", false},
        {address, "loads at 0C00, past FF in 0.041 s", true},
        {address, "loads at 0c00, past FF in 0.041 s", false},
        {address, "loads at 0C00, past F in 0.041 s", false},
        {address, "loads at 0C00, past FF in 1 s", false},
        {call, "the CALL address -99999 is out of range", true},
        {call, "the CALL address 9-9 is out of range", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(documents(c.message, c.text), c.documented) << c.text;
    }
    EXPECT_FALSE(is_placeholder("FOO"));
    EXPECT_FALSE(fills_placeholder("FOO", "x"));
}

TEST(DocMessages, EveryPlaceholderOfTheManualPageIsOneTheCheckKnows)
{
    const Found<Pattern> manual = manual_messages(read_whole(MANUAL_PATH));
    ASSERT_EQ(manual.error, "") << MANUAL_PATH;
    for (const Pattern& message : manual.items) {
        for (const Piece& piece : message.pieces) {
            EXPECT_TRUE(!piece.placeholder || is_placeholder(piece.text))
                << "the manual page's \"" << message.plain() << "\" has the placeholder " << piece.text
                << ", which tests/docs/doc_messages.cpp does not know: use one it knows or add it there";
        }
    }
}

TEST(DocMessages, TheReadmeAndTheManualPageListTheSameMessages)
{
    const Found<std::string> readme = readme_messages(read_whole(README_PATH));
    const Found<Pattern> manual = manual_messages(read_whole(MANUAL_PATH));
    ASSERT_EQ(readme.error, "") << README_PATH;
    ASSERT_EQ(manual.error, "") << MANUAL_PATH;
    const std::set<std::string> in_readme(readme.items.begin(), readme.items.end());
    std::set<std::string> in_manual;
    for (const Pattern& pattern : manual.items) {
        in_manual.insert(pattern.plain());
    }
    for (const std::string& message : in_readme) {
        EXPECT_TRUE(in_manual.count(message) == 1)
            << "the README's table of messages has \"" << message
            << "\", which the manual page's DIAGNOSTICS does not list as a .B line of its own";
    }
    for (const std::string& message : in_manual) {
        EXPECT_TRUE(in_readme.count(message) == 1)
            << "the manual page's DIAGNOSTICS has \"" << message
            << "\", which is not in the first column of the README's table of messages";
    }
}

TEST(DocMessages, EveryTextTheEndToEndTestsExpectIsInTheDocuments)
{
    const Found<std::string> texts = string_literals(read_whole(E2E_MESSAGES_PATH));
    const Found<Pattern> manual = manual_messages(read_whole(MANUAL_PATH));
    ASSERT_EQ(texts.error, "") << E2E_MESSAGES_PATH;
    ASSERT_EQ(manual.error, "") << MANUAL_PATH;
    ASSERT_FALSE(texts.items.empty()) << E2E_MESSAGES_PATH;
    for (const std::string& text : texts.items) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // A second line's indentation is said in words in the documents.
            line.erase(0, line.find_first_not_of(' '));
            if (line.empty()) {
                continue;
            }
            bool documented = false;
            for (const Pattern& pattern : manual.items) {
                documented = documented || documents(pattern, line);
            }
            EXPECT_TRUE(documented) << "tests/e2e/expected_texts.h expects \"" << line
                                    << "\", which no message of the manual page's DIAGNOSTICS documents: add the "
                                       "message to README.md's table of messages and as a .B line to "
                                       "man/tailpack.1's DIAGNOSTICS, with its placeholders";
        }
    }
}

}  // namespace
}  // namespace docs
