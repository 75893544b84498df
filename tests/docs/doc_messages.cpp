// The readers of the README's table of messages, the manual page's
// DIAGNOSTICS and a C++ source's string literals, and the match of a text
// against a message with placeholders. Each reader refuses what it does not
// understand rather than guess: a check that misreads a document would vouch
// for a text the document does not hold.
#include "docs/doc_messages.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

namespace docs {

std::string Pattern::plain() const
{
    std::string text;
    for (const Piece& piece : pieces) {
        text += piece.text;
    }
    return text;
}

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A table's rule row: "|---|---|", with colons for alignment.
bool is_rule_row(const std::string& line)
{
    return line.find_first_not_of("|-: ") == std::string::npos;
}

// The text of a table row's first cell: up to the first "|" outside a code
// span, the leading "|" left out.
std::string first_cell(const std::string& row)
{
    bool in_code = false;
    for (std::size_t index = 1; index < row.size(); ++index) {
        if (row[index] == '`') {
            in_code = !in_code;
        } else if (row[index] == '|' && !in_code) {
            return row.substr(1, index - 1);
        }
    }
    return row.substr(1);
}

// Appends c to the last piece when it is of the same kind and no new piece
// was asked for, else to a new one.
void append(std::vector<Piece>& pieces, char c, bool placeholder, bool& new_piece)
{
    if (pieces.empty() || pieces.back().placeholder != placeholder || new_piece) {
        new_piece = false;
        pieces.push_back(Piece{std::string(), placeholder});
    }
    pieces.back().text += c;
}

// One ".B" line as roff prints it, or an error naming what it cannot read.
std::string render_bold_line(const std::string& argument, Pattern& pattern)
{
    bool placeholder = false;
    bool space_pending = false;  // unescaped spaces seen since the last character
    bool space_placeholder = false;
    bool new_piece = false;  // each "\fI" begins a placeholder, even right after another
    auto put = [&](char c) {
        if (space_pending && !pattern.pieces.empty()) {
            bool same_piece = false;
            append(pattern.pieces, ' ', space_placeholder, same_piece);
        }
        space_pending = false;
        append(pattern.pieces, c, placeholder, new_piece);
    };
    for (std::size_t index = 0; index < argument.size(); ++index) {
        const char c = argument[index];
        if (c == '"') {
            return "a quote mark, which roff reads as quoting: write \\(dq";
        }
        if (c == ' ' || c == '\t') {
            if (!space_pending) {
                space_placeholder = placeholder;
            }
            space_pending = true;
            continue;
        }
        if (c != '\\') {
            put(c);
            continue;
        }
        if (index + 1 >= argument.size()) {
            return "a backslash at the end of the line";
        }
        const char escape = argument[++index];
        switch (escape) {
        case '-': put('-'); break;
        case 'e': put('\\'); break;
        case ' ': put(' '); break;
        case '&': break;
        case 'f': {
            const char font = index + 1 < argument.size() ? argument[++index] : '\0';
            if (font == 'I') {
                placeholder = true;
                new_piece = true;
            } else if (font == 'B' || font == 'R' || font == 'P') {
                placeholder = false;
            } else {
                return std::string("the font escape \\f") + font;
            }
            break;
        }
        case '(': {
            const std::string name = argument.substr(index + 1, 2);
            index += 2;
            if (name == "dq") {
                put('"');
            } else if (name == "aq") {
                put('\'');
            } else {
                return "the escape \\(" + name;
            }
            break;
        }
        default: return std::string("the escape \\") + escape;
        }
    }
    return std::string();
}

}  // namespace

Found<std::string> readme_messages(const std::string& readme)
{
    Found<std::string> found;
    const std::vector<std::string> lines = lines_of(readme);
    std::size_t index = 0;
    while (index < lines.size() && lines[index] != "## Messages") {
        ++index;
    }
    if (index == lines.size()) {
        found.error = "the README has no \"## Messages\" heading";
        return found;
    }
    for (++index; index < lines.size() && !starts_with(lines[index], "## "); ++index) {
        const std::string& line = lines[index];
        if (!starts_with(line, "|") || is_rule_row(line)) {
            continue;
        }
        const std::string cell = first_cell(line);
        std::size_t open = cell.find('`');
        while (open != std::string::npos) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) {
                found.error = "an unclosed code span in the README's row: " + line;
                return found;
            }
            found.items.push_back(cell.substr(open + 1, close - open - 1));
            open = cell.find('`', close + 1);
        }
    }
    if (found.items.empty()) {
        found.error = "no messages in the README's tables under \"## Messages\"";
    }
    return found;
}

