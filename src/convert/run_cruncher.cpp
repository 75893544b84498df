// The cruncher run. exomizer's sfx mode turns a program file into a
// self-extracting Commodore 64 program; "-n" leaves out its decrunch effect,
// which flashes C64 colour RAM and border registers (on an Apple II those
// addresses are ROM and the text screen).
//
// The cruncher is started directly, with an argument vector, never through a
// shell: no character of $TEMP can change what runs. The command line that
// is printed is quoted as a POSIX shell needs it, so it can be pasted.
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

#include "convert/convert.h"

extern char** environ;

namespace tailpack {

namespace {

bool is_plain_shell_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string quote_for_shell(const std::string& word)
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

std::vector<std::string> cruncher_arguments(const RunSettings& settings,
                                            const StagedImage& staged)
{
    char start[8];
    std::snprintf(start, sizeof start, "0x%04X", staged.start_address);
    return {"exomizer", "sfx", start, "-n", "-o", settings.temp_output_path,
            settings.temp_input_path};
}

void run_cruncher(const RunSettings& settings, const StagedImage& staged)
{
    std::vector<std::string> arguments = cruncher_arguments(settings, staged);
    std::string command_line;
    for (const std::string& word : arguments) {
        command_line += command_line.empty() ? "" : " ";
        command_line += quote_for_shell(word);
    }
    std::printf("Executing: %s\n", command_line.c_str());
    // The cruncher writes to the same streams: what came before goes first.
    std::fflush(stdout);
    std::fflush(stderr);

    std::vector<char*> argv;
    for (std::string& word : arguments) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawn_error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawn_error != 0) {
        // Not on PATH, or not executable. No output file will be there, and
        // reading it ends the run.
        errno = spawn_error;
        report_system_error(arguments[0]);
        return;
    }
    // The cruncher's exit status says little: a full disk gives status 0 and
    // a truncated file. What it wrote is judged when it is read back.
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace tailpack
