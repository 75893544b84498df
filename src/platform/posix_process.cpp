// Processes on Linux, macOS and other POSIX systems: tailpack's own set-up,
// its command line and environment, starting the cruncher and waiting for
// it, and interruptions.
//
// The cruncher is started with posix_spawnp and an argument vector, never
// through a shell, so no character of a path can change what runs. While it
// runs, SIGINT, SIGTERM and SIGHUP are caught (unless they were ignored when
// tailpack started, as under nohup) and end the cruncher too. The signals are
// blocked outside sigsuspend, so none can slip in between a check and the
// wait. What the cruncher started itself (a wrapper script that does not
// exec starts the real one) is ended with it where that has no side
// effects: when tailpack has no controlling terminal the cruncher runs in a
// process group of its own, which is ended whole. Under a terminal the
// cruncher stays in tailpack's group, since in a group of its own it would
// be a background job, stopped by its first write to the terminal under
// "stty tostop"; and that group is never sent a signal, even where tailpack
// leads it (a job of an interactive shell), for it holds the other commands
// of a pipeline too (tailpack ... | tee log). There the cruncher alone is
// ended; what it started keeps the lock on TEMP, and so later runs away
// from the temporary files, until it ends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix_internal.h"

extern char** environ;

namespace platform {

namespace {

volatile std::sig_atomic_t g_interrupting_signal = 0;

extern "C" void note_interrupt(int signal_number)
{
    // The first counts.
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
    SpawnAttributes() : error_(posix_spawnattr_init(&attributes_)) {}
    ~SpawnAttributes()
    {
        if (error_ == 0) {
            posix_spawnattr_destroy(&attributes_);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    int error() const { return error_; }  // of the initialisation: 0 when ready
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
    int error_;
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
    if (attributes.error() != 0) {
        fail_with(attributes.error());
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
    bool ended = false;
    int wait_status = 0;
    for (;;) {
        if (g_interrupting_signal != 0 && !ended) {
            // The cruncher has nothing to clean up: end it at once, and
            // what it started with it.
            ::kill(child, SIGKILL);
            if (own_group) {
                ::kill(-child, SIGKILL);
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