Found<Pattern> manual_messages(const std::string& manual)
{
    Found<Pattern> found;
    const std::vector<std::string> lines = lines_of(manual);
    std::size_t index = 0;
    while (index < lines.size() && lines[index] != ".SH DIAGNOSTICS") {
        ++index;
    }
    if (index == lines.size()) {
        found.error = "the manual page has no DIAGNOSTICS section";
        return found;
    }
    for (++index; index < lines.size() && !starts_with(lines[index], ".SH"); ++index) {
        const std::string& line = lines[index];
        if (line == ".B") {
            found.error = "a .B line without its text, which the check cannot read";
            return found;
        }
        if (!starts_with(line, ".B ")) {
            continue;
        }
        Pattern pattern;
        const std::string error = render_bold_line(line.substr(3), pattern);
        if (!error.empty()) {
            found.error = "the manual page's line \"" + line + "\" holds " + error;
            return found;
        }
        found.items.push_back(pattern);
    }
    if (found.items.empty()) {
        found.error = "no .B lines in the manual page's DIAGNOSTICS";
    }
    return found;
}

Found<std::string> string_literals(const std::string& source)
{
    Found<std::string> found;
    std::string run;
    bool in_run = false;     // the last token was a string literal
    bool line_start = true;  // only blanks since the last newline
    auto end_run = [&]() {
        if (in_run) {
            found.items.push_back(run);
        }
        run.clear();
        in_run = false;
    };
    std::size_t index = 0;
    while (index < source.size()) {
        const char c = source[index];
        const char next = index + 1 < source.size() ? source[index + 1] : '\0';
        if (c == '\n') {
            line_start = true;
            ++index;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++index;
        } else if (c == '#' && line_start) {
            end_run();
            index = source.find('\n', index);
        } else if (c == '/' && next == '/') {
            index = source.find('\n', index);
        } else if (c == '/' && next == '*') {
            const std::size_t close = source.find("*/", index + 2);
            index = close == std::string::npos ? std::string::npos : close + 2;
        } else if (c == '"') {
            if (index > 0 && source[index - 1] == 'R') {
                found.error = "a raw string literal, which the check does not read";
                return found;
            }
            line_start = false;
            in_run = true;
            for (++index; index < source.size() && source[index] != '"'; ++index) {
                if (source[index] == '\n') {
                    found.error = "a string literal that runs past its line";
                    return found;
                }
                if (source[index] != '\\') {
                    run += source[index];
                    continue;
                }
                const char escape = ++index < source.size() ? source[index] : '\0';
                switch (escape) {
                case 'n': run += '\n'; break;
                case 't': run += '\t'; break;
                case '\\': run += '\\'; break;
                case '"': run += '"'; break;
                case '\'': run += '\''; break;
                case '?': run += '?'; break;
                default:
                    found.error = std::string("the escape \\") + escape + ", which the check does not read";
                    return found;
                }
            }
            ++index;  // past the closing quote
        } else if (c == '\'') {
            end_run();
            line_start = false;
            index += next == '\\' ? 4 : 3;  // 'x' or '\x'
        } else {
            end_run();
            line_start = false;
            ++index;
        }
        if (index == std::string::npos) {
            break;
        }
    }
    end_run();
    return found;
}

