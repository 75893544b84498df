// The operating system on Linux, macOS and other POSIX systems.
//
// The cruncher is started with posix_spawnp and an argument vector, never
// through a shell, so no character of a path can change what runs. While it
// runs, SIGINT, SIGTERM and SIGHUP are caught (unless they were ignored when
// tailpack started, as under nohup) and end the cruncher too, so that no
// cruncher goes on writing into the temporary directory after its run is
// gone. The signals are blocked outside sigsuspend, so none can slip in
// between a check and the wait.
//
// The lock is flock() on a file in the temporary directory: it belongs to
// the open file, which is close-on-exec, so the cruncher never holds it, and
// the system releases it when the process ends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

// The error of the last call that failed, kept apart from errno, which the
// messages printed before it is reported can change.
int g_last_error = 0;

bool fail()
{
    g_last_error = errno;
    return false;
}

bool fail_with(int error)
{
    g_last_error = error;
    return false;
}

int descriptor(File file)
{
    return static_cast<int>(file.handle);
}

File from_descriptor(int fd)
{
    File file;
    file.handle = fd;
    return file;
}

volatile std::sig_atomic_t g_interrupting_signal = 0;

extern "C" void note_interrupt(int signal_number)
{
    g_interrupting_signal = signal_number;
}

extern "C" void note_child(int)
{
}

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Catches the interrupting signals and SIGCHLD, blocked until the wait, and
// puts everything back as it was when it goes.
class SignalWatch {
public:
    SignalWatch()
    {
        g_interrupting_signal = 0;
        sigset_t watched;
        sigemptyset(&watched);
        for (int signal_number : kInterruptSignals) {
            sigaddset(&watched, signal_number);
        }
        sigaddset(&watched, SIGCHLD);
        sigprocmask(SIG_BLOCK, &watched, &saved_mask_);
        wait_mask_ = saved_mask_;
        for (std::size_t i = 0; i < std::size(kInterruptSignals); ++i) {
            sigdelset(&wait_mask_, kInterruptSignals[i]);
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            action.sa_handler = note_interrupt;
            sigaction(kInterruptSignals[i], nullptr, &saved_actions_[i]);
            if (saved_actions_[i].sa_handler != SIG_IGN) {
                sigaction(kInterruptSignals[i], &action, nullptr);
            }
        }
        sigdelset(&wait_mask_, SIGCHLD);
        struct sigaction child_action {};
        sigemptyset(&child_action.sa_mask);
        child_action.sa_handler = note_child;
        sigaction(SIGCHLD, &child_action, &saved_child_action_);
    }
    ~SignalWatch()
    {
        for (std::size_t i = 0; i < std::size(kInterruptSignals); ++i) {
            sigaction(kInterruptSignals[i], &saved_actions_[i], nullptr);
        }
        sigaction(SIGCHLD, &saved_child_action_, nullptr);
        sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The mask the cruncher starts with: tailpack's own from before.
    const sigset_t& program_mask() const { return saved_mask_; }
    // Waits for any of the watched signals.
    void wait() const { sigsuspend(&wait_mask_); }

private:
    sigset_t saved_mask_;
    sigset_t wait_mask_;
    struct sigaction saved_actions_[std::size(kInterruptSignals)];
    struct sigaction saved_child_action_;
};

}  // namespace

