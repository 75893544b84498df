// Quoting a word for the command line of each system. These are pure text
// rules, built on every system so that both are tested everywhere.
//
// A POSIX shell takes everything inside single quotes literally; a single
// quote itself has to leave the quotes ('\'').
//
// Windows passes a program one command line, which the Microsoft C runtime
// splits into words: white space separates words outside double quotes; 2n
// backslashes before a double quote give n backslashes and the quote opens
// or closes a quoted part, 2n+1 give n backslashes and a literal quote; other
// backslashes stay as they are. cmd.exe, when the line is typed into it, also
// acts on ( ) % ! ^ " < > & | before the program sees the line, unless each
// is escaped with ^, which cmd.exe then removes.
#include <string_view>

#include "platform/platform.h"

namespace platform {

namespace {

bool is_plain_shell_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string quote_for_posix_shell(const std::string& word)
{
    bool plain = !word.empty();
    for (char c : word) {
        plain = plain && is_plain_shell_character(c);
    }
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string quote_for_windows_runtime(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, too, backslashes are doubled.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string quote_for_cmd(const std::string& word)
{
    std::string escaped;
    for (char c : quote_for_windows_runtime(word)) {
        if (std::string_view("()%!^\"<>&|").find(c) != std::string_view::npos) {
            escaped += '^';
        }
        escaped += c;
    }
    return escaped;
}

std::string join_quoted(const std::vector<std::string>& words, std::string (*quote)(const std::string&))
{
    std::string line;
    for (const std::string& word : words) {
        line += line.empty() ? "" : " ";
        line += quote(word);
    }
    return line;
}

}  // namespace platform
