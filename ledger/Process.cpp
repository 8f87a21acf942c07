#include "ledger/Process.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace fp::ledger {
namespace {

std::string BootId() {
  std::ifstream f("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(f, id);
  return id.empty() ? "-" : id;
}

// Field 22 of /proc/PID/stat: the start time in clock ticks since boot; "" when there is none.
std::string StartTime(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), {});
  const std::size_t close = all.rfind(')');  // the name in parentheses may hold blanks
  if (close == std::string::npos) return {};
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  return field;
}

}  // namespace

std::string ProcessToken() {
  const long pid = static_cast<long>(::getpid());
  return BootId() + " " + std::to_string(pid) + " " + StartTime(pid);
}

bool ProcessAlive(const std::string& token) {
  std::istringstream in(token);
  std::string boot, start;
  long pid = 0;
  if (!(in >> boot >> pid) || pid <= 0) return false;
  in >> start;
  if (boot != BootId()) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  const std::string now = StartTime(pid);
  return now.empty() ? true : now == start;  // without /proc the process id has to do
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return std::to_string(::geteuid());
}

std::string HostName() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

}  // namespace fp::ledger
