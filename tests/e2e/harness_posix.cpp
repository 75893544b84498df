// The harness on POSIX systems: fork and exec with pipes, and the texts
// of strerror.
#include "harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

const char* const kTextLineEnd = "\n";
const char* const kPathListSeparator = ":";

bool on_windows()
{
    return false;
}

std::string expected_error(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NoSuchFile:
    case ErrorKind::NoSuchFolder: return std::strerror(ENOENT);
    case ErrorKind::IsAFolder: return std::strerror(EISDIR);
    }
    return "";
}

std::string expected_crash()
{
    return "signal " + std::to_string(SIGSEGV) + " (" + strsignal(SIGSEGV) + ")";
}

std::optional<unsigned> plain_file_permissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<unsigned>(mask);
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

bool owned_by_another_user(const fs::path& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid();
}

bool send_signal(long pid, int signal_number)
{
    return ::kill(static_cast<pid_t>(pid), signal_number) == 0;
}

bool make_fifo(const fs::path& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "tailpack-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

namespace {

std::mutex g_starting;

// pipe2 with O_CLOEXEC is not everywhere (macOS).
bool make_pipe(int ends[2])
{
    return ::pipe(ends) == 0 && ::fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
           ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

// Reads both pipes to their end, whichever the child writes first.
void drain(int out_fd, int err_fd, Outcome& outcome)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open_count = 2;
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

Outcome run_tailpack(const std::vector<std::string>& arguments, const Environment& environment, const fs::path& cwd)
{
    std::vector<std::string> words = {environment.program ? environment.program->string() : TAILPACK_BINARY};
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

    // Pipes rather than files catch the streams: a file size limit on the
    // run must not cut them short. Runs started at once from several
    // threads must not inherit each other's pipes, which would hold them
    // open: one at a time until the pipes are close-on-exec and forked.
    std::unique_lock<std::mutex> starting(g_starting);
    int out_pipe[2];
    int err_pipe[2];
    if (!make_pipe(out_pipe) || !make_pipe(err_pipe)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = environment.one_stream ? out_pipe[1] : err_pipe[1];
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out_pipe[1], 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0) {
            ::_exit(126);
        }
        if (environment.stdout_kind == Environment::Stdout::Closed) {
            ::close(1);
        } else if (environment.stdout_kind == Environment::Stdout::ReaderGone) {
            int gone[2];
            if (::pipe(gone) != 0 || ::close(gone[0]) != 0 || ::dup2(gone[1], 1) < 0) {
                ::_exit(126);
            }
            ::close(gone[1]);
        }
        if (environment.own_session && ::setsid() < 0) {
            ::_exit(126);
        }
        if (environment.file_size_limit) {
            // SIGXFSZ stays at its default, as a shell leaves it: a write
            // past the limit kills a program that does not see to it. The
            // soft limit only: a program started by the run may lift it.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *environment.file_size_limit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(126);
            }
        }
        // A user's shell starts a program with these signals at their
        // defaults, whatever the test runner has done with them.
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
            ::signal(signal_number, SIG_DFL);
        }
        if (environment.umask) {
            ::umask(static_cast<mode_t>(*environment.umask));
        }
        if (environment.user_id && (::setgroups(0, nullptr) != 0 || ::setgid(*environment.user_id) != 0 ||
                                    ::setuid(*environment.user_id) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    starting.unlock();
    if (environment.on_start) {
        environment.on_start(static_cast<long>(child));
    }
    Outcome outcome;
    drain(out_pipe[0], err_pipe[0], outcome);
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return outcome;
}

}  // namespace e2e
