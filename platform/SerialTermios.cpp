// COM1 as a serial device of the system, through termios and the modem-line ioctls.
//
// Opened without becoming the controlling terminal, for exclusive use (TIOCEXCL against other
// openers, an flock against other programs that lock ports), with DTR and RTS dropped at once
// (Linux raises both on open), raw 8-bit input and output, no flow control, no hang-up on
// close. Every set-up is read back and compared.
//
// Waiting for a change of the input lines uses TIOCMIWAIT in a helper thread where the driver
// offers it (the thread wakes the waiter through an eventfd); where it does not, the waiter
// looks at the lines every 2 ms.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/SerialLine.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int PollSliceMs = 2;       // looking at the lines without TIOCMIWAIT
constexpr int RecheckSliceMs = 20;   // with TIOCMIWAIT: a change between two waits is caught
constexpr int WriteSlackMs = 2000;   // a write may take its bytes' wire time plus this

// Rounds down, so less than a millisecond counts as 0, which the callers take as expired. Never
// negative, because poll() would take a negative timeout as "wait for ever".
int MsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string Errno(int err) { return std::strerror(err); }

speed_t SpeedOf(int bitRate) {
  switch (bitRate) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
  }
}

// What a termios set-up amounts to, as "2400 8N2".
std::string FormatOf(const termios& t) {
  // A speed outside this table shows as "?". The position in Sizes gives the word length: CS7 is
  // at index 2, so 5 + 2 = 7, and with even parity and one stop bit at 2400 the text is "2400
  // 7E1".
  static constexpr struct { speed_t speed; int rate; } Rates[] = {
      {B110, 110}, {B150, 150}, {B300, 300}, {B600, 600}, {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}};
  std::string rate = "?";
  for (auto r : Rates)
    if (::cfgetospeed(&t) == r.speed) rate = std::to_string(r.rate);
  static constexpr tcflag_t Sizes[4] = {CS5, CS6, CS7, CS8};
  int bits = 8;
  for (int i = 0; i < 4; ++i)
    if ((t.c_cflag & CSIZE) == Sizes[i]) bits = 5 + i;
  const char* parity = !(t.c_cflag & PARENB) ? "N" : (t.c_cflag & PARODD) ? "O" : "E";
  return rate + " " + std::to_string(bits) + parity + ((t.c_cflag & CSTOPB) ? "2" : "1") +
         ((t.c_cflag & CRTSCTS) ? " with RTS/CTS flow control" : "") + ((t.c_cflag & HUPCL) ? " with hang-up" : "");
}

// The signal that interrupts the helper thread's TIOCMIWAIT when the line closes.
int WakeSignal() {
  // The static initialiser runs once, so the handler is installed a single time however many lines
  // are opened.
  static int sig = [] {
    int s = SIGRTMIN + 4;
    struct sigaction old{};
    // Only a default disposition is replaced; a handler that something else in the process has
    // installed stays.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction sa{};
      // The handler does nothing but must exist: the default action of a real-time signal ends the
      // process, and an ignored signal would not interrupt the ioctl.
      sa.sa_handler = [](int) {};
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;  // no SA_RESTART: the ioctl returns EINTR
      ::sigaction(s, &sa, nullptr);
    }
    return s;
  }();
  return sig;
}

const char* const ModemManagerHint =
    "if no program of yours uses it, a modem manager (ModemManager) may be holding the port: "
    "stop it (systemctl stop ModemManager) or tell it to leave the port alone";

// Returns an empty text when the file cannot be examined, and OpenFailure() then leaves the hint
// out. Numeric ids stand in for names the system does not know.
std::string OwnerText(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::string owner = std::to_string(st.st_uid), groupName = std::to_string(st.st_gid);
  if (struct passwd* pw = ::getpwuid(st.st_uid)) owner = pw->pw_name;
  if (struct group* gr = ::getgrgid(st.st_gid)) groupName = gr->gr_name;
  char mode[11] = "----------";
  mode[0] = S_ISCHR(st.st_mode) ? 'c' : S_ISDIR(st.st_mode) ? 'd' : '-';
  const char* rwx = "rwxrwxrwx";
  // 0400 >> i walks from the owner's read bit to the others' execute bit, so a character device
  // with mode 0660 gives "crw-rw----".
  for (int i = 0; i < 9; ++i)
    if (st.st_mode & (0400 >> i)) mode[i + 1] = rwx[i];
  return "it belongs to user " + owner + " and group " + groupName + ", mode " + mode +
         "; your user needs to be in the group " + groupName + " (sudo usermod -aG " + groupName +
         " $USER, then log in again)";
}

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
      std::string owner = OwnerText(path);
      return path + ": permission denied" + (owner.empty() ? "" : "; " + owner);
    }
    default:
      return path + ": cannot be opened (" + Errno(err) + ")";
  }
}

