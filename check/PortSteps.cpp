// Steps 1 to 3: the port, the permission to open it, and whether another program holds it.
// They look at the device through its stat, the system folders (/sys, /proc, /etc, /run) and
// the serial device's system calls, all of which a test can replace.
#include <fcntl.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/Steps.h"
#include "serial/SerialAccess.h"
#include "serial/SerialCalls.h"
#include "serial/SerialPorts.h"

namespace fp::check {
namespace {

namespace fs = std::filesystem;

// O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the port from becoming this
// process's controlling terminal, and O_CLOEXEC keeps the descriptor out of child processes.
constexpr int TrialOpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// Both bits of one rwx digit, read 4 and write 2. The permission field of an ACL entry uses the
// same coding, so the mask serves there too.
constexpr unsigned ReadWrite = 06;
constexpr int GroupShift = 3;
// Compared with a process's comm as a whole in Running, and as the start of a Holders entry in
// InUseStep.
const char* const ModemManager = "ModemManager";
const char* const ModemManagerAdvice =
    "sudo systemctl stop ModemManager, or tell it to leave the port alone (a udev rule with "
    "ENV{ID_MM_DEVICE_IGNORE}=\"1\")";

// A file that is absent or unreadable gives an empty text, the same as an empty file; callers take
// empty as "not there".
std::string FirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string Base(const std::string& path) { return fs::path(path).filename().string(); }

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// The fields of the line of a colon-separated file (passwd, group) whose field `key` is `value`.
std::vector<std::string> EntryOf(const std::string& file, std::size_t key, const std::string& value) {
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, ':')) fields.push_back(field);
    // getline yields no field after a final colon, so "dialout:x:20:" would give three. The added
    // empty one makes four, the count GroupMembers needs before it reads the member list.
    if (line.ends_with(':')) fields.emplace_back();
    // The first match wins, and lines too short to have the field are passed over.
    if (fields.size() > key && fields[key] == value) return fields;
  }
  return {};
}

std::string Joined(const std::vector<std::string>& v, const char* sep = ", ") {
  std::string s;
  // The separator depends on the text so far, not on the position, so an empty first item (a USB
  // adapter without a maker) leaves no leading separator.
  for (const std::string& x : v) s += (s.empty() ? "" : sep) + x;
  return s;
}

// Callers build their messages from errno after a failure, so a replacement must set it as stat
// does.
int Stat(Walk& w, const std::string& path, struct stat& st) {
  if (w.system.stat) return w.system.stat(path, &st);
  return ::stat(path.c_str(), &st);
}

// What the sysfs says of the tty: its driver and, for a USB adapter, vendor:product and name.
std::string DriverFacts(const Walk& w, const std::string& name) {
  const std::string tty = w.system.sys + "/class/tty/" + name;
  std::error_code ec;
  // Empty is kept for a name the kernel does not list; a listed tty without any details still gets
  // a text. PortStep relies on the difference to call an unopened port a terminal.
  if (!fs::exists(tty, ec)) return {};
  std::string text;
  const fs::path driver = fs::read_symlink(tty + "/device/driver", ec);
  if (!ec) text = "driver " + driver.filename().string();
  // The links must be resolved first, because the loop below climbs by parent_path and has to walk
  // the real device tree. When this fails, dev is empty, and that stops the loop even though the
  // next call overwrites ec.
  fs::path dev = fs::canonical(tty + "/device", ec);
  const fs::path root = fs::canonical(w.system.sys, ec);
  // The tty hangs below a USB interface, while idVendor belongs to the USB device some levels
  // higher. The climb ends at the first folder with an idVendor, at the sysfs root or after eight
  // levels.
  for (int up = 0; !ec && up < 8 && !dev.empty() && dev != root && dev != dev.root_path(); ++up, dev = dev.parent_path()) {
    const std::string vendor = FirstLine(dev.string() + "/idVendor");
    if (vendor.empty()) continue;
    text += (text.empty() ? "" : ", ") + std::string("USB ") + vendor + ":" + FirstLine(dev.string() + "/idProduct");
    const std::string product = FirstLine(dev.string() + "/product");
    const std::string maker = FirstLine(dev.string() + "/manufacturer");
    if (!product.empty() || !maker.empty()) text += " (" + Joined({maker, product}, " ") + ")";
    break;
  }
  return text.empty() ? "listed by the kernel as a terminal" : text;
}

