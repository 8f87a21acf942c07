/*
 * Starts terminal sessions without a terminal and on pseudo-terminals of chosen types, and
 * compares the text of the refusal. Each pseudo-terminal session runs in a forked child, so that
 * its changed standard streams and TERM do not reach the test process; the refusal comes back
 * through a pipe.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Terminal.h"

namespace {

TEST(Terminal, WithoutATerminalSaysSoAndCanBeAskedAgain) {
  if (::isatty(0) && ::isatty(1)) GTEST_SKIP() << "runs only where output is redirected";
  // The second round shows that a refused session leaves nothing behind that changes the next
  // attempt.
  for (int i = 0; i < 2; ++i) {
    try {
      plat::TerminalSession session;
      FAIL() << "a terminal session without a terminal";
    } catch (const plat::TerminalError& e) {
      EXPECT_NE(std::string(e.what()).find("needs a terminal"), std::string::npos) << e.what();
    }
  }
}

// Starts a terminal session on a pseudo-terminal with the given TERM, in a process of its own;
// "" when the session started, else the refusal's text.
std::string StartOnPty(const char* term) {
  // A failed setup returns a text that equals no expected refusal, so it shows up as a failed
  // comparison.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pseudo-terminal";
  const std::string slave = ::ptsname(master);
  int said[2];
  if (::pipe(said) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(said[0]);
    ::setsid();
    int fd = ::open(slave.c_str(), O_RDWR);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::setenv("TERM", term, 1);
    std::string text;
    try {
      // The session is destroyed at the end of the try block, before the text is sent and before
      // _exit(), which runs no destructors.
      plat::TerminalSession session;
    } catch (const plat::TerminalError& e) {
      text = e.what();
    }
    (void)!::write(said[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(said[1]);
  // Whatever the session draws is read away, so that the pseudo-terminal never fills.
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::string text;
  char buf[4096];
  for (;;) {
    while (::read(master, buf, sizeof buf) > 0) {
    }
    // Blocks until the child reports or ends. The parent has closed its own write end, so the
    // child's exit yields 0 and ends the loop; a session that started sends no bytes and leaves
    // the text empty.
    ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::waitpid(pid, nullptr, 0);
  ::close(said[0]);
  ::close(master);
  return text;
}

TEST(Terminal, RefusesATerminalItCannotDrawOnAndSaysWhatIsMissing) {
  const struct {
    const char* term;
    const char* refusal;  // "" when the terminal is taken
  } cases[] = {
      {"dumb", "The terminal type \"dumb\" cannot place the cursor (it has no cursor addressing); set TERM to the "
               "type of this terminal."},
      {"no-such-terminal", "The terminal type \"no-such-terminal\" is not known here; set TERM to the type of this "
                           "terminal."},
      {"xterm", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StartOnPty(c.term), c.refusal) << c.term;
}

}  // namespace
