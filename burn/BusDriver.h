// hbusdrv: the bus routine as a machine of steps. It does no I/O: an edge feeds it what the
// line brings (a change of the modem lines, a received byte, a bound that ran out) and
// carries out what it returns (bytes to send, modem control writes), in order.
//
// The radio is the master. An exchange starts with CTS up and a lead byte:
//   61H  a frame of the radio: stored in the receive ring; after CTS drops, 21H when the
//        check is right, otherwise A1H 00H (and the repeated frame is awaited)
//   A1H  the radio's answer to a frame of the program: 00H sends the last frame again,
//        01H is answered by 21H
//   E1H  a grant: after CTS drops, the waiting frame is sent, or 21H when none waits
// Any other lead byte is ignored. Every wait has a bound; when it runs out the exchange is
// given up, the fault is recorded in the shared state and the routine is idle again.
#pragma once

#include <array>
#include <cstdint>

#include "burn/BusState.h"

namespace burn {

struct DriverAction {
  enum class Kind : std::uint8_t { Send, Modem, ClearServiceReq };
  Kind kind = Kind::Send;
  ModemOp op = ModemOp::Set;
  std::uint8_t value = 0;
};

class DriverActions {
 public:
  static constexpr int Capacity = 48;
  void send(std::uint8_t b) { push({DriverAction::Kind::Send, ModemOp::Set, b}); }
  void modem(ModemOp op, std::uint8_t v = 0) { push({DriverAction::Kind::Modem, op, v}); }
  void clearServiceReq() { push({DriverAction::Kind::ClearServiceReq, ModemOp::Set, 0}); }
  int size() const { return n_; }
  const DriverAction& operator[](int i) const { return a_[i]; }
  const DriverAction* begin() const { return a_.data(); }
  const DriverAction* end() const { return a_.data() + n_; }
  void clear() { n_ = 0; }

 private:
  void push(DriverAction x) {
    if (n_ < Capacity) a_[n_++] = x;
  }
  std::array<DriverAction, Capacity> a_{};
  int n_ = 0;
};

// What the routine waits for now.
enum class Await : std::uint8_t {
  Entry,    // idle: the radio raising CTS, or a lead byte
  Byte,     // a byte of the exchange
  CtsDrop,  // the radio releasing the bus before the routine answers
};

class BusDriver {
 public:
  static constexpr int ByteBoundMs = 1000;     // a byte inside an exchange
  static constexpr int CtsDropBoundMs = 1000;  // CTS dropping before an answer

  explicit BusDriver(BusState& s) : s_(s) {}

  // The input lines as they are now (modem status bits: CTS 10H, DSR 20H).
  void modem(std::uint8_t status, DriverActions& out);
  void byte(std::uint8_t b, DriverActions& out);
  // The bound of the present wait (boundMs) ran out.
  void timeout(DriverActions& out);

  Await awaiting() const;
  int boundMs() const { return awaiting() == Await::CtsDrop ? CtsDropBoundMs : ByteBoundMs; }
  bool ctsUp() const { return cts_; }

 private:
  enum class Phase : std::uint8_t {
    Idle,
    Lead,
    Header,
    Data,
    Check,
    Reply,
    NakCode,
    Resend,
    Grant,
  };
  void lead(std::uint8_t b, DriverActions& out);
  void header(std::uint8_t h, DriverActions& out);
  void dataByte(std::uint8_t b, DriverActions& out);
  void checkByte(std::uint8_t c, DriverActions& out);
  void afterData(DriverActions& out);
  void awaitCtsDrop(Phase p, DriverActions& out);
  void ctsDropped(DriverActions& out);
  // Sends the frame whose count byte is at countPos; returns the position after it.
  std::uint16_t sendFrameAt(std::uint16_t countPos, DriverActions& out);
  void endExchange(DriverActions& out);
  void store(std::uint8_t b);

  BusState& s_;
  Phase phase_ = Phase::Idle;
  bool cts_ = false;
  bool dsr_ = false;
  bool dsrKnown_ = false;
  bool nack_ = false;
  std::uint8_t check_ = 0;
  int remaining_ = 0;
  std::uint16_t frameStart_ = 0;
  bool codeplugFrame_ = false;
  bool grantSend_ = false;
  std::array<std::uint8_t, 2> reply_{};
  int replyLen_ = 0;
};

}  // namespace burn
