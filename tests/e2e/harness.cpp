#include "harness.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "tailpack-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

Scratch::~Scratch()
{
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

namespace {

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Outcome run_tailpack(const std::vector<std::string>& arguments, const Environment& environment,
                     const fs::path& cwd)
{
    // The captured streams live beside cwd's files, under names no test uses.
    const fs::path out_path = cwd / ".captured-stdout";
    const fs::path err_path = cwd / ".captured-stderr";

    std::vector<std::string> words = {TAILPACK_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_words;
    std::string path = environment.path_prefix;
    if (environment.standin_on_path) {
        path += std::string(STANDIN_DIR) + ":";
    }
    env_words.push_back("PATH=" + path + "/usr/bin:/bin");
    if (environment.temp) {
        env_words.push_back("TEMP=" + *environment.temp);
    }
    for (const auto& [name, value] : environment.extra) {
        env_words.push_back(name + "=" + value);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& word : env_words) {
        envp.push_back(word.data());
    }
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Outcome outcome;
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return outcome;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void write_file(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::optional<Bytes> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> read_standin_log(const fs::path& log)
{
    // Each argument ends with a NUL byte, each call with a newline.
    const std::string text = slurp(log);
    std::vector<std::string> arguments;
    std::string word;
    for (char c : text) {
        if (c == '\0') {
            arguments.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return arguments;
}

}  // namespace e2e
