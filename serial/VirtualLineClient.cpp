// The PC side of the virtual serial line (see VirtualLine.h for the messages).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "serial/SerialLine.h"
#include "serial/VirtualLine.h"
#include "serial/VirtualLineSocket.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds are cut down, so less than one left gives 0, which the callers take as expired.
int MsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Bytes go from the socket into raw_, are cut into messages in pending_, and a modem message takes
// effect only when the data bytes before it have been read. The caller so sees bytes and line
// changes in the order the device sent them. read, dataReady, modemStatus and waitEvent pump the
// socket themselves; lost() does not and tells only what an earlier call found. The object owns
// fd_ and closes it when destroyed.
class VirtualSerialLine : public SerialLine {
 public:
  VirtualSerialLine(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~VirtualSerialLine() override { ::close(fd_); }

  // Announces the PC's lines (both down) and waits for the device's first modem message.
  bool start() {
    if (!sendMessage(vline::Modem, mcr_)) return false;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(vline::FirstModemTimeoutMs);
    // Data that arrives ahead of the first modem message stays in pending_ for read().
    while (!sawModem_) {
      if (eof_) {
        error_ = name_ + ": the simulator closed the connection at once";
        return false;
      }
      int left = MsLeft(deadline);
      if (left == 0) {
        error_ = name_ + ": the simulator did not report its modem lines within one second"
                         " (is it serving another program?)";
        return false;
      }
      pump(left);
    }
    return true;
  }

  bool setLine(std::uint8_t params) override { return sendMessage(vline::Line, params); }

  // Puts the kind before each byte: 18 3F goes out as 'D' 18 'D' 3F, handed over in one piece.
  bool write(const std::uint8_t* data, std::size_t n) override {
    std::vector<std::uint8_t> out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(vline::Data);
      out.push_back(data[i]);
    }
    return sendBytes(out.data(), out.size());
  }

  int read(int timeoutMs) override {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    // A first look without waiting, so that a byte already there is returned even with a timeout
    // of 0.
    pump(0);
    for (;;) {
      if (headIsData()) {
        std::uint8_t b = pending_.front().second;
        pending_.pop_front();
        // Modem messages right behind the byte take effect now: with 'D' 41, 'M' 10, 'D' 42
        // pending, CTS shows as up once 41 has been read.
        settle();
        return b;
      }
      // Tested after the data, so bytes received before the end are still delivered ahead of -2.
      if (eof_) return -2;
      int left = MsLeft(deadline);
      if (left == 0) return -1;
      pump(left);
    }
  }

  bool dataReady() override {
    pump(0);
    return headIsData();
  }

  bool txEmpty() override { return true; }  // a data message counts as sent once written

  bool setModemControl(std::uint8_t mcr) override {
    mcr &= modem::OutputLines;
    // Unchanged lines send no message; the result then tells only whether the connection is known
    // to be lost.
    if (mcr == mcr_) return !eof_;
    mcr_ = mcr;
    return sendMessage(vline::Modem, mcr_);
  }

  std::uint8_t modemStatus() override {
    pump(0);
    reported_ = linesNow();
    return reported_;
  }

  // Compares with what modemStatus() last returned, not with the lines at entry, so a change
  // between the two calls is not missed. It keeps returning true until the byte is read or
  // modemStatus() is called. A lost connection counts as a change if any line was reported up.
  bool waitEvent(int timeoutMs) override {
    pump(0);
    if (headIsData() || linesNow() != reported_) return true;
    if (eof_) return false;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
      int left = MsLeft(deadline);
      if (left == 0) return false;
      pump(left);
      if (headIsData() || linesNow() != reported_) return true;
      if (eof_) return false;
    }
  }

  bool lost() const override { return eof_; }
  std::string error() const override { return error_; }

 private:
  // After the connection ends the lines read as down, but only once no unread data byte is left.
  std::uint8_t linesNow() const { return eof_ && !headIsData() ? 0 : msr_; }
  bool headIsData() const { return !pending_.empty() && pending_.front().first == vline::Data; }

  // Reads what the socket has (waiting at most timeoutMs for it), cuts it into messages and
  // applies the modem messages that no unread byte stands before.
  void pump(int timeoutMs) {
    if (!eof_) {
      bool wasEof = eof_;
      vline::ReadSome(fd_, raw_, timeoutMs, eof_);
      if (eof_ && !wasEof) error_ = name_ + ": the simulator ended the connection";
    }
    // A single byte left over waits in raw_ for its other half: of 3 bytes, one message is cut and
    // one byte stays.
    while (raw_.size() >= 2) {
      std::uint8_t kind = raw_[0], value = raw_[1];
      raw_.erase(raw_.begin(), raw_.begin() + 2);
      if (kind == vline::Data || kind == vline::Modem) pending_.emplace_back(kind, value);
      if (kind == vline::Modem) sawModem_ = true;
      // Any other kind (a line message from the device included) is skipped.
    }
    settle();
  }

  void settle() {
    while (!pending_.empty() && pending_.front().first == vline::Modem) {
      msr_ = pending_.front().second & modem::InputLines;
      pending_.pop_front();
    }
  }

  bool sendMessage(std::uint8_t kind, std::uint8_t value) {
    std::uint8_t m[2] = {kind, value};
    return sendBytes(m, 2);
  }

  bool sendBytes(const std::uint8_t* p, std::size_t n) {
    if (eof_) {
      error_ = name_ + ": the simulator ended the connection";
      return false;
    }
    std::string why;
    if (vline::WriteAll(fd_, p, n, why)) return true;
    error_ = name_ + ": " + why;
    // A failed write also ends reading from the socket; messages already in pending_ can still be
    // read.
    eof_ = true;
    return false;
  }

  int fd_;
  std::string name_;
  std::deque<std::uint8_t> raw_;
  std::deque<std::pair<std::uint8_t, std::uint8_t>> pending_;  // received, not yet handled
  bool eof_ = false;
  bool sawModem_ = false;
  std::uint8_t msr_ = 0;  // the device's lines as of the next unread byte
  std::uint8_t reported_ = 0;  // what modemStatus() last returned
  std::uint8_t mcr_ = 0;
  std::string error_;
};

}  // namespace

OpenResult OpenVirtualLine(const std::string& socketPath) {
  OpenResult r;
  const std::string name = "unix:" + socketPath;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs a closing zero, which the zeroed addr supplies, so on Linux 107 of the 108
  // characters are usable.
  if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) {
    r.error = name + ": not a usable socket path (empty or longer than " +
              std::to_string(sizeof addr.sun_path - 1) + " characters)";
    return r;
  }
  std::memcpy(addr.sun_path, socketPath.data(), socketPath.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    r.error = name + ": " + vline::ErrnoText(errno);
    return r;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Kept at once, because close() may change errno.
    int err = errno;
    ::close(fd);
    r.error = name + ": cannot connect (" + vline::ErrnoText(err) + ")";
    // ENOENT means there is no socket file, ECONNREFUSED that nobody listens on it.
    if (err == ENOENT || err == ECONNREFUSED) r.error += "; is the simulator running?";
    // A non-blocking connect returns EAGAIN instead of waiting when the listen queue is full.
    if (err == EAGAIN) r.error += "; the simulator takes no more connections";
    return r;
  }
  return StartedLine(std::make_unique<VirtualSerialLine>(fd, name));
}

}  // namespace plat
