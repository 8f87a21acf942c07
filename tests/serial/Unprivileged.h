// Runs a piece of a test as an ordinary user, so that file permissions apply even when the
// tests run as root: in a child process that has become the user nobody. What the piece
// returns comes back as text.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

constexpr uid_t NobodyId = 65534;

inline std::string AsOrdinaryUser(const std::function<std::string()>& piece) {
  if (::geteuid() != 0) return piece();
  int out[2];
  if (::pipe(out) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string text = ::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 && ::setuid(NobodyId) == 0
                           ? piece()
                           : "(cannot become nobody)";
    (void)!::write(out[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t k; (k = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(k));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

}  // namespace test
