// A bench for the check's steps 1 to 6: a system of its own in a temporary folder (dev, sys,
// proc, etc, run), a device stat that the test sets, the groups of this login, and a serial
// device behind the fake system calls of the termios backend. The port is /dev/ttyUSB0, an
// FTDI adapter as sysfs shows one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "burn/CheckProtocol.h"
#include "check/BenchCheck.h"
#include "link/CheckProtocol.h"
#include "tests/serial/FakeSerialCalls.h"

namespace checktest {

namespace fs = std::filesystem;

constexpr uid_t Tech = 1000;
constexpr gid_t Dialout = 20, TechGroup = 1000;
constexpr const char* Port = "/dev/ttyUSB0";

// A plug joining TX-RX, RTS-CTS and DTR-DSR/DCD; each pair can be broken.
class LoopbackPlug : public test::FakeSerialCalls {
 public:
  bool txRx = true, rtsCts = true, dtrDsr = true, dtrDcd = true;
  std::size_t echoAtMost = SIZE_MAX;  // bytes the plug hands back in all, the rest lost

  ssize_t write(int fd, const void* buf, std::size_t n) override {
    const ssize_t k = FakeSerialCalls::write(fd, buf, n);
    if (fd == DeviceFd && k > 0 && txRx) {
      const auto* p = static_cast<const std::uint8_t*>(buf);
      std::vector<std::uint8_t> back(p, p + std::min<std::size_t>(static_cast<std::size_t>(k), echoAtMost));
      echoAtMost -= back.size();
      at(nowMs(), [back](FakeSerialCalls& f) { f.receive(back); });
    }
    return k;
  }
  int ioctl(int fd, unsigned long request, int* arg) override {
    const int r = FakeSerialCalls::ioctl(fd, request, arg);
    if (r == 0 && (request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC)) {
      const bool dtr = outputBits & TIOCM_DTR, rts = outputBits & TIOCM_RTS;
      setInputLines((rts && rtsCts ? TIOCM_CTS : 0) | (dtr && dtrDsr ? TIOCM_DSR : 0) | (dtr && dtrDcd ? TIOCM_CAR : 0));
    }
    return r;
  }
};

class Bench {
 public:
  explicit Bench(test::FakeSerialCalls& device) : dev(device) {
    char tmpl[] = "/tmp/benchcheck-XXXXXX";
    root = ::mkdtemp(tmpl);
    for (const char* d : {"dev", "proc", "etc", "run/lock", "sys/class/tty/ttyS0", "sys/bus/usb-serial/drivers/ftdi_sio",
                          "sys/devices/usb1/1-1/1-1:1.0/ttyUSB0"})
      fs::create_directories(root + "/" + d);
    put("dev/ttyS0", "");
    put("sys/class/tty/ttyS0/type", "4\n");
    put("sys/devices/usb1/1-1/idVendor", "0403\n");
    put("sys/devices/usb1/1-1/idProduct", "6001\n");
    put("sys/devices/usb1/1-1/manufacturer", "FTDI\n");
    put("sys/devices/usb1/1-1/product", "FT232R USB UART\n");
    fs::create_directories(root + "/sys/class/tty/ttyUSB0");
    fs::create_directory_symlink(root + "/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0", root + "/sys/class/tty/ttyUSB0/device");
    fs::create_directory_symlink(root + "/sys/bus/usb-serial/drivers/ftdi_sio",
                                 root + "/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0/driver");
    put("etc/passwd", "root:x:0:0:root:/root:/bin/sh\ntech:x:1000:1000:Tech:/home/tech:/bin/sh\n");
    put("etc/group", "root:x:0:\ndialout:x:20:\ntech:x:1000:\n");
    sys.dev = root + "/dev";
    sys.sys = root + "/sys";
    sys.proc = root + "/proc";
    sys.etc = root + "/etc";
    sys.run = root + "/run";
    sys.calls = &dev;
    sys.uid = Tech;
    sys.self = 1;
    sys.groups = [this] { return groups; };
    sys.stat = [this](const std::string& path, struct stat* st) {
      if (path != port) return ::stat(path.c_str(), st);
      if (missing) return errno = ENOENT, -1;
      *st = {};
      st->st_mode = mode;
      st->st_uid = 0;
      st->st_gid = gid;
      return 0;
    };
  }
  ~Bench() { fs::remove_all(root); }

  void put(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel) << text;
  }
  // A process of the fake /proc: its name, and a descriptor open on `openFile` when given.
  void process(int pid, const std::string& comm, const std::string& openFile = "") {
    put("proc/" + std::to_string(pid) + "/comm", comm + "\n");
    if (!openFile.empty()) {
      fs::create_directories(root + "/proc/" + std::to_string(pid) + "/fd");
      fs::create_symlink(openFile, root + "/proc/" + std::to_string(pid) + "/fd/5");
    }
  }

  fp::check::CheckResult run(fp::check::Protocol p, bool loopback = false) {
    fp::check::Options o;
    o.port = port;
    o.loopback = loopback;
    return fp::check::RunBenchCheck(p, o, sys);
  }

  test::FakeSerialCalls& dev;
  std::string root;
  fp::check::System sys;
  std::string port = Port;  // what RZN_SERIAL names
  bool missing = false;
  unsigned mode = S_IFCHR | 0660;
  gid_t gid = Dialout;
  std::vector<gid_t> groups{TechGroup};
};

// The programs' descriptions with a first question that answers at once, for the steps below it.
inline fp::check::Protocol Answering(fp::check::Protocol p) {
  p.ask = [](std::unique_ptr<plat::SerialLine>&, const fp::check::AnswerContext&) {
    return fp::check::FirstAnswer{true, "asked", "", {}};
  };
  return p;
}

// The text of the step that failed (or "" when none did).
inline std::string Failure(const fp::check::CheckResult& r) {
  for (const auto& s : r.steps)
    if (s.status == fp::check::Status::Failed) return fp::check::StepLine(s);
  return "";
}

}  // namespace checktest
