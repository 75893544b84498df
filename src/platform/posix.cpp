// The operating system on Linux, macOS and other POSIX systems.
//
// The cruncher is started with posix_spawnp and an argument vector, never
// through a shell, so no character of a path can change what runs. While it
// runs, SIGINT, SIGTERM and SIGHUP are caught (unless they were ignored when
// tailpack started, as under nohup) and end the cruncher too. The signals are
// blocked outside sigsuspend, so none can slip in between a check and the
// wait. What the cruncher started itself (a wrapper script that does not
// exec starts the real one) is ended with it where that has no side
// effects: when tailpack has no controlling terminal the cruncher runs in a
// process group of its own, which is ended whole; when tailpack leads its
// own group (a job of an interactive shell) the group gets SIGTERM. A
// cruncher in a group of its own under a terminal would be a background job,
// stopped by its first write to the terminal under "stty tostop", so that is
// never done.
//
// The lock is flock() on a file in the temporary directory. It belongs to
// the open file, not the process: tailpack's own descriptor is
// close-on-exec, but the cruncher gets a copy, and so does whatever it
// starts. The lock is released when the last of them closes, so a cruncher
// that outlives tailpack (killed by SIGKILL, or left running by a wrapper)
// keeps later runs away from the temporary files until it has written them.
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
    // The first counts: tailpack may send SIGTERM to its own group.
    if (g_interrupting_signal == 0) {
        g_interrupting_signal = signal_number;
    }
}

// Whether SIGXFSZ was at its default when tailpack started, to give it back
// to the cruncher so.
bool g_size_signal_was_default = true;

extern "C" void note_child(int)
{
}

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Catches the interrupting signals and SIGCHLD, blocked until the wait, and
// puts everything back as it was when it goes. ready() is false, with the
// error kept, when the system refused a step.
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
        if (sigprocmask(SIG_BLOCK, &watched, &saved_mask_) != 0) {
            ready_ = fail();
            return;
        }
        masked_ = true;
        wait_mask_ = saved_mask_;
        for (std::size_t i = 0; i < std::size(kInterruptSignals); ++i) {
            sigdelset(&wait_mask_, kInterruptSignals[i]);
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            action.sa_handler = note_interrupt;
            if (sigaction(kInterruptSignals[i], nullptr, &saved_actions_[i]) != 0) {
                ready_ = fail();
                return;
            }
            ++saved_count_;
            if (saved_actions_[i].sa_handler != SIG_IGN && sigaction(kInterruptSignals[i], &action, nullptr) != 0) {
                ready_ = fail();
                return;
            }
        }
        sigdelset(&wait_mask_, SIGCHLD);
        struct sigaction child_action {};
        sigemptyset(&child_action.sa_mask);
        child_action.sa_handler = note_child;
        if (sigaction(SIGCHLD, &child_action, &saved_child_action_) != 0) {
            ready_ = fail();
            return;
        }
        child_saved_ = true;
    }
    ~SignalWatch()
    {
        for (std::size_t i = 0; i < saved_count_; ++i) {
            sigaction(kInterruptSignals[i], &saved_actions_[i], nullptr);
        }
        if (child_saved_) {
            sigaction(SIGCHLD, &saved_child_action_, nullptr);
        }
        if (masked_) {
            sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
        }
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool ready() const { return ready_; }
    // The mask the cruncher starts with: tailpack's own from before.
    const sigset_t& program_mask() const { return saved_mask_; }
    // Waits for any of the watched signals.
    void wait() const { sigsuspend(&wait_mask_); }

private:
    bool ready_ = true;
    bool masked_ = false;
    std::size_t saved_count_ = 0;
    bool child_saved_ = false;
    sigset_t saved_mask_;
    sigset_t wait_mask_;
    struct sigaction saved_actions_[std::size(kInterruptSignals)];
    struct sigaction saved_child_action_;
};

// The spawn attributes, destroyed however the start goes.
class SpawnAttributes {
public:
    SpawnAttributes() : ready_(posix_spawnattr_init(&attributes_) == 0) {}
    ~SpawnAttributes()
    {
        if (ready_) {
            posix_spawnattr_destroy(&attributes_);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool ready() const { return ready_; }
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
    bool ready_;
};

bool has_controlling_terminal()
{
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0) {
        return false;
    }
    ::close(terminal);
    return true;
}

std::string base_name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void prepare_process()
{
    // A descriptor 0, 1 or 2 that is closed would be the next file opened,
    // and the progress lines would be written into it.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null_device = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null_device >= 0 && null_device != fd) {
                ::dup2(null_device, fd);
                ::close(null_device);
            }
        }
    }
    // Line buffering keeps progress lines and error lines in order when both
    // go to one log file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A reader that went away is no failure of the conversion, and the
    // cruncher keeps SIGPIPE ignored too: it would die of its own log.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails with EFBIG instead, and the
    // partial file is removed.
    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    if (sigaction(SIGXFSZ, &ignore, &before) == 0) {
        g_size_signal_was_default = before.sa_handler == SIG_DFL;
    }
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
    // A folder that cannot be searched hides whatever it holds from every
    // use too.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return RemoveResult::NotThere;
    }
    return RemoveResult::Failed;
}

