// COM1 as a serial device of the system, through termios and the modem-line ioctls.
//
// Opened without becoming the controlling terminal, for exclusive use (TIOCEXCL against other
// openers, an flock against other programs that lock ports), with DTR and RTS dropped at once
// (Linux raises both on open), raw 8-bit input and output, no flow control, no hang-up on
// close. Every set-up is read back and compared.
//
// Every wait blocks in poll() with the time the wait has left. Waiting for a change of the
// input lines uses TIOCMIWAIT in a helper thread where the driver offers it (the thread wakes
// the waiter through an eventfd); where it does not, the waiter looks at the lines every few
// milliseconds. A device that vanishes (EIO, a USB adapter pulled out) ends every wait at once
// with "the serial line is gone".
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "serial/SerialAccess.h"
#include "serial/SerialCalls.h"
#include "serial/SerialLine.h"
#include "serial/TermiosFormat.h"

namespace plat {
namespace {

constexpr int PollSliceMs = 2;       // looking at the lines without TIOCMIWAIT
constexpr int RecheckSliceMs = 20;   // with TIOCMIWAIT: a change between two waits is caught
constexpr int WriteSlackMs = 2000;   // a write may take its bytes' wire time plus this
constexpr int ReadChunk = 256;
constexpr int MicrosPerMs = 1000;
constexpr std::uint8_t StartFormat = 0xE3;  // 9600 bit/s 8N1 until the program sets its own
constexpr int InputLineBits = TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR;
constexpr int OpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

std::string Errno(int err) { return std::strerror(err); }

const char* const ModemManagerHint =
    "if no program of yours uses it, a modem manager (ModemManager) may be holding the port: "
    "stop it (systemctl stop ModemManager) or tell it to leave the port alone";

std::string OpenFailure(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return path + ": no such device (is the serial adapter plugged in? RZN_SERIAL names the port)";
    case EBUSY:
      return path + ": busy, another program has it open for exclusive use; " + ModemManagerHint;
    case EACCES:
    case EPERM: {
      std::string advice = DeviceAccessAdvice(path);
      return path + ": permission denied" + (advice.empty() ? "" : "; " + advice);
    }
    default:
      return path + ": cannot be opened (" + Errno(err) + ")";
  }
}

// A failure that means the device itself is no longer there.
bool Vanished(int err) { return err == EIO || err == ENXIO || err == ENODEV; }

class TermiosSerialLine : public SerialLine {
 public:
  TermiosSerialLine(SerialCalls& io, int fd, std::string path) : io_(io), fd_(fd), path_(std::move(path)) {}

  ~TermiosSerialLine() override {
    stopWaiter();
    io_.ioctl(fd_, TIOCNXCL, nullptr);
    io_.close(fd_);
    if (evfd_ >= 0) io_.close(evfd_);
  }

  // Everything after a successful open(); false with error_ set.
  bool start() {
    if (io_.isatty(fd_) != 1) return fail(path_ + ": not a serial device");
    if (io_.flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return fail(path_ + ": in use by another program; " + ModemManagerHint);
      return failed("cannot be locked");
    }
    if (io_.ioctl(fd_, TIOCEXCL, nullptr) != 0) return failed("cannot be had for exclusive use");
    int bits = 0;
    if (io_.ioctl(fd_, TIOCMGET, &bits) == 0) {
      hasModemLines_ = true;
      bits &= ~(TIOCM_DTR | TIOCM_RTS);
      if (io_.ioctl(fd_, TIOCMSET, &bits) != 0) return failed("the modem lines cannot be set");
    } else if (Vanished(errno)) {
      return gone(errno);
    }
    termios t{};
    if (io_.tcgetattr(fd_, &t) != 0) return failed("the line settings cannot be read");
    MakeRawLine(t);
    if (io_.tcsetattr(fd_, TCSANOW, &t) != 0) return failed("the line cannot be set up");
    if (!setLine(StartFormat)) return false;
    io_.tcflush(fd_, TCIOFLUSH);
    if (hasModemLines_) startWaiter();
    return true;
  }

