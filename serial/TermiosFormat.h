// Line parameters as termios settings: a LineFormat written into a termios structure, and a
// termios structure told back as "2400 8N2" for messages.
#pragma once

#include <termios.h>

#include <string>

#include "serial/SerialLine.h"

namespace plat {

// The control bits a line set-up decides, and compares when it is read back.
constexpr tcflag_t LineControlBits = CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS;

// Raw 8-bit input and output without flow control, echo, signals or line editing; a read
// returns at once (VMIN 0, VTIME 0); no hang-up on close; the modem lines do not gate reading.
void MakeRawLine(termios& t);

// Sets bit rate, word length, parity and stop bits of f into t (and clears flow control).
void SetLineFormat(termios& t, const LineFormat& f);

// True when t runs f: the same control bits and bit rate both ways.
bool RunsLineFormat(const termios& t, const LineFormat& f);

// "2400 8N2", with " with RTS/CTS flow control" or " with hang-up" where set.
std::string FormatOf(const termios& t);

}  // namespace plat