namespace {

bool all_of(std::string_view text, bool (*allowed)(char))
{
    for (const char c : text) {
        if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F');  // as tailpack writes them
}

bool on_one_line(char c)
{
    return c != '\n';
}

bool in_a_word(char c)
{
    return c != '\n' && c != ' ';
}

// Seconds as "0.5" or "0.041".
bool is_seconds(std::string_view text)
{
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && point > 0 && point + 1 < text.size() &&
           all_of(text.substr(0, point), is_digit) && all_of(text.substr(point + 1), is_digit);
}

// A number, with a minus sign where one was written (a CALL address).
bool is_number(std::string_view text)
{
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() && all_of(text, is_digit);
}

// Whether text matches the pieces from index on, each placeholder taking at
// least one character.
bool matches(const std::vector<Piece>& pieces, std::size_t index, std::string_view text)
{
    if (index == pieces.size()) {
        return text.empty();
    }
    const Piece& piece = pieces[index];
    if (!piece.placeholder) {
        return text.compare(0, piece.text.size(), piece.text) == 0 &&
               matches(pieces, index + 1, text.substr(std::min(piece.text.size(), text.size())));
    }
    for (std::size_t length = 1; length <= text.size(); ++length) {
        if (fills_placeholder(piece.text, text.substr(0, length)) && matches(pieces, index + 1, text.substr(length))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_placeholder(const std::string& name)
{
    static const char* const names[] = {
        "NAME",   "SOURCE", "TEMP",           "PATH",          "N",     "M",  "K",   "C",    "T",
        "XXXX",   "YYYY",   "ZZZZ",           "SSSS",          "AAAA",  "TT", "TAG", "TTTT", "AAAAAAAA",
        "REASON", "RANGES", "<system error>", "<signal name>", "FOLDER"};
    for (const char* known : names) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool fills_placeholder(const std::string& name, std::string_view text)
{
    if (name == "NAME" || name == "SOURCE" || name == "TEMP" || name == "PATH" || name == "FOLDER") {
        return !text.empty() && all_of(text, in_a_word);
    }
    if (name == "N" || name == "M" || name == "K" || name == "C") {
        return is_number(text);
    }
    if (name == "T") {
        return is_seconds(text);
    }
    if (name == "XXXX" || name == "YYYY" || name == "ZZZZ" || name == "SSSS" || name == "AAAA") {
        return text.size() == 4 && all_of(text, is_hex_digit);
    }
    if (name == "TT") {
        return text.size() == 2 && all_of(text, is_hex_digit);
    }
    if (name == "TTTT") {
        return text.size() == 4 && all_of(text, is_hex_digit);
    }
    if (name == "AAAAAAAA") {
        return text.size() == 8 && all_of(text, is_hex_digit);
    }
    if (name == "TAG") {
        return text.size() == 4 && all_of(text, on_one_line);
    }
    // Any text, but never across a ":" or a sentence's end.
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == ':' || ((c == '.' || c == '!' || c == '?') && (index + 1 == text.size() || text[index + 1] == ' '))) {
            return false;
        }
    }
    return is_placeholder(name) && !text.empty() && all_of(text, on_one_line);
}

Pattern format_pattern(const std::string& format)
{
    Pattern pattern;
    bool new_piece = false;
    for (std::size_t index = 0; index < format.size(); ++index) {
        if (format[index] != '%') {
            append(pattern.pieces, format[index], false, new_piece);
            continue;
        }
        if (index + 1 < format.size() && format[index + 1] == '%') {
            append(pattern.pieces, '%', false, new_piece);
            ++index;
            continue;
        }
        // Flags, width, precision and length, then the conversion's letter.
        const std::size_t end = format.find_first_not_of("-+ #0123456789.hljztL", index + 1);
        const std::size_t last = end == std::string::npos ? format.size() - 1 : end;
        pattern.pieces.push_back(Piece{format.substr(index, last - index + 1), true});
        new_piece = true;
        index = last;
    }
    return pattern;
}

namespace {

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Pattern readme_pattern(const std::string& text)
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"<system error>", "<signal name>"};
        for (const char* name : {"AAAAAAAA", "REASON", "RANGES", "SOURCE", "NAME", "TEMP", "XXXX", "YYYY", "ZZZZ",
                                 "SSSS", "AAAA", "TTTT", "TAG", "TT", "N", "M", "K", "C", "T"}) {
            all.push_back(name);
        }
        return all;
    }();
    Pattern pattern;
    bool new_piece = false;
    std::size_t index = 0;
    while (index < text.size()) {
        const bool after_letter =
            index > 0 && is_letter(text[index - 1]) && !(text[index - 1] == 'x' && index > 1 && text[index - 2] == '0');
        bool found = false;
        for (const std::string& name : names) {
            const std::size_t end = index + name.size();
            if (after_letter || text.compare(index, name.size(), name) != 0 ||
                (end < text.size() && (is_letter(text[end]) || (text[end] >= '0' && text[end] <= '9')))) {
                continue;
            }
            pattern.pieces.push_back(Piece{name, true});
            new_piece = true;
            index = end;
            found = true;
            break;
        }
        if (!found) {
            append(pattern.pieces, text[index], false, new_piece);
            ++index;
        }
    }
    return pattern;
}

namespace {

// A pattern as a row of characters and holes, one hole for each
// placeholder or conversion.
struct Token {
    bool hole = false;
    char c = '\0';
    const std::string* name = nullptr;  // of a hole
};

std::vector<Token> tokens_of(const Pattern& pattern)
{
    std::vector<Token> tokens;
    for (const Piece& piece : pattern.pieces) {
        if (piece.placeholder) {
            tokens.push_back(Token{true, '\0', &piece.text});
            continue;
        }
        for (const char c : piece.text) {
            tokens.push_back(Token{false, c, nullptr});
        }
    }
    return tokens;
}

// Whether the document's character at `index` is one that no hole may stand
// for: a ":", a line break, or a sentence's end.
bool ends_a_part(const std::vector<Token>& document, std::size_t index)
{
    const Token& token = document[index];
    if (token.hole) {
        return false;
    }
    if (token.c == ':' || token.c == '\n') {
        return true;
    }
    const bool last = index + 1 == document.size();
    return (token.c == '.' || token.c == '!' || token.c == '?') &&
           (last || (!document[index + 1].hole && document[index + 1].c == ' '));
}

class Agreement {
public:
    Agreement(const Pattern& code, const Pattern& document) : code_(tokens_of(code)), document_(tokens_of(document)) {}
    bool from(std::size_t i, std::size_t j)
    {
        const auto key = std::make_pair(i, j);
        const auto known = seen_.find(key);
        if (known != seen_.end()) {
            return known->second;
        }
        const bool result = decide(i, j);
        seen_[key] = result;
        return result;
    }

private:
    bool decide(std::size_t i, std::size_t j)
    {
        if (i == code_.size() || j == document_.size()) {
            return i == code_.size() && j == document_.size();
        }
        const Token& code = code_[i];
        const Token& document = document_[j];
        if (!code.hole && !document.hole && code.c == document.c && from(i + 1, j + 1)) {
            return true;
        }
        if (code.hole) {
            // The conversion stands for the document's text up to a ":" or a
            // sentence's end.
            for (std::size_t end = j; end < document_.size() && !ends_a_part(document_, end); ++end) {
                if (from(i + 1, end + 1)) {
                    return true;
                }
            }
        }
        if (document.hole) {
            // The placeholder stands for conversions of the code, or for its
            // own name written out.
            for (std::size_t end = i; end < code_.size() && code_[end].hole; ++end) {
                if (from(end + 1, j + 1)) {
                    return true;
                }
            }
            const std::string& name = *document.name;
            std::size_t end = i;
            while (end < code_.size() && end - i < name.size() && !code_[end].hole && code_[end].c == name[end - i]) {
                ++end;
            }
            if (end - i == name.size() && from(end, j + 1)) {
                return true;
            }
        }
        return false;
    }

    std::vector<Token> code_;
    std::vector<Token> document_;
    std::map<std::pair<std::size_t, std::size_t>, bool> seen_;
};

}  // namespace

bool fixed_text_agrees(const Pattern& code_line, const Pattern& document)
{
    return Agreement(code_line, document).from(0, 0);
}

bool documents(const Pattern& message, const std::string& text)
{
    return message.plain().find(text) != std::string::npos || matches(message.pieces, 0, text);
}

}  // namespace docs