  bool setLine(std::uint8_t params) override {
    const LineFormat f = DecodeLineParams(params);
    if (lost_) return goneAgain();
    termios t{};
    if (io_.tcgetattr(fd_, &t) != 0) return failed("the line settings cannot be read");
    SetLineFormat(t, f);
    if (io_.tcsetattr(fd_, TCSADRAIN, &t) != 0) return failed(f.text() + " cannot be set");
    termios back{};
    if (io_.tcgetattr(fd_, &back) != 0) return failed("the line settings cannot be read back");
    if (!RunsLineFormat(back, f))
      return fail(path_ + ": the line was set up as " + f.text() + ", the device runs " + FormatOf(back));
    format_ = f;
    return true;
  }

  bool write(const std::uint8_t* data, std::size_t n) override {
    if (lost_) return goneAgain();
    const long wireMs = static_cast<long>(n) * format_.charMicros() / MicrosPerMs;
    const int err = WriteAllWithin(io_, fd_, data, n, static_cast<int>(wireMs) + WriteSlackMs);
    if (err == 0) return true;
    if (err == EAGAIN) return fail(path_ + ": the device takes no more data (is a flow control line holding it?)");
    return Vanished(err) ? gone(err) : failed("writing failed", err);
  }

  int read(int timeoutMs) override {
    const std::uint64_t deadline = deadlineIn(timeoutMs);
    while (!take(msLeft(deadline))) {
      if (lost_) return -2;
      if (msLeft(deadline) == 0) return -1;
    }
    std::uint8_t b = rx_.front();
    rx_.pop_front();
    return b;
  }

  bool dataReady() override { return take(0); }

  bool txEmpty() override {
    int lsr = 0;
    if (io_.ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) return (lsr & TIOCSER_TEMT) != 0;
    int queued = 0;
    return io_.ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0;
  }

  bool setModemControl(std::uint8_t mcr) override {
    if (lost_) return goneAgain();
    if (!hasModemLines_)
      return fail(path_ + " has no modem lines (DTR, RTS, CTS, DSR): it is no serial port with modem control "
                          "(a pseudo-terminal, or an adapter with only data lines)");
    int set = ((mcr & modem::DTR) ? TIOCM_DTR : 0) | ((mcr & modem::RTS) ? TIOCM_RTS : 0);
    int clear = (TIOCM_DTR | TIOCM_RTS) & ~set;
    if ((set && io_.ioctl(fd_, TIOCMBIS, &set) != 0) || (clear && io_.ioctl(fd_, TIOCMBIC, &clear) != 0))
      return Vanished(errno) ? gone(errno) : failed("the modem lines cannot be set");
    return true;
  }

  std::uint8_t modemStatus() override {
    reported_ = linesNow();
    return reported_;
  }

  bool waitEvent(int timeoutMs) override {
    if (take(0) || linesNow() != reported_) return true;
    const std::uint64_t deadline = deadlineIn(timeoutMs);
    for (;;) {
      if (lost_) return false;
      const int left = msLeft(deadline);
      if (left == 0) return false;
      const int slice = !hasModemLines_ ? left : std::min(left, waiterWorks_ ? RecheckSliceMs : PollSliceMs);
      pollfd p[2] = {{fd_, POLLIN, 0}, {evfd_, POLLIN, 0}};
      const nfds_t count = evfd_ >= 0 ? 2 : 1;
      if (io_.poll(p, count, slice) > 0) {
        if (count == 2 && (p[1].revents & POLLIN)) {
          std::uint64_t wakes;
          (void)!io_.read(evfd_, &wakes, sizeof wakes);
        }
        if (p[0].revents && take(0)) return true;
      }
      if (!lost_ && linesNow() != reported_) return true;
    }
  }

