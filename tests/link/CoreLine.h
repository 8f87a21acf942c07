// The simulated box wired to the serial port module directly, on the machine's clock: what
// the program writes goes into the box with the time it was written, what the box answers is
// readable once its time has come. With a fake clock a whole run costs no real time.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "serial/SerialLine.h"
#include "sim/pontosim/PontoCore.h"

namespace linktest {

// What the line saw, kept beyond the line's life.
struct LineLog {
  std::vector<std::uint8_t> setups;  // line parameter bytes
  std::string sent;
  int opened = 0;
  int closed = 0;
  std::uint8_t linesAtClose = 0xFF;
  int refuse = -1;  // a line parameter byte the device refuses (runs 2400 8N1 instead), -1 none
  std::size_t goneAfter = 0;  // the line is gone once this many bytes were sent (0: never)
};

class CoreLine : public plat::SerialLine {
 public:
  CoreLine(pontosim::PontoCore& box, plat::Clock& clock, LineLog& log) : box_(box), clock_(clock), log_(log) {
    ++log_.opened;
  }
  ~CoreLine() override {
    ++log_.closed;
    log_.linesAtClose = lines_;
  }

  bool setLine(std::uint8_t params) override {
    log_.setups.push_back(params);
    if (params == log_.refuse) {
      error_ = "/dev/ttyS0: the line was set up as " + plat::DecodeLineParams(params).text() +
               ", the device runs 2400 8N1";
      return false;
    }
    box_.onLine(params, us());
    return true;
  }
  bool write(const std::uint8_t* data, std::size_t n) override {
    if (lost()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      log_.sent += static_cast<char>(data[i]);
      box_.onByte(data[i], us());
    }
    return true;
  }
  int read(int timeoutMs) override {
    if (!waitEvent(timeoutMs)) return -1;
    const int b = ready_.front();
    ready_.pop_front();
    return b;
  }
  bool dataReady() override {
    if (lost()) return false;
    settle();
    return !ready_.empty();
  }
  bool txEmpty() override { return true; }
  bool setModemControl(std::uint8_t mcr) override {
    lines_ = mcr;
    return true;
  }
  std::uint8_t modemStatus() override { return plat::modem::CTS | plat::modem::DSR; }
  // Sleeps on the clock until the box's next answer has arrived, or the time-out.
  bool waitEvent(int timeoutMs) override {
    if (dataReady()) return true;
    const std::uint64_t now = clock_.nowMs();
    std::uint64_t until = now + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
    const auto& out = box_.output();
    if (!out.empty()) until = std::min(until, (out.front().atUs + 999) / 1000);
    if (box_.nextInputUs() != pontosim::PontoCore::Never) until = std::min(until, (box_.nextInputUs() + 999) / 1000);
    clock_.sleepMs(std::max<std::uint64_t>(until, now + 1) - now);
    return dataReady();
  }
  bool lost() const override { return log_.goneAfter && log_.sent.size() >= log_.goneAfter; }
  std::string error() const override {
    return lost() ? "/dev/ttyS0: the serial line is gone (Input/output error; was the USB adapter pulled out or the "
                    "cable disconnected?)"
                  : error_;
  }

 private:
  std::uint64_t us() { return clock_.nowMs() * 1000; }
  void settle() {
    box_.tick(us());
    auto& out = box_.output();
    while (!out.empty() && out.front().atUs <= us()) {
      ready_.push_back(out.front().byte);
      out.pop_front();
    }
  }

  pontosim::PontoCore& box_;
  plat::Clock& clock_;
  LineLog& log_;
  std::deque<std::uint8_t> ready_;
  std::uint8_t lines_ = 0;
  std::string error_;
};

}  // namespace linktest