std::string OtherPorts(const Walk& w) {
  std::vector<std::string> others;
  std::error_code ec;
  // Both sides are compared in resolved form, so a link to the port under test is not offered as
  // another port.
  const fs::path own = fs::weakly_canonical(w.port, ec);
  for (const std::string& p : plat::SerialDevicePaths({w.system.dev, w.system.sys}))
    if (fs::weakly_canonical(p, ec) != own) others.push_back(p);
  return others.empty() ? "no other serial port on this machine" : "other serial ports: " + Joined(others);
}

// The users and groups an access ACL of the file gives read and write (names), if it has one.
std::vector<std::string> AclGrants(const Walk& w, const std::string& path) {
  constexpr std::uint16_t AclUser = 0x02, AclGroup = 0x08;
  // The attribute is a 4-byte header followed by 8-byte little-endian entries: tag, permissions,
  // id. The first entry thus has its tag at bytes 4 and 5, its permissions at 6 and 7 and its id
  // at 8 to 11; the next begins at 12.
  constexpr std::size_t HeaderSize = 4, EntrySize = 8;
  unsigned char buf[1024];
  // The result is -1 without an ACL, on a file system that has none, or when the list exceeds the
  // buffer; the loop then does not run and no grants are reported.
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
  std::vector<std::string> grants;
  for (std::size_t at = HeaderSize; n > 0 && at + EntrySize <= static_cast<std::size_t>(n); at += EntrySize) {
    const std::uint16_t tag = static_cast<std::uint16_t>(buf[at] | buf[at + 1] << 8);
    const std::uint16_t perm = static_cast<std::uint16_t>(buf[at + 2] | buf[at + 3] << 8);
    // The top byte is widened to unsigned before the shift, since 80H or more shifted by 24 does
    // not fit a signed int.
    const std::uint32_t id = buf[at + 4] | buf[at + 5] << 8 | buf[at + 6] << 16 | static_cast<std::uint32_t>(buf[at + 7]) << 24;
    if ((perm & ReadWrite) != ReadWrite) continue;
    if (tag == AclUser) grants.push_back("user " + UserName(w.system, id));
    if (tag == AclGroup) grants.push_back("group " + GroupName(w.system, id));
  }
  return grants;
}

std::vector<gid_t> LoginGroups(const System& s) {
  if (s.groups) return s.groups();
  // The first call only asks for the count. The extra element keeps the size above zero, because a
  // second call with size 0 would again just count and not fill.
  std::vector<gid_t> g(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
  const int n = ::getgroups(static_cast<int>(g.size()), g.data());
  g.resize(static_cast<std::size_t>(std::max(n, 0)));
  // getgroups need not include the effective group, so it is added; a duplicate does no harm to
  // the search in GroupAdvice.
  g.push_back(::getegid());
  return g;
}

// What to do when the device's group may open it and this user may not.
std::string GroupAdvice(Walk& w, const Owner& o) {
  const std::string user = UserName(w.system, w.system.uid);
  const std::vector<gid_t> login = LoginGroups(w.system);
  const std::vector<std::string> members = GroupMembers(w.system, o.gid);
  // The order of the tests matters. The groups this process really has come first, then what the
  // files say, which takes effect only at the next login; a user found in neither must be added to
  // the group.
  if (std::find(login.begin(), login.end(), o.gid) != login.end())
    return "you are in the group " + o.group + " in this login, yet the device refuses you: something else " +
           "denies it (an ACL or a security module); ask an administrator";
  // A user's primary group stands in passwd and is usually not repeated in the member list of the
  // group file, so it is looked up separately.
  if (std::find(members.begin(), members.end(), user) != members.end() || PrimaryGroup(w.system, w.system.uid) == o.gid)
    return w.system.etc + "/group lists you (" + user + ") in the group " + o.group +
           ", but this login began before you joined it: log in again (or open a new login: su - " + user + ")";
  return "you (" + user + ") are not in the group " + o.group + ": sudo usermod -aG " + o.group + " " + user +
         ", then log in again";
}

}  // namespace

// Only the passwd file under the system's etc folder is read, so a user it does not list appears
// as the bare number. With "root:x:0:0:..." the uid 0 matches field 2 and gives field 0, "root".
std::string UserName(const System& s, uid_t uid) {
  const std::vector<std::string> e = EntryOf(s.etc + "/passwd", 2, std::to_string(uid));
  return e.empty() ? std::to_string(uid) : e[0];
}

