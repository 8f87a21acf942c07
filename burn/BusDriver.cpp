/*
 * Turns changes of the modem lines, received bytes and expired waits into sends and modem control
 * writes, one phase at a time. The lead byte picks the branch; a frame of the radio then passes
 * through header, data and check, while answers, resends and granted frames go out only once CTS
 * is down. Received bytes are stored at p_skriv1, and p_skriv follows only when the check is
 * right, so a reader that stops at p_skriv meets no bad or broken-off frame.
 */
#include "burn/BusDriver.h"

#include "burn/Frame.h"
#include "serial/SerialLine.h"

namespace burn {

namespace {
constexpr int CodeplugRequestType = 4;
constexpr int CodeplugRequestCount = 3;
}  // namespace

// The result also selects the bound in boundMs and the fault that timeout records.
Await BusDriver::awaiting() const {
  switch (phase_) {
    case Phase::Idle:
      return Await::Entry;
    case Phase::Reply:
    case Phase::Resend:
    case Phase::Grant:
      return Await::CtsDrop;
    default:
      return Await::Byte;
  }
}

void BusDriver::modem(std::uint8_t status, DriverActions& out) {
  const bool dsr = (status & plat::modem::DSR) != 0;
  // The first status only sets the starting level; without dsrKnown_, a DSR already up at the
  // start would count as a rise and record RadioOff.
  if (dsrKnown_ && dsr && !dsr_) s_.fault.store(LinkFault::RadioOff);
  dsr_ = dsr;
  dsrKnown_ = true;

  const bool cts = (status & plat::modem::CTS) != 0;
  const bool rose = cts && !cts_, fell = !cts && cts_;
  // Updated before the phase is acted on, because awaitCtsDrop looks at cts_ to see whether the
  // drop has already happened.
  cts_ = cts;
  if (rose && phase_ == Phase::Idle) {
    nack_ = false;
    phase_ = Phase::Lead;
  } else if (fell && phase_ == Phase::Lead && !nack_) {
    phase_ = Phase::Idle;  // CTS went up and down without a lead byte: nothing to do
  } else if (fell && awaiting() == Await::CtsDrop) {
    ctsDropped(out);
  }
}

void BusDriver::byte(std::uint8_t b, DriverActions& out) {
  switch (phase_) {
    case Phase::Idle:  // CTS rose and the lead byte came before we looked at the lines
    case Phase::Lead:
      lead(b, out);
      break;
    case Phase::Header:
      header(b, out);
      break;
    case Phase::Data:
      dataByte(b, out);
      break;
    case Phase::Check:
      checkByte(b, out);
      break;
    case Phase::NakCode:
      if (b == wire::NakResend) {
        awaitCtsDrop(Phase::Resend, out);
      } else if (b == wire::NakPoll) {
        reply_ = {wire::Ack, 0};
        replyLen_ = 1;
        awaitCtsDrop(Phase::Reply, out);
      } else {
        endExchange(out);
      }
      break;
    default:
      break;  // a byte while the routine waits for CTS to drop: not part of the exchange
  }
}

void BusDriver::lead(std::uint8_t b, DriverActions& out) {
  if (b == wire::Lead) {
    check_ = wire::Lead;
    phase_ = Phase::Header;
  } else if (b == wire::Nak) {
    out.modem(ModemOp::OrDtrRts);
    phase_ = Phase::NakCode;
  } else if (b == wire::Grant) {
    // Decided once and kept until CTS drops, so a request raised in between does not turn a 21H
    // answer into a frame.
    grantSend_ = s_.service_req.load() == 0xFF;
    if (!grantSend_) out.modem(ModemOp::Set, mcr::Request);
    awaitCtsDrop(Phase::Grant, out);
  } else {
    phase_ = nack_ ? Phase::Lead : Phase::Idle;  // not a lead byte: ignored
  }
}

void BusDriver::store(std::uint8_t b) {
  const std::uint16_t p = s_.p_skriv1.load(std::memory_order_relaxed);
  s_.ringbuffer[p].store(b, std::memory_order_relaxed);
  s_.p_skriv1.store(BusState::NextRx(p), std::memory_order_relaxed);
}

void BusDriver::header(std::uint8_t h, DriverActions& out) {
  check_ ^= h;
  const int n = HeaderCount(h), t = HeaderType(h);
  // Taken before the two stores below, so it points at the count. A frame with 3 data bytes fills
  // 5 places: count, type, data.
  frameStart_ = s_.p_skriv1.load(std::memory_order_relaxed);
  codeplugFrame_ = t == CodeplugRequestType && n == CodeplugRequestCount;
  store(static_cast<std::uint8_t>(n));
  store(static_cast<std::uint8_t>(t));
  remaining_ = n;
  // With no data the next byte is the check; in phase Data it would be stored and remaining_ would
  // go from 0 to -1.
  if (n == 0) {
    afterData(out);
  } else {
    phase_ = Phase::Data;
  }
}

void BusDriver::dataByte(std::uint8_t b, DriverActions& out) {
  store(b);
  check_ ^= b;
  if (--remaining_ == 0) afterData(out);
}

void BusDriver::afterData(DriverActions& out) {
  out.modem(ModemOp::OrDtrRts);
  phase_ = Phase::Check;
}

void BusDriver::checkByte(std::uint8_t c, DriverActions& out) {
  // The cast matters: ~ works on int, so for a check_ of 61H only the low byte, 9EH, can equal
  // what was received.
  if (c == static_cast<std::uint8_t>(~check_)) {
    s_.p_skriv.store(s_.p_skriv1.load(std::memory_order_relaxed), std::memory_order_release);
    if (codeplugFrame_) {
      // The program reads p_laes only after it has seen the flag.
      s_.p_laes.store(frameStart_, std::memory_order_relaxed);
      s_.codeplug_req.store(1, std::memory_order_release);
    }
    nack_ = false;
    reply_ = {wire::Ack, 0};
    replyLen_ = 1;
  } else {
    // Goes back to the end of the last good frame, so the repeat overwrites the rejected bytes.
    s_.p_skriv1.store(s_.p_skriv.load(std::memory_order_relaxed), std::memory_order_relaxed);
    nack_ = true;
    reply_ = {wire::Nak, wire::NakResend};
    replyLen_ = 2;
  }
  awaitCtsDrop(Phase::Reply, out);
}

void BusDriver::awaitCtsDrop(Phase p, DriverActions& out) {
  phase_ = p;
  // If CTS is down already, no falling edge will come to trigger the answer, and the wait would
  // end as a fault.
  if (!cts_) ctsDropped(out);
}

std::uint16_t BusDriver::sendFrameAt(std::uint16_t countPos, DriverActions& out) {
  std::uint16_t p = countPos;
  int c = s_.tx_buffer[p].load(std::memory_order_relaxed);
  // Limits what one count byte can send; the returned position then follows the bytes sent, not
  // the stored count.
  if (c > wire::MaxData + 3) c = wire::MaxData + 3;
  p = BusState::NextTx(p);
  for (int i = 0; i < c; ++i) {
    out.send(s_.tx_buffer[p].load(std::memory_order_relaxed));
    p = BusState::NextTx(p);
  }
  return p;
}

void BusDriver::ctsDropped(DriverActions& out) {
  switch (phase_) {
    case Phase::Reply:
      for (int i = 0; i < replyLen_; ++i) out.send(reply_[i]);
      break;
    case Phase::Resend:
      // p_send1 stays at the frame's count byte, so a further A1H 00H sends it again; p_send
      // stays too: a frame still waiting for its grant is not taken for sent.
      sendFrameAt(s_.p_send1.load(std::memory_order_relaxed), out);
      break;
    case Phase::Grant:
      if (grantSend_) {
        const std::uint16_t start = s_.p_send.load(std::memory_order_relaxed);
        // Remembers the frame before p_send moves past it, so a later A1H 00H finds the same count
        // byte.
        s_.p_send1.store(start, std::memory_order_relaxed);
        out.modem(ModemOp::Set, mcr::Sending);
        s_.p_send.store(sendFrameAt(start, out), std::memory_order_relaxed);
        out.modem(ModemOp::Set, mcr::Sending);
        // Queued after the frame's bytes, since hser_req takes the end of FFH as its sign that the
        // grant was served.
        out.clearServiceReq();
      } else {
        out.modem(ModemOp::Set, mcr::Sending);
        out.send(wire::Ack);
      }
      break;
    default:
      return;
  }
  endExchange(out);
}

void BusDriver::endExchange(DriverActions& out) {
  out.modem(ModemOp::Idle);
  phase_ = nack_ ? Phase::Lead : Phase::Idle;  // after A1H 00H the repeated frame follows
}

void BusDriver::timeout(DriverActions& out) {
  if (phase_ == Phase::Idle) return;
  // Must come before endExchange, which changes the phase that awaiting reads.
  s_.fault.store(awaiting() == Await::CtsDrop ? LinkFault::CtsDrop : LinkFault::FrameByte);
  s_.p_skriv1.store(s_.p_skriv.load(std::memory_order_relaxed), std::memory_order_relaxed);
  // Cleared first, or endExchange would go to Lead to await a repeat instead of Idle.
  nack_ = false;
  endExchange(out);
}

}  // namespace burn
