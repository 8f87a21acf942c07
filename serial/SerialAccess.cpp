/*
 * Builds the advice from a device's ownership and mode bits. The path form collects these with
 * stat and the user and group databases, then passes them to the other form, which tests group
 * access before owner access.
 */
#include "serial/SerialAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace plat {
namespace {

constexpr unsigned ReadWrite = 06;  // read and write bits of one class (owner, group, others)
constexpr int OwnerShift = 6, GroupShift = 3;
constexpr unsigned RootGroup = 0;

// Both bits must be set: 0640 shifted by 3 leaves only read (4) for the group, so it fails.
bool Gives(unsigned mode, int shift) { return ((mode >> shift) & ReadWrite) == ReadWrite; }

std::string ModeText(unsigned mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISLNK(mode) ? "l" : "-";
  const char* const letters = "rwxrwxrwx";
  constexpr unsigned TopBit = 0400;
  // The mask moves from owner read (0400) to others execute (0001), so 0660 gives "rw-rw----".
  for (int i = 0; i < 9; ++i) text += (mode & (TopBit >> i)) ? letters[i] : '-';
  return text;
}

const char* const UdevAdvice =
    "an administrator must change that (a udev rule that gives the port to the group dialout "
    "with mode 0660)";

}  // namespace

std::string DeviceAccessAdvice(const DeviceOwnership& device) {
  std::string text = "it belongs to user " + device.owner + " and group " + device.group + ", mode " +
                     ModeText(device.mode) + "; ";
  if (Gives(device.mode, GroupShift) && device.gid != RootGroup)
    return text + "join the group " + device.group + ": sudo usermod -aG " + device.group +
           " $USER, then log in again";
  if (Gives(device.mode, OwnerShift)) return text + "only its owner " + device.owner + " may open it: " + UdevAdvice;
  return text + "its mode lets no user open it: " + UdevAdvice;
}

std::string DeviceAccessAdvice(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links, so a link is judged by its target's owner and mode.
  if (::stat(path.c_str(), &st) != 0) return {};
  DeviceOwnership device{st.st_mode, std::to_string(st.st_uid), std::to_string(st.st_gid),
                         static_cast<unsigned>(st.st_gid)};
  // Without a database entry the numeric ids stay as the names.
  if (struct passwd* pw = ::getpwuid(st.st_uid)) device.owner = pw->pw_name;
  if (struct group* gr = ::getgrgid(st.st_gid)) device.group = gr->gr_name;
  return DeviceAccessAdvice(device);
}

}  // namespace plat
