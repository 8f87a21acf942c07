/*
 * Converts between a LineFormat and termios settings, using one table of bit rates and one of word
 * lengths. The setters only edit the structure they are given; applying it to a device is left to
 * the caller. RunsLineFormat builds its wanted settings with SetLineFormat, so setting and
 * checking follow the same rules.
 */
#include "serial/TermiosFormat.h"

#include <iterator>

namespace plat {
namespace {

constexpr struct {
  speed_t speed;
  int rate;
} Rates[] = {{B110, 110}, {B150, 150}, {B300, 300}, {B600, 600}, {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}};

constexpr int FewestDataBits = 5;
constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};

// A rate missing from the table is taken as 9600.
speed_t SpeedOf(int bitRate) {
  for (auto r : Rates)
    if (r.rate == bitRate) return r.speed;
  return B9600;
}

}  // namespace

void MakeRawLine(termios& t) {
  ::cfmakeraw(&t);
  // cfmakeraw leaves IXOFF, IXANY and INPCK as they were.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

void SetLineFormat(termios& t, const LineFormat& f) {
  ::cfsetispeed(&t, SpeedOf(f.bitRate));
  ::cfsetospeed(&t, SpeedOf(f.bitRate));
  // Old bits must go first: on Linux, CS7 ORed onto CS6 would read as CS8.
  t.c_cflag &= ~LineControlBits;
  // dataBits must be 5 to 8; 8 - 5 = 3 picks CS8.
  t.c_cflag |= Sizes[f.dataBits - FewestDataBits] | CLOCAL | CREAD;
  if (f.parity) t.c_cflag |= PARENB | (f.evenParity ? 0 : PARODD);
  if (f.stopBits == 2) t.c_cflag |= CSTOPB;
}

bool RunsLineFormat(const termios& t, const LineFormat& f) {
  termios wanted = t;
  SetLineFormat(wanted, f);
  return (t.c_cflag & LineControlBits) == (wanted.c_cflag & LineControlBits) &&
         ::cfgetospeed(&t) == SpeedOf(f.bitRate) && ::cfgetispeed(&t) == SpeedOf(f.bitRate);
}

std::string FormatOf(const termios& t) {
  std::string rate = "?";
  for (auto r : Rates)
    if (::cfgetospeed(&t) == r.speed) rate = std::to_string(r.rate);
  int bits = 8;
  for (std::size_t i = 0; i < std::size(Sizes); ++i)
    if ((t.c_cflag & CSIZE) == Sizes[i]) bits = FewestDataBits + static_cast<int>(i);
  const char* parity = !(t.c_cflag & PARENB) ? "N" : (t.c_cflag & PARODD) ? "O" : "E";
  return rate + " " + std::to_string(bits) + parity + ((t.c_cflag & CSTOPB) ? "2" : "1") +
         ((t.c_cflag & CRTSCTS) ? " with RTS/CTS flow control" : "") + ((t.c_cflag & HUPCL) ? " with hang-up" : "");
}

}  // namespace plat
