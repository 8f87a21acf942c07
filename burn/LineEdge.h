// The bus routine on a serial line: a thread of its own that blocks in waitEvent until the
// radio moves a modem line or sends a byte, feeds the routine's steps and carries out what
// they decide. The program waits on a condition variable that the thread signals after
// every step. While the routine runs, only its thread touches the line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "burn/BusLink.h"
#include "serial/SerialLine.h"

namespace burn {

class LineEdge : public BusEdge {
 public:
  // The line is opened by name (RZN_SERIAL when empty) at the first set-up.
  LineEdge(std::string lineName, plat::Clock& clock) : name_(std::move(lineName)), clock_(clock) {}
  // A line opened already (the bench check hands over the line it has looked at).
  LineEdge(std::unique_ptr<plat::SerialLine> line, plat::Clock& clock) : line_(std::move(line)), clock_(clock) {}
  ~LineEdge() override { stop(); }

  bool setLine(std::uint8_t params) override;
  bool writeModem(std::uint8_t value) override;
  std::uint8_t modemStatus() override { return line_ ? line_->modemStatus() : 0; }
  void waitLines(int timeoutMs) override;
  void start(BusState& s) override;
  void stop() override;
  std::uint64_t changes() override { return changes_.load(); }
  void waitChange(std::uint64_t seen, std::uint64_t deadlineMs) override;
  std::string error() const override;
  std::string portName() const override { return plat::SerialLineName(name_); }
  std::string traceFailure() const override { return line_ ? line_->traceFailure() : std::string(); }

 private:
  void run(std::stop_token st, BusState& s);
  void signal();
  void setError(std::string why);
  // A modem control write of the routine's thread; a refusal ends the link with the reason.
  void setModem(BusState& s, std::uint8_t value);
  // The line refused a write of the routine: the link ends with the line's reason.
  void lineFailed(BusState& s);

  std::string name_;
  std::unique_ptr<plat::SerialLine> line_;
  mutable std::mutex errorLock_;  // error_ is set by the routine's thread too
  std::string error_;
  plat::Clock& clock_;
  std::jthread thread_;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<int> pendingModem_{-1};
  std::mutex waitLock_;
  std::condition_variable changed_;
};

}  // namespace burn