std::string GroupName(const System& s, gid_t gid) {
  const std::vector<std::string> e = EntryOf(s.etc + "/group", 2, std::to_string(gid));
  return e.empty() ? std::to_string(gid) : e[0];
}

std::vector<std::string> GroupMembers(const System& s, gid_t gid) {
  const std::vector<std::string> e = EntryOf(s.etc + "/group", 2, std::to_string(gid));
  std::vector<std::string> members;
  // Covers both a group that is not listed and a line without the member field.
  if (e.size() < 4) return members;
  std::stringstream ss(e[3]);
  std::string m;
  while (std::getline(ss, m, ',')) members.push_back(m);
  return members;
}

long PrimaryGroup(const System& s, uid_t uid) {
  const std::vector<std::string> e = EntryOf(s.etc + "/passwd", 2, std::to_string(uid));
  if (e.size() < 4) return -1;
  char* end = nullptr;
  const long g = std::strtol(e[3].c_str(), &end, 10);
  // The whole field must be a number; text after the digits, or an empty field, counts as not
  // listed.
  return end && *end == '\0' && !e[3].empty() ? g : -1;
}

// On failure out is left untouched.
bool OwnerOf(Walk& w, const std::string& path, Owner& out) {
  struct stat st{};
  if (Stat(w, path, st) != 0) return false;
  out = {static_cast<unsigned>(st.st_mode), st.st_uid, st.st_gid, UserName(w.system, st.st_uid),
         GroupName(w.system, st.st_gid)};
  return true;
}

std::vector<std::string> Holders(const Walk& w, const std::string& path) {
  std::vector<std::string> found;
  std::error_code ec;
  // The links in a process's fd folder show the resolved path, so a port named through a link such
  // as /dev/serial/by-id must be resolved before the comparison.
  const fs::path target = fs::weakly_canonical(path, ec);
  for (fs::directory_iterator p(w.system.proc, ec), end; !ec && p != end; p.increment(ec)) {
    const std::string pid = p->path().filename().string();
    if (!AllDigits(pid) || pid == std::to_string(w.system.self)) continue;
    // Kept apart from ec, so that a process that has just ended, or whose fd folder this user may
    // not read, is skipped without ending the outer loop. An empty result therefore does not prove
    // that nobody holds the port.
    std::error_code fdEc;
    for (fs::directory_iterator fd(p->path() / "fd", fdEc), fdEnd; !fdEc && fd != fdEnd; fd.increment(fdEc)) {
      std::error_code linkEc;
      const fs::path link = fs::read_symlink(fd->path(), linkEc);
      if (!linkEc && (link == target || link == fs::path(path))) {
        found.push_back(FirstLine(p->path().string() + "/comm") + " (process " + pid + ")");
        // One entry per process, however many descriptors it has on the port.
        break;
      }
    }
  }
  return found;
}

// The kernel cuts comm to 15 characters, so a longer name would not match.
bool Running(const System& s, const std::string& comm) {
  std::error_code ec;
  for (fs::directory_iterator p(s.proc, ec), end; !ec && p != end; p.increment(ec))
    if (FirstLine(p->path().string() + "/comm") == comm) return true;
  return false;
}

