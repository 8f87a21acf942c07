/*
 * Builds the text that tells a user which serial devices exist, whether they may be opened and
 * which one COM1 stands for. Both public functions start from the same sorted device scan, so the
 * path list and the report agree in content and order. The report then adds the adapter links and
 * ends with the COM1 sentence, which needs the scan result to tell whether the chosen device is
 * among those listed. No port is opened on the way: the answers come from folder entries, the
 * sysfs type file, link targets and access().
 */
#include "serial/SerialPorts.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "serial/SerialAccess.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

const char* const UnixPrefix = "unix:";
const char* const DefaultPort = "ttyS0";
const char* const UartTypeUnknown = "0";  // the serial core's PORT_UNKNOWN: no UART found there

struct Device {
  std::string prefix;  // "ttyS", "ttyUSB", "ttyACM"
  long number = 0;
  std::string path;
};

// Accepts a known prefix followed by one to six digits: "ttyUSB0" gives "ttyUSB" and 0, while
// "ttyS" and "ttyS0x" are turned down. The path is left for the caller to fill in, and d is
// untouched when the result is false.
bool ParseDeviceName(const std::string& name, Device& d) {
  static const char* const Prefixes[] = {"ttyUSB", "ttyACM", "ttyS"};
  for (const char* prefix : Prefixes) {
    const std::size_t len = std::strlen(prefix);
    if (name.size() <= len || name.compare(0, len, prefix) != 0) continue;
    const std::string digits = name.substr(len);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // The length limit keeps the number within a long, so std::stol cannot throw.
    if (digits.size() > 6) return false;
    d.prefix = prefix;
    d.number = std::stol(digits);
    return true;
  }
  return false;
}

// True when the kernel found a UART behind the ttyS device (its type is not "unknown").
bool HasUart(const SerialPortRoots& roots, const std::string& name) {
  std::ifstream f(roots.sys + "/class/tty/" + name + "/type");
  std::string type;
  // A type file that is missing or empty counts as no UART, which leaves the device out of the
  // list.
  if (!(f >> type)) return false;
  return type != UartTypeUnknown;
}

std::vector<Device> ListDevices(const SerialPortRoots& roots) {
  std::vector<Device> found;
  std::error_code ec;
  // With the error_code overloads a missing or unreadable folder ends the loop instead of
  // throwing, and the list holds what was found so far.
  for (fs::directory_iterator it(roots.dev, ec), end; !ec && it != end; it.increment(ec)) {
    Device d;
    const std::string name = it->path().filename().string();
    if (!ParseDeviceName(name, d)) continue;
    if (d.prefix == "ttyS" && !HasUart(roots, name)) continue;
    d.path = it->path().string();
    found.push_back(d);
  }
  // Numbers compare as numbers, so ttyUSB2 comes before ttyUSB10, which a plain string comparison
  // would reverse. The prefixes sort as ttyACM, ttyS, ttyUSB.
  std::sort(found.begin(), found.end(), [](const Device& a, const Device& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.number < b.number;
  });
  return found;
}

struct Alias {
  std::string name;    // the adapter's name under serial/by-id
  std::string target;  // the device it points to, or empty when it points nowhere
};

std::vector<Alias> ListAliases(const SerialPortRoots& roots) {
  std::vector<Alias> found;
  std::error_code ec;
  for (fs::directory_iterator it(roots.dev + "/serial/by-id", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkEc;
    // canonical() fails on a link whose target no longer exists. That failure has its own error
    // code so that it does not end the loop, and the alias stays in the list with an empty target
    // for the report to explain.
    fs::path target = fs::canonical(it->path(), linkEc);
    found.push_back({it->path().filename().string(), linkEc ? std::string() : target.string()});
  }
  std::sort(found.begin(), found.end(), [](const Alias& a, const Alias& b) { return a.name < b.name; });
  return found;
}

std::string AccessText(const std::string& path) {
  if (::access(path.c_str(), R_OK | W_OK) == 0) return "you may open it";
  // errno is saved at once, because the calls that build the advice may change it.
  const int err = errno;
  if (err == EACCES || err == EPERM) {
    const std::string advice = DeviceAccessAdvice(path);
    return "you may not open it" + (advice.empty() ? std::string() : ": " + advice);
  }
  return std::string("cannot be looked at (") + std::strerror(err) + ")";
}

// Resolves links and relative parts so that two names of one device compare equal; an empty result
// means the path could not be resolved.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? std::string() : p.string();
}

// The socket form is handled first because it is no device path and must not be looked up as one.
// For the others an unresolvable path is reported before the comparison with the listed devices,
// since an empty name could otherwise match a device that had just vanished.
std::string SelectionText(const std::string& rznSerial, const SerialPortRoots& roots,
                          const std::vector<Device>& devices) {
  const std::string setting = rznSerial.empty() ? "RZN_SERIAL is not set" : "RZN_SERIAL=" + rznSerial;
  if (rznSerial.rfind(UnixPrefix, 0) == 0)
    return "COM1 is the virtual serial line of a simulator on the socket " +
           rznSerial.substr(std::strlen(UnixPrefix)) + " (" + setting + ").\n";
  const std::string path = rznSerial.empty() ? roots.dev + "/" + DefaultPort : rznSerial;
  const std::string real = Canonical(path);
  if (real.empty())
    return "COM1 would be " + path + " (" + setting + "), but there is no such device" +
           (devices.empty() ? "." : ": set RZN_SERIAL to one of the devices above, e.g. RZN_SERIAL=" + devices.front().path +
                                        ".") + "\n";
  // Both sides are resolved, so a setting that goes through a serial/by-id link still matches the
  // /dev/ttyUSB0 it points to.
  const bool listed = std::any_of(devices.begin(), devices.end(), [&](const Device& d) { return Canonical(d.path) == real; });
  std::string text = "COM1 is " + real + " (" + setting + ")";
  if (!listed)
    text += devices.empty() ? ", which is no serial device"
                            : ", which is not one of the serial devices above: set RZN_SERIAL to one of them";
  return text + ".\n";
}

}  // namespace

std::vector<std::string> SerialDevicePaths(const SerialPortRoots& roots) {
  std::vector<std::string> paths;
  for (const Device& d : ListDevices(roots)) paths.push_back(d.path);
  return paths;
}

std::string SerialPortsReport(const std::string& rznSerial, const SerialPortRoots& roots) {
  const std::vector<Device> devices = ListDevices(roots);
  const std::vector<Alias> aliases = ListAliases(roots);
  std::string text;
  if (devices.empty()) {
    text += "No serial device found on this machine (is the USB serial adapter plugged in?).\n";
  } else {
    std::size_t width = 0;
    // The longest path sets the column: with /dev/ttyUSB0 (12 characters) present, /dev/ttyS0 (10)
    // is followed by 12 + 2 - 10 = 4 spaces.
    for (const Device& d : devices) width = std::max(width, d.path.size());
    text += "Serial devices of this machine:\n";
    for (const Device& d : devices)
      text += "  " + d.path + std::string(width + 2 - d.path.size(), ' ') + AccessText(d.path) + "\n";
  }
  if (!aliases.empty()) {
    text += "Names by adapter (" + roots.dev + "/serial/by-id):\n";
    for (const Alias& a : aliases)
      text += "  " + a.name + " -> " + (a.target.empty() ? "nothing (the adapter is gone)" : a.target) + "\n";
  }
  return text + SelectionText(rznSerial, roots, devices);
}

}  // namespace plat
