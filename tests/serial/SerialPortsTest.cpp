// Which port: the advice for a device the user may not open, and the list of serial devices
// in a made-up /dev and /sys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "serial/SerialAccess.h"
#include "serial/SerialPorts.h"
#include "tests/serial/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Joining a group helps only if the group has both read and write and is not root's. Mode 0660
// with dialout gets the usermod advice; 0640 gives the group no write, and 0660 with gid 0 would
// mean joining root, so both are left to an administrator.
TEST(SerialAccess, NamesAGroupOnlyWhenItsBitsGiveReadAndWrite) {
  constexpr unsigned Chr = S_IFCHR;
  struct Case {
    unsigned mode;
    const char* group;
    unsigned gid;
    const char* says;
  } cases[] = {
      {Chr | 0660, "dialout", 20,
       "it belongs to user root and group dialout, mode crw-rw----; join the group dialout: "
       "sudo usermod -aG dialout $USER, then log in again"},
      {Chr | 0600, "root", 0, "mode crw-------; only its owner root may open it: an administrator must change that"},
      {Chr | 0660, "root", 0, "mode crw-rw----; only its owner root may open it: an administrator must change that"},
      {Chr | 0640, "dialout", 20, "mode crw-r-----; only its owner root may open it"},
      {Chr | 0000, "dialout", 20, "mode c---------; its mode lets no user open it: an administrator must change that"},
  };
  for (const auto& c : cases) {
    const std::string text = plat::DeviceAccessAdvice(plat::DeviceOwnership{c.mode, "root", c.group, c.gid});
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // A case whose text does not tell the user to join a group must not mention usermod anywhere,
    // and must point to a udev rule instead.
    if (std::string(c.says).find("join") == std::string::npos) {
      EXPECT_EQ(text.find("usermod"), std::string::npos) << text;
      EXPECT_NE(text.find("udev rule"), std::string::npos) << text;
    }
  }
}

// A /dev and a /sys of a PC with two real UARTs among its ttyS, two USB adapters and a modem.
struct FakeMachine {
  std::string root;
  plat::SerialPortRoots roots;

  FakeMachine() {
    // mkdtemp() writes the unique name over the X characters in place, so this has to be a
    // writable array and not a pointer to a literal.
    char name[] = "/tmp/rzn-ports-XXXXXX";
    root = ::mkdtemp(name);
    roots = {root + "/dev", root + "/sys"};
    fs::create_directories(roots.dev + "/serial/by-id");
    // The list mixes ports to be found with names that merely look similar: tty0, ttyS without a
    // number, ttySx and console must stay out of the report. The two USB numbers, 2 and 10, come
    // in the wrong order for a plain text sort.
    for (const char* dev : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB10", "ttyUSB2", "ttyACM0", "tty0", "ttyS",
                            "ttySx", "console"})
    {
      // These are regular files, not character devices, so a mode printed for them starts with "-"
      // where a real port shows "c".
      std::ofstream(roots.dev + "/" + dev).put('\0');
      // Set explicitly because the umask may have cut the mode at creation; with 0666 each user
      // may open the files.
      fs::permissions(roots.dev + "/" + dev, fs::perms(0666));
    }
    // ttyS2 gets no type file at all, so it stands for a port that /sys knows nothing about. It is
    // left out of the report like ttyS1 with its type 0.
    uart("ttyS0", "4");
    uart("ttyS1", "0");  // no UART there
    uart("ttyS10", "4");
    // The targets are relative to serial/by-id, so ../../ttyUSB2 leads back to the made-up /dev.
    // The second link names ttyUSB7, which is not created, and so dangles like one whose adapter
    // is gone.
    fs::create_symlink("../../ttyUSB2", roots.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../../ttyUSB7", roots.dev + "/serial/by-id/usb-Prolific_2303-if00-port0");
  }
  ~FakeMachine() { fs::remove_all(root); }
  void uart(const std::string& name, const char* type) {
    fs::create_directories(roots.sys + "/class/tty/" + name);
    std::ofstream(roots.sys + "/class/tty/" + name + "/type") << type << "\n";
  }
};

