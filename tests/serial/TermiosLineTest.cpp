// The termios backend on a pseudo-terminal: the test holds the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "serial/SerialLine.h"
#include "tests/serial/Unprivileged.h"

namespace {

// Owns both ends. The slave stays open next to the backend's own descriptor, so the terminal
// outlives a closed line and its settings can be read at any time.
struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char buf[128];
    // EXPECT and not ASSERT, because ASSERT returns from the function it stands in, which a
    // constructor does not allow.
    EXPECT_EQ(::openpty(&master, &slave, buf, nullptr, nullptr), 0);
    name = buf;
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  // The settings belong to the terminal and not to a descriptor, so this one shows what the
  // backend set through its own.
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // Returns the byte as 0 to 255, or -1 on timeout or failure, so a received 0xFF is 255 and
  // cannot be taken for a failure.
  int readMaster(int timeoutMs) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    std::uint8_t b;
    return ::read(master, &b, 1) == 1 ? b : -1;
  }
};

TEST(TermiosLine, CarriesRawBytesBothWays) {
  Pty pty;
  auto r = plat::OpenSerialLine(pty.name);
  ASSERT_TRUE(r.line) << r.error;
  auto& line = *r.line;
  // Bytes a terminal in its usual mode might change or swallow: CR and LF, XON (0x11) and XOFF
  // (0x13), and the extremes 0xFF and 0x00.
  const std::uint8_t out[] = {0x1B, 0x0D, 0x0A, 0x11, 0x13, 0xFF, 0x00};
  ASSERT_TRUE(line.write(out, sizeof out));
  for (std::uint8_t b : out) EXPECT_EQ(pty.readMaster(1000), b);  // no CR/LF mapping, no XON/XOFF

  EXPECT_EQ(line.read(0), -1);
  // On the way in, a cooked terminal would turn 0x0D into 0x0A, take 0x13 as a request to stop
  // output, and make an interrupt signal of 0x03.
  const std::uint8_t in[] = {0x3F, 0x0D, 0x13, 0x03};
  ASSERT_EQ(::write(pty.master, in, sizeof in), static_cast<ssize_t>(sizeof in));
  EXPECT_TRUE(line.waitEvent(1000));
  EXPECT_TRUE(line.dataReady());
  for (std::uint8_t b : in) EXPECT_EQ(line.read(1000), b);
  EXPECT_EQ(line.read(10), -1);
}

TEST(TermiosLine, TakesTheLineParameterByteAndReadsItBack) {
  Pty pty;
  auto r = plat::OpenTermiosLine(pty.name);
  ASSERT_TRUE(r.line) << r.error;
  // Finds out by trial whether this system's pseudo-terminal keeps a parity bit, so the cases
  // below know which result to expect.
  termios probe = pty.settings();
  probe.c_cflag |= PARENB;
  ::tcsetattr(pty.slave, TCSANOW, &probe);
  const bool ptyKeepsParity = pty.settings().c_cflag & PARENB;
  // A case names the bits that must be on and those that must be off; a bit in neither, such as
  // PARODD for 0xA7, is not checked. 0x03 has zero speed bits, which stand for 110 baud.
  struct Case {
    std::uint8_t params;
    speed_t speed;
    tcflag_t set, clear;
  } cases[] = {
      {0xA7, B2400, CS8 | CSTOPB, PARENB},
      {0xAB, B2400, CS8 | PARENB | PARODD, CSTOPB},
      {0xFB, B9600, CS8 | PARENB, PARODD | CSTOPB},
      {0x03, B110, CS8, PARENB | CSTOPB},
  };
  for (const auto& c : cases) {
    if ((c.set & PARENB) && !ptyKeepsParity) {
      // A pseudo-terminal drops the parity bits; the read-back catches it and says so.
      EXPECT_FALSE(r.line->setLine(c.params));
      EXPECT_NE(r.line->error().find("set up as " + plat::DecodeLineParams(c.params).text() + ", the device runs"),
                std::string::npos)
          << r.line->error();
      continue;
    }
    ASSERT_TRUE(r.line->setLine(c.params)) << r.line->error();
    termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed) << int(c.params);
    // For 0xA7 the mask is CS8, CSTOPB and PARENB, and the result must be CS8 and CSTOPB alone.
    EXPECT_EQ(t.c_cflag & (c.set | c.clear | CSIZE), c.set) << int(c.params);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & HUPCL);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  }
}

TEST(TermiosLine, APseudoTerminalHasNoModemLines) {
  Pty pty;
  auto r = plat::OpenTermiosLine(pty.name);
  ASSERT_TRUE(r.line) << r.error;
  // The kernel offers no modem line requests on a pseudo-terminal, so raising DTR and RTS is
  // refused, while reading the status just gives 0.
  EXPECT_FALSE(r.line->setModemControl(plat::modem::DTR | plat::modem::RTS));
  EXPECT_NE(r.line->error().find("no modem lines"), std::string::npos);
  EXPECT_EQ(r.line->modemStatus(), 0);
  EXPECT_FALSE(r.line->waitEvent(5));  // nothing happens, and it does not hang
  EXPECT_TRUE(r.line->txEmpty());
}

