// The README's table of messages and the manual page's DIAGNOSTICS list the
// same messages, and every text that the end-to-end tests expect of the tool
// (the string literals of tests/e2e/expected_texts.h) is one of them. A
// message added to the tests fails here until both documents say it. The
// readers are tested first, on small documents of their own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs/doc_messages.h"
#include "texts/message_catalogue.h"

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
        {system_error, "a: b: c", false},      // never across a ":"
        {system_error, "a: One. Two", false},  // or a sentence's end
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

TEST(DocMessages, ReadsTheCodesFormatsAndTheReadmesPlaceholders)
{
    const Pattern format = format_pattern("Got %s, %04X and %zu%% of %llu.");
    ASSERT_EQ(format.pieces.size(), 9u);
    EXPECT_EQ(format.pieces[1].text, "%s");
    EXPECT_TRUE(format.pieces[3].placeholder);
    EXPECT_EQ(format.pieces[3].text, "%04X");
    EXPECT_EQ(format.pieces[6].text, "% of ");
    EXPECT_EQ(format.pieces[7].text, "%llu");
    EXPECT_EQ(format_pattern("%s%s").pieces.size(), 2u);

    struct Case {
        const char* text;
        std::vector<std::string> placeholders;
    };
    const Case cases[] = {
        {"Executing: exomizer sfx 0xSSSS -n -o TEMP/program.out", {"SSSS", "TEMP"}},
        {"name it SOURCE#06XXXX.", {"SOURCE", "XXXX"}},
        {"Wrote 'NAME#fc0801' (N bytes, T s).", {"NAME", "N", "T"}},
        {"SOURCE: <system error>", {"SOURCE", "<system error>"}},
        {"The C64 at C000, Then NAMES and TEMPO, BFFF", {}},
        {"TTTT and AAAAAAAA, TT", {"TTTT", "AAAAAAAA", "TT"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const Piece& piece : readme_pattern(c.text).pieces) {
            if (piece.placeholder) {
                found.push_back(piece.text);
            }
        }
        EXPECT_EQ(found, c.placeholders) << c.text;
        EXPECT_EQ(readme_pattern(c.text).plain(), c.text);
    }
}

TEST(DocMessages, TheCodesFixedTextAgreesWithADocumentsOnlyWhereNoHoleCrossesAColonOrASentence)
{
    struct Case {
        const char* code;
        const char* document;
        bool agree;
    };
    const Case cases[] = {
        {"Wrote '%s' (%zu bytes).", "Wrote 'NAME#fc0801' (N bytes).", true},
        {"Got %s from the output file.", "Got N bytes from the output file.", true},
        {"Executing: %s", "Executing: exomizer sfx 0xSSSS -n -o TEMP/program.out TEMP/program.inp", true},
        {"%s: %s", "SOURCE: <system error>", true},
        {"Set TEMP to a folder of your own.", "Set TEMP to a folder of your own.", true},
        {"Verification failed: %s.", "Verification failed: REASON.", true},
        {"at %04X (%llu cycles, %s s on a 1.023 MHz Apple II).", "at SSSS (C cycles, T s on a 1.023 MHz Apple II).",
         true},
        // A changed word, whichever side.
        {"Wrote '%s' (%zu byte).", "Wrote 'NAME#fc0801' (N bytes).", false},
        {"Got %s from the output file.", "Got N bytes from the input file.", false},
        // A placeholder stands for conversions or its own name, no other text.
        {"usage: tailpack [-s] FILENAME#06addr BASENAME", "SOURCE: <system error>", false},
        {"Is 'TEMP' writable?", "Is 'TEMP' writable?", true},
        {"Is 'tmp' writable?", "Is 'TEMP' writable?", false},
        // A conversion never stands for a ":" or the end of a sentence.
        {"Executing: %s", "Executing: exomizer: sfx", false},
        {"%s", "First sentence. Second one.", false},
        {"%s", "Not there!", false},
        {"%s.", "Loads at 0C00.", true},
        {"Wrote %s", "Wrote ", false},  // a conversion stands for something
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed_text_agrees(format_pattern(c.code), readme_pattern(c.document)), c.agree)
            << c.code << " / " << c.document;
    }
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

// The lines of a message of the catalogue as the documents write them:
// "WARNING: " before a warning, and without the indentation of a second
// line, which the documents say in words.
std::vector<std::string> documented_lines(const texts::Message& message)
{
    std::vector<std::string> lines;
    std::istringstream stream(std::string(message.stream == texts::Stream::Warning ? "WARNING: " : "") +
                              message.format);
    std::string line;
    while (std::getline(stream, line)) {
        line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    return lines;
}

TEST(DocMessages, EveryMessageOfTheCatalogueIsInTheReadmeAndTheManualPageWithTheSameFixedText)
{
    const Found<std::string> readme = readme_messages(read_whole(README_PATH));
    const Found<Pattern> manual = manual_messages(read_whole(MANUAL_PATH));
    ASSERT_EQ(readme.error, "") << README_PATH;
    ASSERT_EQ(manual.error, "") << MANUAL_PATH;
    for (const texts::Message& message : texts::kCatalogue) {
        if (message.stream == texts::Stream::Part) {
            continue;  // held to the documents' words below
        }
        for (const std::string& line : documented_lines(message)) {
            const Pattern code = format_pattern(line);
            bool in_readme = false;
            for (const std::string& text : readme.items) {
                in_readme = in_readme || fixed_text_agrees(code, readme_pattern(text));
            }
            bool in_manual = false;
            for (const Pattern& pattern : manual.items) {
                in_manual = in_manual || fixed_text_agrees(code, pattern);
            }
            EXPECT_TRUE(in_readme) << "the message " << message.name << " (src/texts/message_catalogue.h), \"" << line
                                   << "\", is not in README.md's table of messages: write it there, in the first "
                                      "column, with a placeholder for each conversion";
            EXPECT_TRUE(in_manual) << "the message " << message.name << " (src/texts/message_catalogue.h), \"" << line
                                   << "\", is not in man/tailpack.1's DIAGNOSTICS: write it there as a .B line, "
                                      "with a placeholder in \\fI...\\fB for each conversion";
        }
    }
}

// A document's words as a reader sees them, for the parts of messages that
// it gives in words: the README with its code spans' backquotes left out,
// the manual page with its requests, font changes, quotes and escapes
// left out; in both, the lines joined and each run of spaces made one.
std::string words_of(const std::string& document, bool roff)
{
    std::string words;
    const auto put = [&words](const std::string& text) {
        for (const char c : text) {
            if (c != ' ' || (!words.empty() && words.back() != ' ')) {
                words += c;
            }
        }
    };
    std::istringstream lines(document);
    std::string line;
    while (std::getline(lines, line)) {
        if (roff && !line.empty() && line[0] == '.') {
            const std::size_t space = line.find(' ');
            line = space == std::string::npos ? std::string() : line.substr(space + 1);
        }
        for (std::size_t at = 0; at < line.size(); ++at) {
            const char c = line[at];
            if (roff && c == '\\' && at + 1 < line.size()) {
                const char next = line[at + 1];
                if (next == 'f' && at + 2 < line.size()) {
                    at += 2;  // a font change
                } else if (next == '(' && at + 3 < line.size()) {
                    const std::string name = line.substr(at + 2, 2);
                    put(name == "aq" ? "'" : name == "dq" ? "\"" : " ");
                    at += 3;
                } else {
                    put(next == '-' ? "-" : next == 'e' ? "\\" : next == '&' ? "" : " ");
                    ++at;
                }
                continue;
            }
            if ((roff && c == '"') || (!roff && c == '`')) {
                continue;
            }
            put(std::string(1, c));
        }
        put(" ");
    }
    return words;
}

TEST(DocMessages, ReadsADocumentsWordsWithoutItsMarkup)
{
    EXPECT_EQ(words_of("the list, then `  and K more ranges`\nand   on.\n", false),
              "the list, then and K more ranges and on. ");
    EXPECT_EQ(words_of(".BI \"and \" K \" more ranges\" ),\n.RB \\(lq \"It has\\ no \\fIdata\\fR fork.\" \\(rq\n"
                       "\\(aqx\\(aq \\-s\\& \\e\n.PP\n",
                       true),
              "and K more ranges ), It has no data fork. 'x' -s \\ ");
}

TEST(DocMessages, ThePartsOfMessagesInTheCatalogueAreInTheDocumentsWords)
{
    const std::string readme = words_of(read_whole(README_PATH), false);
    const std::string manual = words_of(read_whole(MANUAL_PATH), true);
    ASSERT_FALSE(readme.empty()) << README_PATH;
    ASSERT_FALSE(manual.empty()) << MANUAL_PATH;
    for (const texts::Message& message : texts::kCatalogue) {
        if (message.stream != texts::Stream::Part) {
            continue;
        }
        for (const std::string& line : documented_lines(message)) {
            for (const Piece& piece : format_pattern(line).pieces) {
                const std::size_t first = piece.text.find_first_not_of(' ');
                if (piece.placeholder || first == std::string::npos) {
                    continue;
                }
                const std::string text = piece.text.substr(first, piece.text.find_last_not_of(' ') - first + 1);
                EXPECT_NE(readme.find(text), std::string::npos)
                    << "the message " << message.name << " (src/texts/message_catalogue.h) has \"" << text
                    << "\", which README.md does not say: write it in the words on its message";
                EXPECT_NE(manual.find(text), std::string::npos)
                    << "the message " << message.name << " (src/texts/message_catalogue.h) has \"" << text
                    << "\", which man/tailpack.1 does not say: write it in the words on its message";
            }
        }
    }
}

TEST(DocMessages, EveryMessageDefinedInTheCatalogueIsInItsList)
{
    // A message left out of kCatalogue would go unchecked.
    const std::string source = read_whole(CATALOGUE_PATH);
    ASSERT_FALSE(source.empty()) << CATALOGUE_PATH;
    std::set<std::string> listed;
    for (const texts::Message& message : texts::kCatalogue) {
        EXPECT_TRUE(listed.insert(message.name).second) << message.name << " is listed twice";
    }
    const std::string definition = "inline constexpr char ";
    std::size_t defined = 0;
    for (std::size_t at = source.find(definition); at != std::string::npos; at = source.find(definition, at + 1)) {
        const std::size_t start = at + definition.size();
        const std::string name = source.substr(start, source.find('[', start) - start);
        ++defined;
        EXPECT_EQ(listed.count(name), 1u) << name << " is defined in " << CATALOGUE_PATH
                                          << " but not listed in its kCatalogue, so the documents' check misses it";
    }
    EXPECT_EQ(defined, listed.size());
}

TEST(DocMessages, TheBuiltToolPrintsTheCataloguesUsage)
{
    // The tool under test: the one this build made, or the one that
    // TAILPACK_PROGRAM names (tests/run_all.sh's build without GoogleTest).
    const char* named = std::getenv("TAILPACK_PROGRAM");
    const std::string program = named != nullptr ? named : TAILPACK_PROGRAM;
    const std::string command = "'" + program + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string printed;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        printed.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << program << " without arguments: status " << status;
    EXPECT_EQ(printed, std::string(texts::kUsage) + "\n")
        << program << " without arguments does not print the usage of src/texts/message_catalogue.h";
}

}  // namespace
}  // namespace docs