TEST(SerialPorts, ListsTheDevicesWithAUartOrAnAdapterAndTheOneCom1Uses) {
  FakeMachine m;
  const std::string dev = m.roots.dev;
  const std::string byId = dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  // The whole text is compared, so order and column width count too: ttyUSB2 comes before ttyUSB10
  // by number, and the names are padded to the longest, ttyUSB10, plus two spaces. The setting is
  // a link, and the last line names the device it leads to.
  EXPECT_EQ(plat::SerialPortsReport(byId, m.roots),
            "Serial devices of this machine:\n"
            "  " + dev + "/ttyACM0   you may open it\n"
            "  " + dev + "/ttyS0     you may open it\n"
            "  " + dev + "/ttyS10    you may open it\n"
            "  " + dev + "/ttyUSB2   you may open it\n"
            "  " + dev + "/ttyUSB10  you may open it\n"
            "Names by adapter (" + dev + "/serial/by-id):\n"
            "  usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 -> " + dev + "/ttyUSB2\n"
            "  usb-Prolific_2303-if00-port0 -> nothing (the adapter is gone)\n"
            "COM1 is " + dev + "/ttyUSB2 (RZN_SERIAL=" + byId + ").\n");
}

TEST(SerialPorts, SaysWhichPortRznSerialSelects) {
  FakeMachine m;
  const std::string dev = m.roots.dev;
  // Four outcomes: no setting falls back to ttyS0, a "unix:" setting is a socket and is not looked
  // up in /dev, a missing device brings a suggestion from the list, and an existing device outside
  // the list is used but remarked on.
  struct Case {
    std::string setting, says;
  } cases[] = {
      {"", "COM1 is " + dev + "/ttyS0 (RZN_SERIAL is not set).\n"},
      {"unix:/tmp/com1", "COM1 is the virtual serial line of a simulator on the socket /tmp/com1 (RZN_SERIAL=unix:/tmp/com1).\n"},
      {dev + "/ttyUSB0", "COM1 would be " + dev + "/ttyUSB0 (RZN_SERIAL=" + dev +
                             "/ttyUSB0), but there is no such device: set RZN_SERIAL to one of the devices above, "
                             "e.g. RZN_SERIAL=" + dev + "/ttyACM0.\n"},
      {dev + "/console", "COM1 is " + dev + "/console (RZN_SERIAL=" + dev +
                             "/console), which is not one of the serial devices above: set RZN_SERIAL to one of them.\n"},
  };
  for (const auto& c : cases) {
    const std::string report = plat::SerialPortsReport(c.setting, m.roots);
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
  }
}

TEST(SerialPorts, ADeviceTheUserMayNotOpenComesWithTheAdvice) {
  FakeMachine m;
  // mkdtemp() creates the directory with mode 0700. Without this an ordinary user could not enter
  // it, and the other ports would be out of reach as well.
  ASSERT_EQ(::chmod(m.root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((m.roots.dev + "/ttyUSB2").c_str(), 0), 0);
  // Root passes the permission check whatever the mode says, so the report has to be made as an
  // ordinary user for the closed port to show.
  const std::string report = test::AsOrdinaryUser([&] { return plat::SerialPortsReport("", m.roots); });
  EXPECT_NE(report.find("/ttyUSB2   you may not open it: it belongs to user "), std::string::npos) << report;
  EXPECT_NE(report.find("mode ----------; its mode lets no user open it"), std::string::npos) << report;
  EXPECT_NE(report.find("/ttyUSB10  you may open it"), std::string::npos) << report;
}

TEST(SerialPorts, AMachineWithoutSerialDevicesSaysSo) {
  FakeMachine m;
  // The type files in /sys stay in place, so this also checks that a UART known there is not
  // listed without its device in /dev.
  fs::remove_all(m.roots.dev);
  fs::create_directories(m.roots.dev);
  EXPECT_EQ(plat::SerialPortsReport("", m.roots),
            "No serial device found on this machine (is the USB serial adapter plugged in?).\n"
            "COM1 would be " + m.roots.dev + "/ttyS0 (RZN_SERIAL is not set), but there is no such device.\n");
}

}  // namespace