TEST(TermiosLine, ASecondProgramOnThePortIsRefused) {
  Pty pty;
  auto first = plat::OpenTermiosLine(pty.name);
  ASSERT_TRUE(first.line) << first.error;
  // The same process can stand in for a second program, because a flock() lock belongs to the open
  // file and not to the process.
  auto second = plat::OpenTermiosLine(pty.name);
  EXPECT_FALSE(second.line);
  EXPECT_NE(second.error.find(pty.name), std::string::npos) << second.error;
  // Either text may come: the exclusive mode set by the first line makes a second open fail as
  // busy, but a privileged process gets past that and meets the lock instead.
  EXPECT_TRUE(second.error.find("busy") != std::string::npos || second.error.find("in use") != std::string::npos)
      << second.error;
  // The test's own slave descriptor keeps the terminal alive, so its exclusive mode does not end
  // by itself. The third open works only if closing the line lifted both that mode and the lock.
  first.line.reset();
  auto third = plat::OpenTermiosLine(pty.name);
  EXPECT_TRUE(third.line) << third.error;
}

TEST(TermiosLine, DoesNotBecomeTheControllingTerminal) {
  // tcgetsid() fails with -1 on a terminal that is not the caller's controlling one, which is the
  // result expected at the end.
  Pty pty;
  auto r = plat::OpenTermiosLine(pty.name);
  ASSERT_TRUE(r.line) << r.error;
  // A process without a controlling terminal would acquire this one on open without O_NOCTTY;
  // the test process may have one of its own, so look at the pty's session instead.
  EXPECT_EQ(::tcgetsid(pty.slave), -1);
}

TEST(TermiosLine, SaysWhyADeviceCannotBeOpened) {
  auto missing = plat::OpenSerialLine("/dev/ttyRZN-missing");
  EXPECT_FALSE(missing.line);
  EXPECT_NE(missing.error.find("/dev/ttyRZN-missing: no such device"), std::string::npos) << missing.error;

  // /dev/null exists and opens without trouble, so it gets past the open and is turned away by the
  // terminal check.
  auto notTty = plat::OpenSerialLine("/dev/null");
  EXPECT_FALSE(notTty.line);
  EXPECT_NE(notTty.error.find("not a serial device"), std::string::npos) << notTty.error;
}

TEST(TermiosLine, APortTheUserMayNotOpenSaysAnAdministratorMustChangeIt) {
  Pty pty;
  // Run as root, the test opens the pty as nobody: root's own port. Otherwise the port is the
  // user's, and no one may open it.
  const bool asRoot = ::geteuid() == 0;
  // Changing the mode through the descriptor changes the node in /dev/pts. As root, 0600 is enough
  // to shut out the ordinary user; otherwise the user owns the port, and 0600 would still let them
  // in, so no bits are left.
  ASSERT_EQ(::fchmod(pty.slave, asRoot ? 0600 : 0000), 0);
  if (asRoot) {
    ASSERT_EQ(::fchown(pty.slave, 0, 0), 0);
  }
  // Only the error text is handed back, so a line that did open would be closed again inside the
  // call.
  const std::string error = test::AsOrdinaryUser([&] { return plat::OpenTermiosLine(pty.name).error; });
  EXPECT_NE(error.find(pty.name + ": permission denied; it belongs to user "), std::string::npos) << error;
  EXPECT_NE(error.find(asRoot ? "mode crw-------; only its owner root may open it"
                              : "mode c---------; its mode lets no user open it"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("an administrator must change that (a udev rule"), std::string::npos) << error;
  // No group has read and write here, so advice to join one would not help.
  EXPECT_EQ(error.find("usermod"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(TermiosLine, AnOtherEndThatGoesAwayIsALostLine) {
  Pty pty;
  auto r = plat::OpenTermiosLine(pty.name);
  ASSERT_TRUE(r.line) << r.error;
  ::close(pty.master);
  // Marks the master as closed, so the destructor does not close the same number again, which may
  // by then belong to another file.
  pty.master = -1;
  // Closing the master hangs up the slave side, even though the test still holds a slave
  // descriptor. The wait ends with -2 for a lost line, not with the -1 of a timeout.
  EXPECT_EQ(r.line->read(5000), -2);  // at once, not after the 5 s
  EXPECT_TRUE(r.line->lost());
  EXPECT_NE(r.line->error().find(pty.name + ": the serial line is gone"), std::string::npos) << r.line->error();
  EXPECT_FALSE(r.line->write(0x18));
}

}  // namespace
