// How the documents list tailpack's messages, read back so that a test can
// hold them to each other and to the texts the end-to-end tests expect.
//
// The README lists each message in the first column of a table under its
// "## Messages" heading, as a code span; the manual page lists each on a
// line of its own in bold (".B") in its DIAGNOSTICS section, with the
// placeholders in italics ("\fI...\fB"). Without the markup the two lists
// must be the same texts.
#ifndef TAILPACK_TESTS_DOCS_DOC_MESSAGES_H
#define TAILPACK_TESTS_DOCS_DOC_MESSAGES_H

#include <string>
#include <string_view>
#include <vector>

namespace docs {

// One piece of a documented message: text as printed, or a placeholder
// (NAME, XXXX, N, <system error>) that stands for what the tool fills in.
struct Piece {
    std::string text;
    bool placeholder = false;
};

// A message as the manual page writes it.
struct Pattern {
    std::vector<Piece> pieces;
    std::string plain() const;  // as the README writes it: the pieces run together
};

// What a reader found, or why it could not read the document: a document
// it misreads would let the check pass on a wrong text.
template <typename Item>
struct Found {
    std::vector<Item> items;
    std::string error;  // empty when the document was read
};

// The code spans in the first column of the tables under "## Messages" (up
// to the next "## " heading), a header row and its rule left out.
Found<std::string> readme_messages(const std::string& readme);

// The lines of the DIAGNOSTICS section that begin ".B ", each rendered as
// roff would print it: spaces between words made one, "\ " a space, "\-"
// a hyphen, "\(dq" and "\(aq" quotes, "\e" a backslash, "\&" nothing;
// "\fI" starts a placeholder, "\fB", "\fR" or "\fP" ends it. Any other
// escape is an error.
Found<Pattern> manual_messages(const std::string& manual);

// Every string literal of a C++ source (runs of adjacent literals joined),
// its escapes decoded; comments and #include lines left out. A raw string
// or an escape it does not know is an error.
Found<std::string> string_literals(const std::string& source);

// Whether name is one of the placeholders the documents use.
bool is_placeholder(const std::string& name);

// Whether text is what the tool can put in the placeholder's place: one
// word for NAME, SOURCE and TEMP; a number for N, M, K and C; four
// hexadecimal digits for XXXX, YYYY, ZZZZ, SSSS and AAAA, two for TT;
// seconds such as 0.5 for T; four characters for TAG; any text on one line
// for REASON, RANGES and the system's texts in angle brackets, but never
// across a ":" or a sentence's end.
bool fills_placeholder(const std::string& name, std::string_view text);

// A line of a message as the code writes it, a printf format: its fixed
// text, and each conversion ("%s", "%04X", "%zu") a placeholder piece;
// "%%" is a "%" of the text.
Pattern format_pattern(const std::string& format);

// A message as the README writes it, with its placeholders found: each
// placeholder name of is_placeholder (or "<system error>", "<signal name>")
// that no letter or digit follows and no letter precedes, except the "x" of
// "0x" ("0xSSSS", "#06XXXX", "TEMP/program.out", "NAME#fc0801").
Pattern readme_pattern(const std::string& text);

// Whether a line of the code's message and a message of a document agree on
// their fixed text: the characters outside placeholders are the same, in
// order, where each conversion of the code stands for one or more
// characters or placeholders of the document, and each placeholder of the
// document for one or more conversions of the code or for its own name
// written out. Neither ever stands for a ":", a line break or the end of a
// sentence (".", "!" or "?" before a space or at the end).
bool fixed_text_agrees(const Pattern& code_line, const Pattern& document);

// Whether the message documents text, a line of what the tool prints: text
// is part of the message as the README writes it (a piece of the message
// that a test expects), or the whole message with each placeholder filled
// in as its syntax allows.
bool documents(const Pattern& message, const std::string& text);

}  // namespace docs

#endif