// Owns the descriptor from construction on, but is usable only after start() has returned true.
// Received bytes pass from the device through take() into rx_, and from there to read(). The
// helper thread touches just the two descriptors and the atomic flags; rx_, lost_, reported_ and
// error_ have no lock, so one thread at a time may call the methods.
class TermiosSerialLine : public SerialLine {
 public:
  TermiosSerialLine(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  ~TermiosSerialLine() override {
    // The helper has to be gone before the descriptors are closed, because it blocks on fd_ and
    // writes to evfd_, and a closed number could be reused by another open.
    stopWaiter();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    if (evfd_ >= 0) ::close(evfd_);
  }

  // Everything after a successful open(); false with error_ set.
  bool start() {
    if (!::isatty(fd_)) return fail(path_ + ": not a serial device");
    // TIOCEXCL below only turns away later opens. The lock also detects a program that already has
    // the port open, provided it locks it too.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return fail(path_ + ": in use by another program; " + ModemManagerHint);
      return fail(path_ + ": cannot be locked (" + Errno(errno) + ")");
    }
    if (::ioctl(fd_, TIOCEXCL) != 0) return fail(path_ + ": cannot be had for exclusive use (" + Errno(errno) + ")");
    int bits = 0;
    // A terminal device without modem lines is still accepted: modemStatus() then reports 0 and
    // setModemControl() fails.
    hasModemLines_ = ::ioctl(fd_, TIOCMGET, &bits) == 0;
    if (hasModemLines_) {
      bits &= ~(TIOCM_DTR | TIOCM_RTS);
      if (::ioctl(fd_, TIOCMSET, &bits) != 0) return fail(path_ + ": the modem lines cannot be set (" + Errno(errno) + ")");
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return fail(path_ + ": the line settings cannot be read (" + Errno(errno) + ")");
    ::cfmakeraw(&t);
    // cfmakeraw() does not clear IXOFF, IXANY and INPCK, so they are cleared here.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // CLOCAL makes the driver ignore the carrier line, so the port works while DCD is low; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
    // With both at 0 a read returns at once with what has arrived; the waiting is done by poll()
    // in take().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(path_ + ": the line cannot be set up (" + Errno(errno) + ")");
    // 0xE3 is 111 00011: the top three bits pick the highest rate, the low five 8 data bits, no
    // parity and one stop bit. The flush that follows discards bytes that came in under the
    // earlier settings.
    if (!setLine(0xE3)) return false;  // 9600 bit/s 8N1 until the program sets its own
    ::tcflush(fd_, TCIOFLUSH);
    // Comes last, so that no failed step above leaves a thread running.
    if (hasModemLines_) startWaiter();
    return true;
  }

  bool setLine(std::uint8_t params) override {
    const LineFormat f = DecodeLineParams(params);
    // Starts from the current settings, so that the raw mode made by start() survives a change of
    // format.
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return fail(path_ + ": the line settings cannot be read (" + Errno(errno) + ")");
    ::cfsetispeed(&t, SpeedOf(f.bitRate));
    ::cfsetospeed(&t, SpeedOf(f.bitRate));
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS);
    static constexpr tcflag_t Sizes[4] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= Sizes[f.dataBits - 5] | CLOCAL | CREAD;
    if (f.parity) t.c_cflag |= PARENB | (f.evenParity ? 0 : PARODD);
    if (f.stopBits == 2) t.c_cflag |= CSTOPB;
    // TCSADRAIN lets bytes already written leave in the old format before the new one applies.
    if (::tcsetattr(fd_, TCSADRAIN, &t) != 0) return fail(path_ + ": " + f.text() + " cannot be set (" + Errno(errno) + ")");
    // tcsetattr() reports success when it could make any one of the changes, so only reading back
    // shows whether the device took them all.
    termios back{};
    if (::tcgetattr(fd_, &back) != 0) return fail(path_ + ": the line settings cannot be read back (" + Errno(errno) + ")");
    const tcflag_t mask = CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS;
    if ((back.c_cflag & mask) != (t.c_cflag & mask) || ::cfgetospeed(&back) != SpeedOf(f.bitRate) ||
        ::cfgetispeed(&back) != SpeedOf(f.bitRate))
      return fail(path_ + ": the line was set up as " + f.text() + ", the device runs " + FormatOf(back));
    format_ = f;
    return true;
  }