bool is_searchable_folder(const std::string& path)
{
    // Looking up "." in it needs the right to search it.
    struct stat status {};
    return ::stat((path + "/.").c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void remove_unfinished_file(const std::string& path)
{
    ::unlink(path.c_str());
}

OpenResult open_for_reading(const std::string& path, ReadRule rule, File& file, std::uint64_t& size)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for
    // the regular files that are read.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rule == ReadRule::NoLink ? O_NOFOLLOW : 0);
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
        if (S_ISDIR(status.st_mode)) {
            fail_with(EISDIR);
            return OpenResult::Failed;
        }
        return OpenResult::NotRegularFile;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    file = from_descriptor(fd);
    return OpenResult::Opened;
}

bool identify_file(File file, FileIdentity& identity)
{
    struct stat status {};
    if (::fstat(descriptor(file), &status) != 0) {
        return fail();
    }
    identity.volume = static_cast<std::uint64_t>(status.st_dev);
    identity.index = static_cast<std::uint64_t>(status.st_ino);
    identity.owned_by_user = status.st_uid == ::geteuid();
    identity.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
    return true;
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
    // The umask may take bits away; a private file is the user's to write.
    if (access == NewFileAccess::Private && ::fchmod(fd, 0600) != 0) {
        fail();
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    file = from_descriptor(fd);
    return true;
}

bool hold_name_unreadable(const std::string& path)
{
    // A relative link resolves beside itself: to itself.
    return ::symlink(base_name_of(path).c_str(), path.c_str()) == 0 || fail();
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

ProgramResult run_program(const std::vector<std::string>& arguments, const File* lock)
{
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    ProgramResult result;
    result.kind = ProgramResult::Kind::NotStarted;
    const SignalWatch watch;
    if (!watch.ready()) {
        return result;
    }
    // Without a terminal, a group of its own has no side effect and lets
    // everything the cruncher starts be ended with it.
    const bool own_group = !has_controlling_terminal();
    SpawnAttributes attributes;
    if (!attributes.ready()) {
        fail_with(errno);
        return result;
    }
    sigset_t to_default;
    sigemptyset(&to_default);
    if (g_size_signal_was_default) {
        sigaddset(&to_default, SIGXFSZ);
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    int error = posix_spawnattr_setsigmask(attributes.get(), &watch.program_mask());
    if (error == 0) {
        error = posix_spawnattr_setsigdefault(attributes.get(), &to_default);
    }
    if (error == 0 && own_group) {
        error = posix_spawnattr_setpgroup(attributes.get(), 0);
    }
    if (error == 0) {
        error = posix_spawnattr_setflags(attributes.get(), flags);
    }
    if (error != 0) {
        fail_with(error);
        return result;
    }
    // The copy of the lock that the cruncher holds: F_DUPFD makes it without
    // close-on-exec.
    int shared_lock = -1;
    if (lock != nullptr) {
        shared_lock = ::fcntl(descriptor(*lock), F_DUPFD, 3);
        if (shared_lock < 0) {
            fail();
            return result;
        }
    }
    pid_t child = 0;
    const int spawn_error = ::posix_spawnp(&child, argv[0], nullptr, attributes.get(), argv.data(), environ);
    if (shared_lock >= 0) {
        ::close(shared_lock);
    }
    if (spawn_error != 0) {
        fail_with(spawn_error);
        return result;
    }
    const bool leads_own_group = !own_group && ::getpgrp() == ::getpid();
    bool ended = false;
    int wait_status = 0;
    for (;;) {
        if (g_interrupting_signal != 0 && !ended) {
            // The cruncher has nothing to clean up: end it at once, and
            // what it started with it.
            ::kill(child, SIGKILL);
            if (own_group) {
                ::kill(-child, SIGKILL);
            } else if (leads_own_group) {
                // Not to tailpack itself: an ignored signal is dropped.
                struct sigaction ignore {};
                sigemptyset(&ignore.sa_mask);
                ignore.sa_handler = SIG_IGN;
                struct sigaction own {};
                if (sigaction(SIGTERM, &ignore, &own) == 0) {
                    ::kill(0, SIGTERM);
                    sigaction(SIGTERM, &own, nullptr);
                }
            }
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

void hold_interrupts()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kInterruptSignals) {
        sigaddset(&held, signal_number);
    }
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

int held_interrupt()
{
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return 0;
    }
    for (int signal_number : kInterruptSignals) {
        struct sigaction action {};
        if (sigismember(&pending, signal_number) == 1 && sigaction(signal_number, nullptr, &action) == 0 &&
            action.sa_handler != SIG_IGN) {
            return signal_number;
        }
    }
    return 0;
}

}  // namespace platform
