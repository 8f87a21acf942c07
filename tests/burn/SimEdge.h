// The bus routine wired straight to the simulated radio on the fake clock: no thread, no
// socket. Whenever the program waits, the radio and the routine take their steps up to the
// deadline, so a whole run costs milliseconds of real time.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "burn/BusDriver.h"
#include "burn/BusLink.h"
#include "platform/Clock.h"
#include "sim/radiosim/RadioCore.h"

namespace burntest {

// The fake clock of a run: a pause of the program lets the radio and the routine go on
// meanwhile, as the routine's thread does on a real line.
class SteppedClock : public plat::FakeClock {
 public:
  std::function<void(std::uint64_t deadlineMs)> stepper;
  void sleepMs(std::uint64_t ms) override {
    if (!stepper) return plat::FakeClock::sleepMs(ms);
    stepper(nowMs() + ms);
  }
};

class SimEdge : public burn::BusEdge {
 public:
  SimEdge(radiosim::RadioCore& radio, plat::FakeClock& clock) : radio_(radio), clock_(clock) { deliver(); }

  // What the serial port does wrong: refuses the line set-up, or the modem-line write after
  // `refuseModemAfter` good ones; error() is then `why`. A trace that could not be written.
  struct Faults {
    bool refuseLine = false;
    int refuseModemAfter = -1;
    std::string why;
    std::string port = "/dev/ttyUSB0";
    std::string traceFailure;
  } faults;

  bool setLine(std::uint8_t p) override {
    if (faults.refuseLine) return false;
    radio_.onLine(p, us());
    return true;
  }
  bool writeModem(std::uint8_t v) override {
    if (modemRefused()) return false;
    radio_.onModem(v & 3, us());
    return true;
  }
  std::string error() const override { return faults.why; }
  std::string portName() const override { return faults.port; }
  std::string traceFailure() const override { return faults.traceFailure; }
  std::uint8_t modemStatus() override {
    deliver();
    return lines_;
  }
  void waitLines(int timeoutMs) override {
    const std::uint8_t was = lines_;
    const std::uint64_t deadline = clock_.nowMs() + timeoutMs;
    while (lines_ == was && clock_.nowMs() < deadline) step(deadline);
  }
  void start(burn::BusState& s) override {
    s_ = &s;
    drv_ = std::make_unique<burn::BusDriver>(s);
    burn::DriverActions out;
    drv_->modem(lines_, out);
    apply(out);
  }
  void stop() override { drv_.reset(); }
  // The radio and the routine take their steps up to the deadline.
  void runUntil(std::uint64_t deadlineMs) {
    deliver();
    while (clock_.nowMs() < deadlineMs) step(deadlineMs);
  }
  std::uint64_t changes() override { return changes_; }
  void waitChange(std::uint64_t seen, std::uint64_t deadlineMs) override {
    deliver();
    while (changes_ == seen && clock_.nowMs() < deadlineMs) step(deadlineMs);
  }

 private:
  static constexpr std::uint64_t Never = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t us() const { return clock_.nowMs() * 1000; }

  // Moves the clock to the next thing that happens (not past the deadline) and lets it happen.
  void step(std::uint64_t deadlineMs) {
    std::uint64_t next = radio_.nextWakeUs();
    if (!radio_.output().empty()) next = std::min(next, radio_.output().front().atUs);
    std::uint64_t nextMs = next == Never ? Never : (next + 999) / 1000;
    if (drv_ && drv_->awaiting() != burn::Await::Entry) nextMs = std::min(nextMs, drvDeadline_);
    nextMs = std::clamp(nextMs, clock_.nowMs() + 1, deadlineMs);
    clock_.advance(nextMs - clock_.nowMs());
    deliver();
  }

  void deliver() {
    for (;;) {
      radio_.tick(us());
      auto& q = radio_.output();
      if (q.empty() || q.front().atUs > us()) break;
      const radiosim::Out o = q.front();
      q.pop_front();
      burn::DriverActions out;
      if (o.kind == radiosim::Out::Kind::Modem) {
        lines_ = o.value;
        if (drv_) drv_->modem(o.value, out);
      } else if (drv_) {
        drv_->byte(o.value, out);
      }
      apply(out);
    }
    if (drv_ && drv_->awaiting() != burn::Await::Entry && clock_.nowMs() >= drvDeadline_) {
      burn::DriverActions out;
      drv_->timeout(out);
      apply(out);
    }
  }

  void apply(burn::DriverActions& out) {
    for (const burn::DriverAction& a : out) {
      switch (a.kind) {
        case burn::DriverAction::Kind::Send:
          radio_.onByte(a.value, us());
          break;
        case burn::DriverAction::Kind::Modem:
          if (modemRefused())
            s_->fault = burn::LinkFault::PortFailed;
          else
            radio_.onModem(burn::ApplyModem(*s_, a.op, a.value) & 3, us());
          break;
        case burn::DriverAction::Kind::ClearServiceReq:
          s_->service_req = 0;
          break;
      }
    }
    out.clear();
    if (drv_ && drv_->awaiting() != burn::Await::Entry) drvDeadline_ = clock_.nowMs() + drv_->boundMs();
    ++changes_;
  }

  bool modemRefused() { return faults.refuseModemAfter >= 0 && modemWrites_++ >= faults.refuseModemAfter; }

  radiosim::RadioCore& radio_;
  plat::FakeClock& clock_;
  int modemWrites_ = 0;
  burn::BusState* s_ = nullptr;
  std::unique_ptr<burn::BusDriver> drv_;
  std::uint8_t lines_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t drvDeadline_ = 0;
};

}  // namespace burntest
