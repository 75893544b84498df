// Runs the built tailpack as a user would: real arguments, a real scratch
// directory, and the stand-in exomizer first on PATH.
#ifndef TAILPACK_TESTS_E2E_HARNESS_H
#define TAILPACK_TESTS_E2E_HARNESS_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "all_tests_required.h"
#include "standin/standin.h"

namespace e2e {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// A fresh directory for one test, removed with everything in it afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
};

// What separates the folders of PATH: ":", or ";" on Windows.
extern const char* const kPathListSeparator;

// How a program that writes standard output as text, as the cruncher does,
// ends its lines: "\n", or "\r\n" on Windows. tailpack's own output is
// binary, "\n" everywhere.
extern const char* const kTextLineEnd;

// The environment of a run: PATH holds the stand-in's folder, then the
// system's own (/usr/bin and /bin; on Windows its system folders); TEMP and
// the stand-in's settings are as given. A value of nullopt leaves a variable
// unset.
struct Environment {
    std::optional<std::string> temp;
    std::string path_prefix;  // folders put before the stand-in's, each ended by kPathListSeparator
    bool standin_on_path = true;
    std::map<std::string, std::string> extra;
    // A limit on the size of any file the run writes (RLIMIT_FSIZE), to
    // make a write fail part way as on a full disk. POSIX systems only.
    std::optional<std::uint64_t> file_size_limit;
    // Run as this user and group id instead (needs root).
    std::optional<unsigned> user_id;
    // Run with this umask (077: new files the user's alone). POSIX systems
    // only.
    std::optional<unsigned> umask;
    // Another tailpack binary to run than the one just built.
    std::optional<std::filesystem::path> program;
    // Called with the process id once the run has started, while it runs.
    std::function<void(long)> on_start;
    // Standard output and standard error into one pipe, as a log file or a
    // console gets them: Outcome::out holds both in the order written.
    bool one_stream = false;
    // What standard output is, POSIX systems only: the harness's pipe, a
    // closed descriptor, or a pipe whose reader is gone (tailpack | head -1
    // once head has ended). Outcome::out stays empty for the last two.
    enum class Stdout { Pipe, Closed, ReaderGone };
    Stdout stdout_kind = Stdout::Pipe;
    // Run in a session of its own, without a controlling terminal, as under
    // a build server or cron. POSIX systems only.
    bool own_session = false;
};

// The usual environment, with TEMP at `dir`.
inline Environment temp_at(const std::filesystem::path& dir)
{
    Environment environment;
    environment.temp = dir.string();
    return environment;
}

// Runs the built tailpack in `cwd` with `arguments`.
Outcome run_tailpack(const std::vector<std::string>& arguments, const Environment& environment,
                     const std::filesystem::path& cwd);

// a followed by b.
Bytes concat(Bytes a, const Bytes& b);
// Makes an image of a program for 0800 that returns to BASIC at once with
// RTS (60): its bytes 10-12 stand at 080A-080C, where Applesoft reads on
// after the CALL, and must hold 00 there (the end of the CALL's line and of
// the program).
Bytes returning_at_0800(Bytes image);
// Such an image of `size` bytes of 60.
Bytes returning_image(std::size_t size);

void write_file(const std::filesystem::path& path, const Bytes& bytes);
std::optional<Bytes> read_file(const std::filesystem::path& path);

// The names of the files in `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

// Waits up to 10 s for `path` to appear; whether it did.
bool wait_for_file(const std::filesystem::path& path);

// A file in TEMP as tailpack names it: TEMP, "/" and the name, whatever
// separator the system itself uses.
inline std::string in_temp(const std::filesystem::path& temp, const std::string& name)
{
    return temp.string() + "/" + name;
}

// One run's world: a scratch directory as the current folder, TEMP at
// scratch/tmp, the usual environment, and the source A#060800 (64 bytes of
// RTS), which the run converts into OUT#fc0801 unless told otherwise. Tests
// change the environment, and write other sources, before they run.
struct ScratchRun {
    Scratch scratch;
    std::filesystem::path temp = scratch / "tmp";
    // Where the stand-in logs its arguments, once log_standin() is called.
    std::filesystem::path log = scratch / "standin.log";
    Environment environment;

    ScratchRun();
    Outcome run(const std::vector<std::string>& arguments = {"A#060800", "out"}) const;
    // A file in TEMP as tailpack names it.
    std::string temp_file(const std::string& name) const { return in_temp(temp, name); }
    // The line tailpack prints before it starts the cruncher for `start`
    // ("0x0800").
    std::string executing(const std::string& start) const;
    // Has the stand-in log its arguments to `log`.
    void log_standin() { environment.extra["STANDIN_LOG"] = log.string(); }
    bool cruncher_ran() const { return std::filesystem::exists(log); }
};

// A cruncher of the test's own in place of the stand-in: a shell script,
// scratch/bin/exomizer, first on PATH, in which "$standin" names the
// stand-in. POSIX systems only.
void use_script_cruncher(const Scratch& scratch, Environment& environment, const std::string& body);

// Has `environment` run tailpack as the user `user_id`, from copies of
// the binaries in scratch/bin that the user can run, the stand-in's first
// on PATH. POSIX systems only.
void run_own_copies_as(const Scratch& scratch, Environment& environment, unsigned user_id);

// Errors whose text the system gives; each system has its own words.
enum class ErrorKind {
    NoSuchFile,    // ENOENT; ERROR_FILE_NOT_FOUND: the folder is there, the file is not
    NoSuchFolder,  // ENOENT; ERROR_PATH_NOT_FOUND: a folder on the way is missing
    IsAFolder,     // EISDIR; ERROR_ACCESS_DENIED, Windows' answer to a file operation on a folder
};

// The system's text for the error, as tailpack reports it.
std::string expected_error(ErrorKind kind);

// Makes a FIFO at `path`. POSIX systems only: false on Windows.
bool make_fifo(const std::filesystem::path& path);

// Whether the tests run on Windows. What only POSIX systems have (FIFOs,
// symbolic links made by any user, RLIMIT_FSIZE, shell scripts, permission
// bits) is tested there alone; Windows has tests of its own forms.
bool on_windows();

// How tailpack names the end of a cruncher that crashed (STANDIN_CRASH=segv):
// "signal 11 (Segmentation fault)", or "exception 0xC0000005" on Windows.
std::string expected_crash();

// The permissions that a plain new file gets: 0666 less the umask. Nothing
// on Windows, which has no such bits.
std::optional<unsigned> plain_file_permissions();

// Whether the tests run as root, who can make files as any user.
bool running_as_root();

// Whether `path` is there and belongs to another user than the one the
// tests run as (a link is judged itself, not what it points to). Never on
// Windows, which has no user ids to compare.
bool owned_by_another_user(const std::filesystem::path& path);

// Sends a POSIX signal to a process; false on Windows, which has none.
bool send_signal(long pid, int signal_number);

// Skips the test with `reason`, which names what it needs (a second user, a
// namespace, a terminal), or fails it where every test is required to run
// (TAILPACK_REQUIRE_ALL_TESTS=1, as the gate sets it).
#define E2E_SKIP_OR_FAIL(reason)                                                                                       \
    do {                                                                                                               \
        if (all_tests_required()) {                                                                                    \
            FAIL() << "TAILPACK_REQUIRE_ALL_TESTS=1: " << reason;                                                      \
        }                                                                                                              \
        GTEST_SKIP() << reason;                                                                                        \
    } while (false)

}  // namespace e2e

#endif