// Must run before the other two steps for a real device, as they take the outcome of the trial
// open from w.openErrno instead of opening the port again. A refused open fails here only when no
// device is behind the node; other errors are left for the later steps to explain.
StepResult PortStep(Walk& w) {
  StepResult r{PortStepNo, "the port", Status::Ok, {}, {}};
  struct stat st{};
  auto failed = [&](std::string why) {
    r.status = Status::Failed;
    r.text = std::move(why);
    return r;
  };
  if (w.virtualLine) {
    if (Stat(w, w.port, st) != 0)
      return failed("no socket " + w.port + " (" + std::strerror(errno) +
                    "): is the simulator running? RZN_SERIAL=unix:PATH names its socket");
    if (!S_ISSOCK(st.st_mode)) return failed(w.port + " is no socket: RZN_SERIAL=unix:PATH names a simulator's socket");
    r.text = "the virtual serial line of a simulator on the socket " + w.port;
    return r;
  }
  if (Stat(w, w.port, st) != 0) {
    // Saved at once, since the calls that build the message, OtherPorts among them, may change
    // errno.
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR)
      return failed(w.port + ": no such device; is the serial adapter plugged in? " + OtherPorts(w) +
                    " (RZN_SERIAL names the port; --ports lists them)");
    return failed(w.port + " cannot be looked at (" + std::strerror(err) + ")");
  }
  if (!S_ISCHR(st.st_mode))
    return failed(w.port + " is no character device (" +
                  (S_ISDIR(st.st_mode) ? "a folder" : S_ISREG(st.st_mode) ? "a plain file" : "not a device") +
                  "): RZN_SERIAL must name the serial device, e.g. /dev/ttyUSB0 (--ports lists them)");
  plat::SerialCalls& io = w.system.calls ? *w.system.calls : plat::SystemSerialCalls();
  const int fd = io.open(w.port, TrialOpenFlags);
  // Taken before isatty and close, which may set errno themselves.
  w.openErrno = fd < 0 ? errno : 0;
  bool tty = false;
  if (fd >= 0) {
    tty = io.isatty(fd) == 1;
    io.close(fd);
  }
  // A device node with nothing behind it: no port at all, not a question of permission.
  if (w.openErrno == ENXIO || w.openErrno == ENODEV) {
    // Opening /dev/tty gives ENXIO when the process has no controlling terminal, so asking whether
    // the adapter is plugged in would mislead.
    if (w.port == w.system.dev + "/tty")
      return failed(w.port + " is the terminal of the program that opens it, and this one has none (" +
                    std::strerror(w.openErrno) + "): RZN_SERIAL must name the serial device (--ports lists them)");
    return failed(w.port + ": no device behind it (" + std::strerror(w.openErrno) +
                  "); is the serial adapter plugged in? " + OtherPorts(w) + " (RZN_SERIAL names the port; --ports lists them)");
  }
  const std::string name = Base(w.port);
  const std::string facts = w.port.starts_with(w.system.dev + "/pts/")
                                ? "a pseudo-terminal (it carries no modem lines and no parity)"
                                : DriverFacts(w, name);
  // Only an opened device can be judged by isatty; without a descriptor, tty is false and says
  // nothing.
  if (fd >= 0 && !tty)
    return failed(w.port + " is a character device but no terminal, so no serial port: RZN_SERIAL must name the "
                  "serial device (--ports lists them)");
  // A port that did not open is a terminal when the kernel lists it as one.
  const std::string kind = tty || !facts.empty() ? "a terminal" : "a character device that did not open (step 2 tells why)";
  r.text = w.port + ", " + kind + (facts.empty() ? "" : "; " + facts) + "; " + OtherPorts(w);
  return r;
}

StepResult PermissionStep(Walk& w) {
  StepResult r{PermissionStepNo, "permission", Status::Ok, {}, {}};
  if (w.virtualLine) {
    if (::access(w.port.c_str(), R_OK | W_OK) == 0) {
      r.text = "the socket may be connected to";
      return r;
    }
    r.status = Status::Failed;
    r.text = w.port + ": permission denied (" + std::string(std::strerror(errno)) + "): run the simulator as your user";
    return r;
  }
  const std::vector<std::string> acl = AclGrants(w, w.port);
  const std::string aclText = acl.empty() ? "" : "; an ACL gives read and write to " + Joined(acl);
  // EBUSY counts as permitted: the kernel checks the file's permissions before the driver can
  // refuse the open as busy.
  if (w.openErrno == 0 || w.openErrno == EBUSY) {
    r.text = std::string("it opens for reading and writing") +
             (w.openErrno == EBUSY ? " (the opening was refused as busy: step 3)" : "") + aclText;
    return r;
  }
  r.status = Status::Failed;
  if (w.openErrno != EACCES && w.openErrno != EPERM) {
    r.text = w.port + " cannot be opened (" + std::strerror(w.openErrno) + ")";
    return r;
  }
  Owner o;
  if (!OwnerOf(w, w.port, o)) {
    r.text = w.port + ": permission denied";
    return r;
  }
  const plat::DeviceOwnership d{o.mode, o.user, o.group, static_cast<unsigned>(o.gid)};
  const std::string advice = plat::DeviceAccessAdvice(d);
  // Mode 0660 shifted by 3 leaves 066, and the mask gives 6, so the group may read and write; 0640
  // gives 4 and does not qualify. Group 0 is left out, so nobody is told to join root's group.
  const bool groupMay = ((o.mode >> GroupShift) & ReadWrite) == ReadWrite && o.gid != 0;
  if (!groupMay) {
    r.text = w.port + ": permission denied; " + advice + aclText;
    return r;
  }
  // The ownership part of the advice, with what this user must do in place of its general tip.
  const std::string owned = advice.substr(0, advice.find("; ") + 2);
  r.text = w.port + ": permission denied; " + owned + GroupAdvice(w, o) + aclText;
  return r;
}