  bool write(const std::uint8_t* data, std::size_t n) override {
    if (lost_) return fail(path_ + ": the device is gone");
    // One deadline covers the whole write. If charMicros() is 1000, 500 bytes get 500 + 2000 =
    // 2500 ms.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(
                                                   static_cast<long>(n) * format_.charMicros() / 1000 + WriteSlackMs);
    while (n > 0) {
      ssize_t k = ::write(fd_, data, n);
      if (k > 0) {
        data += k;
        n -= static_cast<std::size_t>(k);
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && errno != EAGAIN) return gone(errno);
      // Reached only when the driver had no room. The result of the poll is not needed, because
      // the next write shows whether room came; on a timeout part of the data may already have
      // been taken.
      int left = MsLeft(deadline);
      if (left == 0) return fail(path_ + ": the device takes no more data");
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, left);
    }
    return true;
  }

  int read(int timeoutMs) override {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
      // Looking at rx_ before lost_ hands out the bytes already received before -2 is returned.
      if (take(0)) break;
      if (lost_) return -2;
      int left = MsLeft(deadline);
      if (left == 0) return -1;
      take(left);
      if (!rx_.empty()) break;
    }
    std::uint8_t b = rx_.front();
    rx_.pop_front();
    return b;
  }

  bool dataReady() override { return take(0); }

  // The line status register also covers the character still being shifted out. The fallback knows
  // just the driver's queue, and reports empty if that cannot be asked either.
  bool txEmpty() override {
    unsigned int lsr = 0;
    if (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) return (lsr & TIOCSER_TEMT) != 0;
    int queued = 0;
    return ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0;
  }

  bool setModemControl(std::uint8_t mcr) override {
    if (!hasModemLines_) return fail(path_ + ": the device has no modem lines");
    // A line whose bit is missing from mcr is lowered: 0x01 raises DTR and lowers RTS. Other bits
    // of mcr are ignored, and an ioctl with nothing to change is skipped.
    int set = ((mcr & modem::DTR) ? TIOCM_DTR : 0) | ((mcr & modem::RTS) ? TIOCM_RTS : 0);
    int clear = (TIOCM_DTR | TIOCM_RTS) & ~set;
    if ((set && ::ioctl(fd_, TIOCMBIS, &set) != 0) || (clear && ::ioctl(fd_, TIOCMBIC, &clear) != 0))
      return fail(path_ + ": the modem lines cannot be set (" + Errno(errno) + ")");
    return true;
  }

  std::uint8_t modemStatus() override {
    // This is the baseline for waitEvent(), which does not move it: after a line change,
    // waitEvent() keeps returning true at once until modemStatus() is called or the line changes
    // back.
    reported_ = linesNow();
    return reported_;
  }

  bool waitEvent(int timeoutMs) override {
    if (take(0) || linesNow() != reported_) return true;
    if (lost_) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
      int left = MsLeft(deadline);
      if (left == 0) return false;
      // With 100 ms left this waits 100 ms without modem lines, 20 ms with a working helper and 2
      // ms otherwise. The choice is made anew each round, since the helper can give up at any
      // time.
      int slice = !hasModemLines_ ? left : waiterWorks_ ? std::min(left, RecheckSliceMs) : std::min(left, PollSliceMs);
      pollfd p[2] = {{fd_, POLLIN, 0}, {evfd_, POLLIN, 0}};
      int r = ::poll(p, evfd_ >= 0 ? 2 : 1, slice);
      if (r > 0 && (p[1].revents & POLLIN)) {
        // Reading resets the eventfd's counter; left alone, it would make every later poll return
        // at once.
        std::uint64_t count;
        (void)!::read(evfd_, &count, sizeof count);
      }
      if (take(0)) return true;
      if (lost_) return false;
      if (linesNow() != reported_) return true;
    }
  }

  bool lost() const override { return lost_; }
  std::string error() const override { return error_; }

 private:
  std::uint8_t linesNow() {
    int bits = 0;
    // A failed query looks the same as all lines low. With CTS and DCD high the result is 0x10 |
    // 0x80 = 0x90.
    if (!hasModemLines_ || lost_ || ::ioctl(fd_, TIOCMGET, &bits) != 0) return 0;
    return static_cast<std::uint8_t>(((bits & TIOCM_CTS) ? modem::CTS : 0) | ((bits & TIOCM_DSR) ? modem::DSR : 0) |
                                     ((bits & TIOCM_RNG) ? modem::RI : 0) | ((bits & TIOCM_CAR) ? modem::DCD : 0));
  }

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  bool gone(int err) {
    // Nothing resets this, so once the device is lost the object stays unusable and a new line has
    // to be opened.
    lost_ = true;
    return fail(path_ + ": the device is gone (" + Errno(err) + ")");
  }

  // Moves what the device has received into rx_, waiting at most timeoutMs for it; true when
  // rx_ holds a byte.
  bool take(int timeoutMs) {
    // The device is not touched while bytes are left over; the rest waits in the driver until rx_
    // is empty.
    if (!rx_.empty()) return true;
    if (lost_) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (!(p.revents & POLLIN)) {
        // poll() reports this in revents without setting errno, so EIO is given for the message.
        gone(EIO);
        return false;
      }
    }
    std::uint8_t buf[256];
    ssize_t k = ::read(fd_, buf, sizeof buf);
    if (k > 0) rx_.insert(rx_.end(), buf, buf + k);
    else if (k < 0 && errno != EAGAIN && errno != EINTR) gone(errno);
    return !rx_.empty();
  }

  void startWaiter() {
    evfd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without an eventfd no helper starts; waiterWorks_ stays false and waitEvent() uses the short
    // slice.
    if (evfd_ < 0) return;
    // Called for its side effect: the handler must be in place before a thread exists that could
    // be signalled.
    WakeSignal();
    // Set before the thread starts, so that it cannot overwrite the false the thread may store.
    waiterWorks_ = true;
    waiter_ = std::thread([this] {
      while (!stop_) {
        int r = ::ioctl(fd_, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR);
        if (r == 0) {
          std::uint64_t one = 1;
          (void)!::write(evfd_, &one, sizeof one);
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
    // A signal that lands between the helper's test of stop_ and its ioctl interrupts nothing, so
    // it is sent again every millisecond until the helper says it has left its loop.
    while (!waiterDone_) {
      ::pthread_kill(waiter_.native_handle(), WakeSignal());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter_.join();
  }

  int fd_;
  std::string path_;
  // The last format the device confirmed; write() takes its wire time from it.
  LineFormat format_;
  bool hasModemLines_ = false;
  std::uint8_t reported_ = 0;  // what modemStatus() last returned
  bool lost_ = false;
  std::deque<std::uint8_t> rx_;
  std::string error_;
  int evfd_ = -1;
  std::thread waiter_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> waiterDone_{false};
  std::atomic<bool> waiterWorks_{false};
};

}  // namespace

OpenResult OpenTermiosLine(const std::string& devicePath) {
  OpenResult r;
  // O_NONBLOCK keeps the open from waiting for carrier, as CLOCAL may not be set yet, and lets
  // write() enforce its deadline. O_CLOEXEC keeps the port out of programs started later.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.error = OpenFailure(devicePath, errno);
    return r;
  }
  return StartedLine(std::make_unique<TermiosSerialLine>(fd, devicePath));
}

}  // namespace plat