void prepare_streams()
{
    // Line buffering keeps progress lines and error lines in order when both
    // go to one log file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

std::vector<std::string> command_line(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

unsigned long process_id()
{
    return static_cast<unsigned long>(::getpid());
}

std::string last_error_text()
{
    return std::strerror(g_last_error);
}

RemoveResult remove_file(const std::string& path)
{
    // unlink, not remove: remove would also take an empty directory.
    if (::unlink(path.c_str()) == 0) {
        return RemoveResult::Removed;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return RemoveResult::NotThere;
    }
    fail();
    return RemoveResult::Failed;
}

void remove_unfinished_file(const std::string& path)
{
    ::unlink(path.c_str());
}

OpenResult open_for_reading(const std::string& path, ReadRule rule, File& file, std::uint64_t& size)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for
    // the regular files that are read.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rule == ReadRule::OwnFileOnly ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        fail();
        return OpenResult::Failed;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        fail();
        ::close(fd);
        return OpenResult::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        fail_with(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return OpenResult::Failed;
    }
    if (rule == ReadRule::OwnFileOnly && status.st_uid != ::geteuid()) {
        ::close(fd);
        return OpenResult::NotOwnFile;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    file = from_descriptor(fd);
    return OpenResult::Opened;
}

bool read_exactly(File file, std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(descriptor(file), data + done, length - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (got == 0) {
            return fail_with(EIO);  // the file is shorter than its size said
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool create_new_file(const std::string& path, NewFileAccess access, File& file)
{
    const mode_t mode = access == NewFileAccess::Private ? 0600 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return fail();
    }
    file = from_descriptor(fd);
    return true;
}

bool last_error_was_file_exists()
{
    return g_last_error == EEXIST;
}

bool write_all(File file, const std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(descriptor(file), data + done, length - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (put == 0) {
            return fail_with(EIO);
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool flush_to_disk(File file)
{
    while (::fsync(descriptor(file)) != 0) {
        if (errno != EINTR) {
            return fail();
        }
    }
    return true;
}

bool close_file(File file, bool ok)
{
    const bool closed = ::close(descriptor(file)) == 0;
    if (!ok) {
        return false;  // the work's error stands
    }
    return closed || fail();
}

bool replace_file(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 || fail();
}

LockResult try_lock(const std::string& path, File& lock)
{
    // Any user may share the directory, so the file is made for all; one
    // that another user made may be open to us for reading only, which is
    // enough for flock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        fail();
        return errno == ENOENT || errno == ENOTDIR ? LockResult::NoLockFile : LockResult::CannotLock;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        fail();
        ::close(fd);
        return LockResult::CannotLock;
    }
    if (!S_ISREG(status.st_mode)) {
        fail_with(EINVAL);  // a FIFO or device under the lock file's name
        ::close(fd);
        return LockResult::CannotLock;
    }
    lock = from_descriptor(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return LockResult::Busy;
        }
        fail();
        ::close(fd);
        return LockResult::CannotLock;
    }
    return LockResult::Locked;
}

bool wait_for_lock(File lock)
{
    while (::flock(descriptor(lock), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return fail();
        }
    }
    return true;
}

void release_lock(File lock)
{
    ::close(descriptor(lock));
}

ProgramResult run_program(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    ProgramResult result;
    const SignalWatch watch;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &watch.program_mask());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawn_error = ::posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) {
        fail_with(spawn_error);
        result.kind = ProgramResult::Kind::NotStarted;
        return result;
    }
    bool ended = false;
    int wait_status = 0;
    for (;;) {
        if (g_interrupting_signal != 0 && !ended) {
            // The cruncher has nothing to clean up: end it at once.
            ::kill(child, SIGKILL);
            ended = true;
        }
        const pid_t done = ::waitpid(child, &wait_status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            break;
        }
        if (done == 0) {
            watch.wait();
        }
    }
    if (g_interrupting_signal != 0) {
        result.kind = ProgramResult::Kind::Interrupted;
        result.code = static_cast<unsigned long>(g_interrupting_signal);
    } else if (WIFSIGNALED(wait_status)) {
        result.kind = ProgramResult::Kind::Killed;
        result.code = static_cast<unsigned long>(WTERMSIG(wait_status));
        result.description = "signal " + std::to_string(result.code) + " (" + strsignal(WTERMSIG(wait_status)) + ")";
    } else {
        result.kind = ProgramResult::Kind::Exited;
        result.code = static_cast<unsigned long>(WEXITSTATUS(wait_status));
    }
    return result;
}

std::string command_line_for_display(const std::vector<std::string>& arguments)
{
    return join_quoted(arguments, quote_for_posix_shell);
}

}  // namespace platform
