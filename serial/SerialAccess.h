// Why the current user may not open a serial device, and what to do about it, told from the
// device's owner, group and mode bits.
//
// A group is named only when its bits give read and write and it is not the root group (the
// usual "crw-rw---- root dialout": join dialout). Otherwise only the owner, or nobody, may
// open the device, and an administrator must change that; joining a group would not help.
#pragma once

#include <string>

namespace plat {

struct DeviceOwnership {
  unsigned mode = 0;  // st_mode: file type and permission bits
  std::string owner;  // user name (or number)
  std::string group;  // group name (or number)
  unsigned gid = 0;
};

// "it belongs to user root and group dialout, mode crw-rw----; join the group dialout: ..."
std::string DeviceAccessAdvice(const DeviceOwnership& device);

// The same for the file at path; empty when it cannot be looked at.
std::string DeviceAccessAdvice(const std::string& path);

}  // namespace plat
