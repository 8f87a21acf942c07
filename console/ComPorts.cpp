// The serial port module: rings, XON/XOFF, the port table.
#include "console/ComPorts.h"

#include <algorithm>
#include <cstdlib>

namespace con {
namespace {

// Moves bytes between two serial lines and the callers' ring buffers, in the program's own thread.
// The reading and status operations first drain the line through receive, which hands each byte to
// store; store takes it as flow control or puts it in the ring, and flowCheck then decides whether
// this side must send XOFF or XON. The constructor hooks the same drain into the console's idle
// work. Reading and sending need a comopen first, while comsetup may come before it. The port
// keeps only a view of the caller's buffer.
constexpr int WaitSliceMs = 1;  // the waits of the module sleep this long between looks

// UART line status bits.
constexpr int DataReady = 0x01, HoldingEmpty = 0x20, TransmitterEmpty = 0x40;

}  // namespace

std::string ComLineName(int port) {
  const char* env = std::getenv(port == 0 ? "RZN_SERIAL" : "RZN_SERIAL2");
  if (env && *env) return env;
  return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

plat::OpenResult OpenComLine(int port) {
  if (port == 0) return plat::OpenSerialLine();
  return plat::OpenSerialLine(ComLineName(port));
}

ComPorts::ComPorts(Console& console, LineOpener opener, LineNamer namer)
    : console_(console), opener_(std::move(opener)), namer_(std::move(namer)) {
  // The callback captures this, so the destructor has to remove it before the ports are gone.
  console_.setIdleWork([this] { receive(); });
}

ComPorts::~ComPorts() {
  console_.setIdleWork(nullptr);
  for (int n = 0; n < PortCount; ++n) comclose(n);
}

ComPorts::Port& ComPorts::port(int n) {
  // untrapped does not return, so the index below is always 0 or 1.
  if (n < 0 || n >= PortCount) console_.untrapped(err::BadPort);
  return ports_[static_cast<std::size_t>(n)];
}

// The top three bits halve the divisor with each step up: 7 gives 12, 5 gives 48, and 0 gives
// 1536, which is cut to 1047.
int ComPorts::comdivisor(std::uint8_t params) { return std::min(12 << (7 - ((params >> 5) & 7)), 1047); }

int ComPorts::comopen(int n, std::span<std::uint8_t> buffer) {
  Port& p = port(n);
  if (p.flags & comflag::Open) return -1;
  if (buffer.size() < 2) console_.untrapped(err::BadBuffer);
  plat::OpenResult r = opener_(n);
  if (!r.line) {
    p.error = r.error;
    return -2;
  }
  p.line = std::move(r.line);
  // An assignment, not an OR: XonXoff, Held and the rest from an earlier use are cleared, so
  // comflow has to be called again after each opening.
  p.flags = comflag::Open;
  p.ring = buffer;
  p.readPos = p.writePos = 0;
  p.error.clear();
  p.line->setModemControl(plat::modem::DTR | plat::modem::RTS);  // a line without modem lines goes on without
  // Refused parameters do not fail the opening: the result is still 0 and only comerror tells.
  if (p.params >= 0 && !p.line->setLine(static_cast<std::uint8_t>(p.params))) p.error = p.line->error();
  comflush(n);  // what came before the opening is not the program's
  return 0;
}

bool ComPorts::comsetup(int n, std::uint8_t params) {
  Port& p = port(n);
  p.params = params;
  if (!p.line) return true;
  if (p.line->setLine(params)) return true;
  p.error = p.line->error();
  return false;
}

void ComPorts::comflow(int n, bool on) {
  Port& p = port(n);
  // Bytes that have already arrived are stored under the old mode before it changes.
  receive(p);
  if (on) {
    p.flags |= comflag::XonXoff;
  } else {
    // Held must go too: with handling off, store keeps a later XON as data, and nothing there
    // would release the sender.
    p.flags &= static_cast<std::uint16_t>(~(comflag::XonXoff | comflag::Held));
    // The owed XON is sent here because flowCheck returns at once when handling is off.
    if (p.flags & comflag::XoffSent) {
      send(p, XON);
      p.flags &= static_cast<std::uint16_t>(~comflag::XoffSent);
    }
  }
  flowCheck(p);
}

void ComPorts::receive() {
  for (Port& p : ports_) receive(p);
}

void ComPorts::receive(Port& p) {
  if (!(p.flags & comflag::Open) || !p.line) return;
  while (p.line->dataReady()) {
    int b = p.line->read(0);
    if (b < 0) break;
    store(p, static_cast<std::uint8_t>(b));
  }
  if (p.line->lost() && p.error.empty()) p.error = p.line->error();
}

void ComPorts::store(Port& p, std::uint8_t byte) {
  if ((p.flags & comflag::XonXoff) && (byte == XON || byte == XOFF)) {
    if (byte == XON) p.flags &= static_cast<std::uint16_t>(~comflag::Held);
    else p.flags |= comflag::Held;
  } else {
    // The slot at writePos is always free. In a ring of 4 with readPos 0 and writePos 3, this byte
    // wraps writePos to 0, readPos moves to 1, and 3 bytes stay unread.
    p.ring[p.writePos] = byte;
    p.writePos = advance(p, p.writePos);
    if (p.writePos == p.readPos) {  // full: the oldest byte goes
      p.readPos = advance(p, p.readPos);
      p.flags |= comflag::Overrun;
    }
  }
  flowCheck(p);
}

void ComPorts::flowCheck(Port& p) {
  if (!(p.flags & comflag::XonXoff) || !(p.flags & comflag::Open)) return;
  const std::size_t size = p.ring.size();
  const std::size_t count = p.writePos >= p.readPos ? p.writePos - p.readPos : p.writePos + size - p.readPos;
  // With 256 bytes, XOFF goes out at 192 unread and XON at 64 or fewer; the gap keeps the two from
  // alternating. Below 4 bytes quarter is 0 and the count never reaches size, so no XOFF is sent.
  const std::size_t quarter = size / 4;
  if ((p.flags & comflag::XoffSent) && count <= quarter) {
    send(p, XON);
    p.flags &= static_cast<std::uint16_t>(~comflag::XoffSent);
  }
  if (!(p.flags & comflag::XoffSent) && count >= size - quarter) {
    send(p, XOFF);
    p.flags |= comflag::XoffSent;
  }
}

void ComPorts::send(Port& p, std::uint8_t byte) {
  if (!p.line) return;
  plat::Clock& clock = console_.machine().clock();
  const std::uint64_t start = clock.nowMs();
  // Held is not looked at, since the other side may itself be waiting for this XON. After the
  // time-out the byte is written anyway.
  while (!p.line->txEmpty() && !p.line->lost() && clock.nowMs() - start < PutTimeoutMs)
    console_.machine().sleepMs(WaitSliceMs);  // shows the screen, then sleeps
  if (!p.line->write(byte)) p.error = p.line->error();
}

bool ComPorts::comrdy(int n) {
  Port& p = port(n);
  receive(p);
  return (p.flags & comflag::Open) && p.readPos != p.writePos;
}

int ComPorts::comgetc(int n) {
  Port& p = port(n);
  receive(p);
  if (!(p.flags & comflag::Open) || p.readPos == p.writePos) return -1;
  std::uint8_t b = p.ring[p.readPos];
  p.readPos = advance(p, p.readPos);
  flowCheck(p);
  return b;
}

bool ComPorts::comtxrdy(int n) {
  Port& p = port(n);
  receive(p);
  return p.line && !(p.flags & comflag::Held) && p.line->txEmpty() && !p.line->lost();
}

bool ComPorts::computc(int n, std::uint8_t byte) { return computs(n, std::span<const std::uint8_t>(&byte, 1)); }

bool ComPorts::computs(int n, std::span<const std::uint8_t> bytes) {
  Port& p = port(n);
  if (!p.line) return false;
  plat::Clock& clock = console_.machine().clock();
  const std::uint64_t start = clock.nowMs();
  for (;;) {
    // Draining inside the loop is what picks up the XON that clears Held.
    receive(p);
    if (p.line->lost()) return false;
    if (!(p.flags & comflag::Held) && p.line->txEmpty()) break;
    if (clock.nowMs() - start >= PutTimeoutMs) {
      p.error = (p.flags & comflag::Held) ? "no XON from the other side" : "the transmitter does not get empty";
      return false;
    }
    console_.machine().sleepMs(WaitSliceMs);  // shows the screen, then sleeps
  }
  // Held was checked once for the whole span, so an XOFF arriving during this write does not stop
  // its remaining bytes.
  if (p.line->write(bytes.data(), bytes.size())) return true;
  p.error = p.line->error();
  return false;
}

void ComPorts::comflush(int n) {
  Port& p = port(n);
  // Empties the line as well, so bytes still waiting there are dropped with those in the ring; XON
  // and XOFF among them still count when handling is on.
  receive(p);
  p.readPos = p.writePos = 0;
  p.flags &= static_cast<std::uint16_t>(~comflag::Overrun);
  flowCheck(p);
}

int ComPorts::comstatus(int n) {
  Port& p = port(n);
  receive(p);
  if (!p.line) return 0;
  int lsr = (p.line->dataReady() ? DataReady : 0) | (p.line->txEmpty() ? HoldingEmpty | TransmitterEmpty : 0);
  return lsr * 256 + p.line->modemStatus();
}

void ComPorts::comclose(int n) {
  Port& p = port(n);
  if (!(p.flags & comflag::Open)) return;
  // params and error survive the closing, so a later comopen applies the same set-up again.
  p.flags &= static_cast<std::uint16_t>(~comflag::Open);
  if (p.line) p.line->setModemControl(0);  // DTR and RTS off
  p.line.reset();
  p.ring = {};
}

bool ComPorts::comwait(int n, int ms) {
  Port& p = port(n);
  plat::Clock& clock = console_.machine().clock();
  const std::uint64_t deadline = clock.nowMs() + static_cast<std::uint64_t>(std::max(ms, 0));
  console_.machine().present();
  while (!comrdy(n)) {
    const std::uint64_t now = clock.nowMs();
    if (now >= deadline || !p.line || p.line->lost()) return false;
    // Blocks for data only: changes of the modem lines, which the port module does not look
    // at, do not wake it.
    const int b = p.line->read(static_cast<int>(deadline - now));
    if (b >= 0) {
      // This byte bypassed receive, so it goes through store for the same rules. If it was an XON
      // or XOFF the ring stays empty and the loop waits out the rest.
      store(p, static_cast<std::uint8_t>(b));
    } else if (b == -1 && clock.nowMs() < deadline) {
      // The line's own clock ran out first: the rest of the wait on the program's clock.
      clock.sleepMs(deadline - clock.nowMs());
    }
  }
  return true;
}

const std::string& ComPorts::comerror(int n) { return port(n).error; }

std::string ComPorts::comtracefailure(int n) {
  Port& p = port(n);
  return p.line ? p.line->traceFailure() : std::string();
}

bool ComPorts::comlost(int n) {
  Port& p = port(n);
  receive(p);
  return p.line && p.line->lost();
}

std::string ComPorts::comdevice(int n) {
  // Called only for its check of the port number.
  port(n);
  return namer_(n);
}

std::string ComPorts::comname(int n) { return "COM" + std::to_string(n + 1) + " (" + comdevice(n) + ")"; }

std::uint16_t ComPorts::comflags(int n) { return port(n).flags; }

}  // namespace con