  bool lost() const override { return lost_; }
  std::string error() const override { return error_; }

 private:
  std::uint64_t deadlineIn(int timeoutMs) { return io_.nowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0)); }
  int msLeft(std::uint64_t deadline) {
    const std::uint64_t now = io_.nowMs();
    return now < deadline ? static_cast<int>(deadline - now) : 0;
  }

  std::uint8_t linesNow() {
    int bits = 0;
    if (!hasModemLines_ || lost_) return 0;
    if (io_.ioctl(fd_, TIOCMGET, &bits) != 0) {
      if (Vanished(errno)) gone(errno);
      return 0;
    }
    return static_cast<std::uint8_t>(((bits & TIOCM_CTS) ? modem::CTS : 0) | ((bits & TIOCM_DSR) ? modem::DSR : 0) |
                                     ((bits & TIOCM_RNG) ? modem::RI : 0) | ((bits & TIOCM_CAR) ? modem::DCD : 0));
  }

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  bool failed(const std::string& what, int err = errno) {
    if (Vanished(err)) return gone(err);
    return fail(path_ + ": " + what + " (" + Errno(err) + ")");
  }
  bool gone(int err) {
    lost_ = true;
    goneError_ = path_ + ": the serial line is gone (" + Errno(err) +
                 "; was the USB adapter pulled out or the cable disconnected?)";
    return fail(goneError_);
  }
  bool goneAgain() { return fail(goneError_); }

  // Moves what the device has received into rx_, waiting at most timeoutMs for it; true when
  // rx_ holds a byte.
  bool take(int timeoutMs) {
    if (!rx_.empty()) return true;
    if (lost_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int r = io_.poll(&p, 1, timeoutMs);
    if (r <= 0) return false;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
      gone(EIO);
      return false;
    }
    std::uint8_t buf[ReadChunk];
    const ssize_t k = io_.read(fd_, buf, sizeof buf);
    if (k > 0)
      rx_.insert(rx_.end(), buf, buf + k);
    else if (k == 0 || (errno != EAGAIN && errno != EINTR))
      gone(k == 0 ? EIO : errno);
    return !rx_.empty();
  }

  void startWaiter() {
    evfd_ = io_.wakeDescriptor();
    if (evfd_ < 0) return;
    waiterWorks_ = true;
    waiter_ = std::thread([this] {
      while (!stop_) {
        if (io_.waitModemChange(fd_, InputLineBits) == 0) {
          const std::uint64_t one = 1;
          (void)!io_.write(evfd_, &one, sizeof one);
        } else if (errno != EINTR) {
          waiterWorks_ = false;  // the driver does not offer it: the waiter polls instead
          break;
        }
      }
      waiterDone_ = true;
    });
  }

  void stopWaiter() {
    if (!waiter_.joinable()) return;
    stop_ = true;
    while (!waiterDone_) {
      io_.wakeModemWait(waiter_);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter_.join();
  }

  SerialCalls& io_;
  int fd_;
  std::string path_;
  LineFormat format_;
  bool hasModemLines_ = false;
  std::uint8_t reported_ = 0;  // what modemStatus() last returned
  bool lost_ = false;
  std::deque<std::uint8_t> rx_;
  std::string error_;
  std::string goneError_;
  int evfd_ = -1;
  std::thread waiter_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> waiterDone_{false};
  std::atomic<bool> waiterWorks_{false};
};

}  // namespace

OpenResult OpenTermiosLine(const std::string& devicePath, SerialCalls& io) {
  OpenResult r;
  int fd = io.open(devicePath, OpenFlags);
  if (fd < 0) {
    r.error = OpenFailure(devicePath, errno);
    return r;
  }
  return StartedLine(std::make_unique<TermiosSerialLine>(io, fd, devicePath));
}

OpenResult OpenTermiosLine(const std::string& devicePath) { return OpenTermiosLine(devicePath, SystemSerialCalls()); }

}  // namespace plat
