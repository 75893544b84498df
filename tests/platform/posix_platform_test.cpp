// The POSIX side of the platform layer, where a test can only show it in a
// process of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

// Runs `body` in a child process; its exit status.
template <typename Body>
int in_child(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HeldInterrupts, AreKeptForTheWriterToSeeAndIgnoredOnesStayIgnored)
{
    // SIGTERM at its default would end the child with 143.
    EXPECT_EQ(in_child([] {
                  std::signal(SIGTERM, SIG_DFL);
                  platform::hold_interrupts();
                  const int before = platform::held_interrupt();
                  ::kill(::getpid(), SIGTERM);
                  return before == 0 && platform::held_interrupt() == SIGTERM ? 0 : 1;
              }),
              0);
    EXPECT_EQ(in_child([] {
                  std::signal(SIGHUP, SIG_IGN);  // as under nohup
                  platform::hold_interrupts();
                  ::kill(::getpid(), SIGHUP);
                  return platform::held_interrupt() == 0 ? 0 : 1;
              }),
              0);
}

}  // namespace
