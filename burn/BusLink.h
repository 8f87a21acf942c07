// The program's side of the bus link: line set-up, the routine's installation and removal,
// building a frame into the transmit ring and asking the radio for a turn.
//
// Set-up order of the run: resetForRun; hbusinit; install; hbusvdu0 0 and 2; the first
// frame prepared; hst_int (from here the routine runs and frames flow); h_txcomm.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "burn/BusState.h"
#include "platform/Clock.h"

namespace burn {

// Where the routine meets the line: a thread on a serial line in the program, or the
// simulated radio wired in directly in tests.
class BusEdge {
 public:
  virtual ~BusEdge() = default;
  // Line parameters as the BIOS serial-initialisation byte.
  virtual bool setLine(std::uint8_t params) = 0;
  // Writes the modem control register (call with modemLock held).
  virtual bool writeModem(std::uint8_t value) = 0;
  // The input lines read directly (before the routine runs).
  virtual std::uint8_t modemStatus() = 0;
  // Waits at most timeoutMs for a change of the input lines (before the routine runs).
  virtual void waitLines(int timeoutMs) = 0;
  // The routine runs from now on (the link is live) / no more.
  virtual void start(BusState& s) = 0;
  virtual void stop() = 0;
  // A counter the routine moves after every exchange; waitChange blocks until it differs
  // from `seen` or the clock reaches deadlineMs.
  virtual std::uint64_t changes() = 0;
  virtual void waitChange(std::uint64_t seen, std::uint64_t deadlineMs) = 0;
  // What went wrong with the line, for a message.
  virtual std::string error() const { return {}; }
  // The device COM1 is, for messages ("/dev/ttyUSB0", "unix:/tmp/com1").
  virtual std::string portName() const { return {}; }
  // Why the line trace (RZN_TRACE) could not be written; empty when it could or there is none.
  // Asked once the routine has stopped.
  virtual std::string traceFailure() const { return {}; }
};

// Line parameters: 9600 bit/s, 8 data bits, even parity, 1 stop bit.
constexpr std::uint8_t BusLineParams = 0xFB;

class BusLink {
 public:
  static constexpr int GrantBoundMs = 3000;  // the radio's grant after a service request

  BusLink(BusEdge& edge, plat::Clock& clock) : edge_(edge), clock_(clock) {}
  ~BusLink() { remove(); }
  BusLink(const BusLink&) = delete;
  BusLink& operator=(const BusLink&) = delete;

  BusState s;

  // Sets the line up (9600 8E1) and the modem control register to idle. Only COM1 exists
  // behind the line; portnr is kept for the caller's sake.
  bool hbusinit(int portnr);
  // Handler install: the routine is ready; it starts to run at hst_int.
  void install() { installed_ = true; }
  bool installed() const { return installed_; }
  // The link goes live: the routine runs from now on.
  void hst_int(int portnr);
  // Link removal: the routine stops; the line itself stays as set up.
  void remove();

  // Builds the frame of data_antal, data_type and command_data into the transmit ring and
  // waits (hser_req) until the routine has sent it on the radio's grant. False when the
  // grant did not come within GrantBoundMs or the link failed meanwhile.
  bool h_txcomm();
  bool hser_req();

  // The input lines before the link is live (DSR tells whether the radio is off).
  std::uint8_t modemStatus() { return edge_.modemStatus(); }
  void waitLines(int timeoutMs) { edge_.waitLines(timeoutMs); }

  // Waits until pred() holds, a link fault is recorded, or the clock reaches deadlineMs.
  // True when pred() holds.
  bool waitUntil(const std::function<bool()>& pred, std::uint64_t deadlineMs);

  LinkFault fault() const { return s.fault.load(); }
  std::string lineError() const { return edge_.error(); }
  std::string portName() const { return edge_.portName(); }
  std::string traceFailure() const { return edge_.traceFailure(); }
  void writeTx(std::uint8_t b);

 private:
  BusEdge& edge_;
  plat::Clock& clock_;
  bool installed_ = false;
  bool live_ = false;
};

// The delay module: every pause and time-out of the run is measured on the monotonic clock.
// speed sets it up (one_msec stays 1: a budget counts milliseconds); milliseconds sleeps.
struct BusTiming {
  plat::Clock* clock = nullptr;
  std::uint16_t one_msec = 0;
};
void speed(BusTiming& t, plat::Clock& clock);
void milliseconds(const BusTiming& t, std::uint16_t msecs);

}  // namespace burn
