/*
 * Turns a terminal descriptor into line, data, timeout and closed events, and writes bytes back to
 * it one at a time. open() has to succeed first, as it picks the descriptor and decides whether
 * the line settings are the PC side's or the box's own. nextBefore() hands out one event per call,
 * from the bytes waiting in rx_ first and only then from the device. Once closed_ is set it stays
 * set, and later calls give Closed at once.
 */
#include "sim/pontosim/TtyWire.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "serial/TermiosFormat.h"

namespace pontosim {
namespace {

constexpr std::string_view FdPrefix = "/dev/fd/";
constexpr speed_t Speeds[] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};  // rate bits 0 .. 7
constexpr int RateShift = 5;
constexpr int EightBits = 0x03, TwoStops = 0x04, ParityOn = 0x08, EvenParity = 0x10;
constexpr int ReadChunk = 256;

// -1 for a name that is not /dev/fd/N.
int InheritedFd(const std::string& path) {
  if (path.rfind(FdPrefix, 0) != 0 || path.size() == FdPrefix.size()) return -1;
  int fd = 0;
  for (char ch : path.substr(FdPrefix.size())) {
    // The limit is tested before the multiplication, so fd reaches at most 10,000,009 and cannot
    // overflow an int.
    if (ch < '0' || ch > '9' || fd > 1'000'000) return -1;
    fd = fd * 10 + (ch - '0');
  }
  return fd;
}

}  // namespace

int LineParamsOf(const termios& t) {
  const speed_t speed = cfgetospeed(&t);
  const auto* at = std::find(std::begin(Speeds), std::end(Speeds), speed);
  if (at == std::end(Speeds)) return -1;
  // The table index is the rate code: 2400 bit/s is 5, so A0H; with 8 bits (03H) and two stop bits
  // (04H) the byte is A7H.
  int p = static_cast<int>(at - std::begin(Speeds)) << RateShift;
  if ((t.c_cflag & CSIZE) == CS8) p |= EightBits;
  if (t.c_cflag & CSTOPB) p |= TwoStops;
  if (t.c_cflag & PARENB) p |= ParityOn | ((t.c_cflag & PARODD) ? 0 : EvenParity);
  return p;
}

TtyWire::~TtyWire() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool TtyWire::fail(const std::string& what) {
  error_ = what + " (" + std::strerror(errno) + ")";
  return false;
}

bool TtyWire::open(const std::string& path, std::uint8_t ownLine) {
  const int inherited = InheritedFd(path);
  owned_ = inherited < 0;
  fd_ = owned_ ? ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : inherited;
  if (fd_ < 0) return fail(path + " cannot be opened");
  // On a number that is not open the fcntl calls fail, so this tests the descriptor as well as
  // making it non-blocking.
  if (!owned_ && ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK) != 0)
    return fail(path + " is no descriptor this program was started with");
  if (::isatty(fd_) != 1) return fail(path + " is no terminal device");
  ptyMaster_ = ::ptsname(fd_) != nullptr;
  if (ptyMaster_) return true;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail(path + ": the line settings cannot be read");
  plat::MakeRawLine(t);
  plat::SetLineFormat(t, plat::DecodeLineParams(ownLine));
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(path + ": the line cannot be set up");
  return true;
}

int TtyWire::lineNow() const {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return -1;
  return LineParamsOf(t);
}

plat::VirtualLineEvent TtyWire::nextBefore(TimePoint deadline) {
  using Ev = plat::VirtualLineEvent;
  for (;;) {
    if (closed_) return {Ev::Closed, 0};
    if (!rx_.empty()) {
      // The line as it was set up when the byte came: reported before the byte.
      if (const int line = lineNow(); line >= 0 && line != line_) {
        // The byte stays in rx_ for the next call. line_ starts at -2, which lineNow never gives,
        // so the first byte with known settings brings a Line event.
        line_ = line;
        return {Ev::Line, static_cast<std::uint8_t>(line)};
      }
      const std::uint8_t b = rx_.front();
      rx_.pop_front();
      return {Ev::Data, b};
    }
    // A deadline already past must become 0, since poll takes a negative time as no limit. After
    // EINTR the time left is worked out again.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (r == 0) return {Ev::Timeout, 0};
    if (r < 0) {
      if (errno == EINTR) continue;
      closed_ = true;
      continue;
    }
    std::uint8_t buf[ReadChunk];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) rx_.insert(rx_.end(), buf, buf + n);
    else if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;  // EIO: the PC closed its end
  }
}

bool TtyWire::send(std::uint8_t byte) {
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Output is full: wait up to a second for room, then give the byte up.
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    return false;
  }
}

}  // namespace pontosim
