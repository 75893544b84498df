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

// The environment of a run: PATH holds the stand-in's folder, then /usr/bin
// and /bin; TEMP and the stand-in's settings are as given. A value of nullopt
// leaves a variable unset.
struct Environment {
    std::optional<std::string> temp;
    std::string path_prefix;  // folders put before the stand-in's, ":"-ended
    bool standin_on_path = true;
    std::map<std::string, std::string> extra;
    // A limit on the size of any file the run writes (RLIMIT_FSIZE), to
    // make a write fail part way as on a full disk.
    std::optional<std::uint64_t> file_size_limit;
    // Run as this user and group id instead (needs root).
    std::optional<unsigned> user_id;
    // Another tailpack binary to run than the one just built.
    std::optional<std::filesystem::path> program;
    // Called with the process id once the run has started, while it runs.
    std::function<void(long)> on_start;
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

void write_file(const std::filesystem::path& path, const Bytes& bytes);
std::optional<Bytes> read_file(const std::filesystem::path& path);

// The arguments that the stand-in cruncher recorded in its log.
std::vector<std::string> read_standin_log(const std::filesystem::path& log);

}  // namespace e2e

#endif