// For a device the causes are tried from the surest to the final attempt: a busy trial open, a
// lock file naming a live process, processes with the port open, then the real opening. On success
// w.line holds the open line that the later steps use.
StepResult InUseStep(Walk& w) {
  StepResult r{InUseStepNo, "in use", Status::Ok, {}, {}};
  auto failed = [&](std::string why) {
    r.status = Status::Failed;
    r.text = std::move(why);
    return r;
  };
  const std::string lineName = w.virtualLine ? "unix:" + w.port : w.port;
  if (w.virtualLine) {
    plat::OpenResult o = w.system.openLine(lineName);
    r.waited = "waited at most 1 s for the simulator's modem lines";
    if (!o.line) return failed(o.error + " (a simulator serves one run: is another program connected to it?)");
    w.line = std::move(o.line);
    r.text = "the simulator took the connection";
    return r;
  }
  const std::vector<std::string> holders = Holders(w, w.port);
  const bool mmHolds = std::any_of(holders.begin(), holders.end(),
                                   [](const std::string& h) { return h.starts_with(ModemManager); });
  const bool mmRuns = Running(w.system, ModemManager);
  const std::string who = holders.empty() ? "" : " " + Joined(holders) + " has it open";
  // Comes first and does not need a holder's name, since Holders may not see processes of other
  // users.
  if (w.openErrno == EBUSY)
    return failed(w.port + " is busy: another program has it open for exclusive use" + (who.empty() ? "" : ";" + who) +
                  "; end that program" + (mmRuns ? "; ModemManager runs and may be the one: " + std::string(ModemManagerAdvice) : ""));
  // Lock files carry the device's own name (ttyUSB0), also when RZN_SERIAL names a link to it.
  std::error_code realEc;
  const fs::path real = fs::weakly_canonical(w.port, realEc);
  const std::string lock = w.system.run + "/lock/LCK.." + Base(realEc ? w.port : real.string());
  std::string stale;
  if (const std::string pid = FirstLine(lock); !pid.empty() || std::filesystem::exists(lock)) {
    std::string digits;
    // Lock files often pad the number with leading blanks, which FirstLine keeps: "      1234"
    // becomes "1234".
    for (char c : pid)
      if (c >= '0' && c <= '9') digits += c;
    const std::string comm = digits.empty() ? "" : FirstLine(w.system.proc + "/" + digits + "/comm");
    std::error_code ec;
    if (!digits.empty() && std::filesystem::exists(w.system.proc + "/" + digits, ec) && digits != std::to_string(w.system.self))
      return failed("the lock file " + lock + " names process " + digits + (comm.empty() ? "" : " (" + comm + ")") +
                    ", which runs: end that program (a terminal program such as minicom keeps the port while it runs)");
    // A stale lock does not fail the step; the remark is added to the text only if the opening
    // below succeeds.
    stale = "; the lock file " + lock + " is stale (" + (digits.empty() ? "it names no process" : "process " + digits + " is gone") +
            "): remove it, other programs may refuse the port for it (sudo rm " + lock + ")";
  }
  if (!holders.empty())
    return failed(w.port + " is in use:" + who + "; end that program" +
                  (mmHolds ? ": " + std::string(ModemManagerAdvice) : " first"));
  plat::OpenResult o = w.system.openLine(lineName);
  if (!o.line) return failed(o.error);
  w.line = std::move(o.line);
  r.text = "no other program has it open; it is opened for exclusive use and locked" + stale +
           (mmRuns ? "; note: ModemManager runs and may probe serial ports during a transfer: " + std::string(ModemManagerAdvice)
                   : "");
  return r;
}

}  // namespace fp::check
