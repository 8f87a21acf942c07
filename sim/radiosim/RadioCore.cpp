/*
 * Plays a radio on a shared bus as a state machine on the caller's clock: line, modem and byte
 * events go in with their time, and bytes and modem changes are put in out_ with the time they are
 * due. tick() grants the bus when the PC asks for it, or sends the radio's own frame from queue_,
 * which goes first. onByte() gathers the PC's frame, checks and acknowledges it, and
 * frameReceived() acts on it and may queue answers for a later tick. lineFree() keeps both
 * directions from overlapping. The counters in cfg_ make chosen frames, answers or writes go
 * wrong, and st_ keeps what happened for the report.
 */
#include "sim/radiosim/RadioCore.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace radiosim {

namespace {
constexpr std::uint8_t Lead = 0x61, Ack = 0x21, Nak = 0xA1, NakResend = 0x00, Grant = 0xE1;
constexpr std::uint64_t Never = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint8_t Dtr = 0x01, Rts = 0x02;
// DTR alone asks for the bus; DTR with RTS means the PC is sending or answering.
bool Requesting(std::uint8_t mcr) { return (mcr & (Dtr | Rts)) == Dtr; }

// The wire frame of type t with the data, check byte included.
std::vector<std::uint8_t> WireFrame(int t, const std::vector<std::uint8_t>& data) {
  // The length sits in the high four bits, so a frame holds at most 15 data bytes. Type 4 with 04
  // 00 10 gives 61 34 04 00 10; their XOR is 41H, so the check byte is BEH.
  std::vector<std::uint8_t> f{Lead, static_cast<std::uint8_t>((data.size() << 4) | (t & 0x0F))};
  f.insert(f.end(), data.begin(), data.end());
  std::uint8_t x = 0;
  for (std::uint8_t b : f) x ^= b;
  f.push_back(static_cast<std::uint8_t>(~x));
  return f;
}

std::string Hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  char buf[3];
  for (std::uint8_t b : v) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}
}  // namespace

RadioCore::RadioCore(RadioConfig cfg, std::uint64_t startUs) : cfg_(std::move(cfg)) {
  prom_.fill(0xFF);
  std::copy_n(cfg_.prom.begin(), std::min(cfg_.prom.size(), prom_.size()), prom_.begin());
  const bool fromFile = !cfg_.prom.empty();
  // An explicit promType or c005 wins over the image. Without an image these two bytes default to
  // 00H, not to the FFH of the fill.
  if (cfg_.promType || !fromFile) prom_[0] = cfg_.promType.value_or(0x00);
  if (cfg_.c005 || !fromFile) prom_[5] = cfg_.c005.value_or(0x00);
  st_.codeplug.fill(0xFF);
  powerOnAt_ = startUs + cfg_.powerOnUs;
  std::uint64_t t = startUs;
  emitModem(Dsr, t);
}

std::uint64_t RadioCore::byteUs() const {
  if (!cfg_.pace) return 0;
  // Start bit, 8 data bits, parity and stop bits of the last line set-up.
  static constexpr int Rates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  const int rate = Rates[(st_.lineParams >> 5) & 7];
  // With ABH this is 1 + 5 + 3 + 1 + 1 = 11 bits at 2400 bit/s, so 4583 us a byte.
  const int bits = 1 + 5 + (st_.lineParams & 3) + ((st_.lineParams & 0x08) ? 1 : 0) + ((st_.lineParams & 0x04) ? 2 : 1);
  return static_cast<std::uint64_t>(bits) * 1'000'000 / rate;
}

std::uint64_t RadioCore::lineFree(std::uint64_t now) const { return std::max({now, rxEnd_, busyUntil_}); }

std::uint64_t RadioCore::reactAt(std::uint64_t now) const { return lineFree(now) + cfg_.thinkUs; }

// lines_ changes at once, though the PC sees the change only at t. After a burst is queued lines_
// already has CTS down, so busyUntil_ must tell whether the burst is over.
void RadioCore::emitModem(std::uint8_t lines, std::uint64_t& t) {
  lines_ = lines;
  out_.push_back({t, Out::Kind::Modem, lines});
}

void RadioCore::emitBurst(const std::vector<std::uint8_t>& bytes, std::uint64_t t) {
  emitModem(lines_ | Cts, t);
  for (std::uint8_t b : bytes) {
    t += byteUs();
    out_.push_back({t, Out::Kind::Data, b});
  }
  emitModem(lines_ & ~Cts, t);
  busyUntil_ = t;
}

void RadioCore::queueFrame(int type, std::vector<std::uint8_t> data, bool badCheckOnce) {
  queue_.push_back({WireFrame(type, data), badCheckOnce});
}

// codeplugStep_ must be inside codeplugReads; both callers make sure of it first. The PC's 06H
// frame then moves the run on.
void RadioCore::nextCodeplugRead() {
  const auto [a, n] = cfg_.codeplugReads[codeplugStep_];
  queueFrame(4, {0x04, a, n});
}

void RadioCore::sendOwnFrame(std::uint64_t now) {
  // The faults change this copy only. The queued frame keeps its right check byte, so a resend
  // after a NAK goes out intact.
  std::vector<std::uint8_t> f = queue_.front().wire;
  if (!queue_.front().poll && cfg_.badCheckEvery > 0 && ++framesSent_ % cfg_.badCheckEvery == 0) f.back() ^= 0xFF;
  if (queue_.front().badCheckOnce) f.back() ^= 0xFF;
  queue_.front().badCheckOnce = false;
  if (cfg_.cutAfterWrites >= 0 && st_.promWrites >= cfg_.cutAfterWrites) {
    // CTS up and half a frame, then nothing more.
    std::uint64_t t = lineFree(now);
    emitModem(lines_ | Cts, t);
    for (std::size_t i = 0; i < f.size() / 2; ++i) out_.push_back({t += byteUs(), Out::Kind::Data, f[i]});
    // No event leads out of Silent. CTS stays up in lines_, so onByte counts whatever the PC still
    // sends as lost.
    state_ = State::Silent;
    return;
  }
  emitBurst(f, lineFree(now));
  state_ = State::AwaitAck;
  nakLead_ = false;
  deadline_ = busyUntil_ + cfg_.boundUs;
}

void RadioCore::onLine(std::uint8_t params, std::uint64_t) {
  st_.lineParams = params;
  // While this is false, tick neither grants the bus nor sends a frame from Ready.
  st_.lineOk = params == GoodLine;
}

void RadioCore::onModem(std::uint8_t mcr, std::uint64_t nowUs) {
  // Only a new request restarts the reaction time, and max never brings readyAt_ forward. A
  // request made in another state is kept in pcLines_ until tick finds the radio Ready.
  const bool rose = Requesting(mcr) && !Requesting(pcLines_);
  pcLines_ = mcr;
  if (rose && state_ == State::Ready) readyAt_ = std::max(readyAt_, reactAt(nowUs));
}

void RadioCore::onByte(std::uint8_t b, std::uint64_t nowUs) {
  // Bytes follow each other on the wire: two given at time 0 with 4583 us each end at 4583 and
  // 9166. Lost bytes take their time too.
  rxEnd_ = std::max(nowUs, rxEnd_) + byteUs();
  // The control box puts the PC's bytes on the bus only while the PC holds DTR and RTS, and
  // only once the radio has released the bus (CTS down): a byte sent otherwise is lost.
  if ((pcLines_ & (Dtr | Rts)) != (Dtr | Rts) || nowUs < busyUntil_ || (lines_ & Cts)) {
    ++st_.lostOnBus;
    return;
  }
  if (state_ == State::AwaitAck) {
    // A NAK is two bytes, so the first is only remembered. If the second is not NakResend the
    // frame stays unanswered and the old deadline still runs.
    if (nakLead_) {
      nakLead_ = false;
      if (b == NakResend) {
        ++st_.naksReceived;
        emitBurst(queue_.front().wire, reactAt(nowUs));
        deadline_ = busyUntil_ + cfg_.boundUs;
      }
    } else if (b == Nak) {
      nakLead_ = true;
    } else if (b == Ack) {
      queue_.pop_front();
      state_ = State::Ready;
      readyAt_ = reactAt(nowUs);
    }
    return;
  }
  if (state_ != State::AwaitFrame) return;
  if (rx_.empty()) {
    if (b == Ack) {  // nothing to send after all
      state_ = State::Ready;
      readyAt_ = reactAt(nowUs);
    } else if (b == Lead) {
      rx_.push_back(b);
    }
    return;
  }
  rx_.push_back(b);
  // rx_ holds the lead and at least this second byte here. 34H means 3 data bytes, so the frame is
  // complete at 6 bytes with lead, length and check.
  const std::size_t n = rx_[1] >> 4;
  if (rx_.size() < n + 3) return;

  std::uint8_t x = 0;
  for (std::size_t i = 0; i + 1 < rx_.size(); ++i) x ^= rx_[i];
  // ~x is a negative int; without the cast the comparison could never hold.
  const bool good = rx_.back() == static_cast<std::uint8_t>(~x);
  const int type = rx_[1] & 0x0F;
  std::vector<std::uint8_t> data(rx_.begin() + 2, rx_.end() - 1);
  rx_.clear();
  if (good) ++framesReceived_;
  // Only good frames are counted for nakEvery: with 3, the third is refused and its repeat is the
  // fourth. The state stays AwaitFrame, so the PC can repeat the frame without a new grant.
  if (!good || (cfg_.nakEvery > 0 && framesReceived_ % cfg_.nakEvery == 0)) {
    if (!good) ++st_.badChecksReceived;
    ++st_.naksSent;
    emitBurst({Nak, NakResend}, reactAt(nowUs));
    deadline_ = busyUntil_ + cfg_.boundUs;
    return;
  }
  emitBurst({Ack}, reactAt(nowUs));
  // The state is set before frameReceived, which may change it to Silent or Off; set afterwards,
  // it would undo that. readyAt_ is taken after the burst, so it counts from the end of the ACK.
  state_ = State::Ready;
  readyAt_ = reactAt(nowUs);
  frameReceived(type, data, nowUs);
}

void RadioCore::frameReceived(int type, const std::vector<std::uint8_t>& data, std::uint64_t now) {
  st_.received.push_back({type, data});
  if (type != 4 || data.empty()) return;
  switch (data[0]) {
    case 0x02:  // into service mode: the radio starts as after a master reset
      codeplugRunning_ = !cfg_.codeplugReads.empty();
      codeplugStep_ = 0;
      if (codeplugRunning_) nextCodeplugRead();
      break;
    case 0x06:
      if (data.size() >= 2) {
        for (std::size_t i = 2; i < data.size() && data[1] + i - 2 < st_.codeplug.size(); ++i)
          st_.codeplug[data[1] + i - 2] = data[i];
      }
      if (codeplugRunning_) {
        // The run ends with the answer to its last read, and only then is inServiceMode set.
        if (++codeplugStep_ < cfg_.codeplugReads.size()) {
          nextCodeplugRead();
        } else {
          codeplugRunning_ = false;
          st_.inServiceMode = true;
        }
      }
      break;
    case 0x07:
      if (data.size() >= 3) answerRead(data);
      break;
    case 0x08:
      if (data.size() >= 3) {
        ++st_.promWrites;
        const unsigned addr = (data[1] << 8) | data[2];
        for (std::size_t i = 3; i < data.size(); ++i) {
          // The mask makes an address below PromBase a large offset: one below gives FFFFH, which
          // the size test rejects. The byte at stuckOffset keeps its old value.
          const unsigned off = (addr + i - 3 - PromBase) & 0xFFFF;
          if (off < PromSize && static_cast<int>(off) != cfg_.stuckOffset) prom_[off] = data[i];
        }
        if (cfg_.powerOffAfterWrites >= 0 && st_.promWrites >= cfg_.powerOffAfterWrites) {
          powerOff(now);
        } else if (cfg_.silentAfterWrites >= 0 && st_.promWrites >= cfg_.silentAfterWrites) {
          state_ = State::Silent;
        }
      }
      break;
    default:
      break;
  }
}

// 07H ah al: the 8 bytes from ah al on, as 09H ah al and the bytes; addresses outside the
// PROM read FFH. The read faults act here.
void RadioCore::answerRead(const std::vector<std::uint8_t>& data) {
  ++st_.promReads;
  unsigned addr = (data[1] << 8) | data[2];
  const bool lost = (cfg_.loseAnswerEvery > 0 && st_.promReads % cfg_.loseAnswerEvery == 0) ||
                    static_cast<int>(addr) == cfg_.unreadable;
  if (lost) {
    // The read command has been acknowledged by now, so the PC sees an ACK and then no answer.
    ++st_.answersLost;
    return;
  }
  if (cfg_.wrongAddressEvery > 0 && st_.promReads % cfg_.wrongAddressEvery == 0) {
    // The bytes are read from the shifted address too, so the answer agrees with itself and only a
    // comparison with the address asked for shows the fault.
    addr = (addr + 8) & 0xFFFF;
    ++st_.wrongAddresses;
  }
  std::vector<std::uint8_t> answer{0x09, static_cast<std::uint8_t>(addr >> 8), static_cast<std::uint8_t>(addr)};
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned off = (addr + i - PromBase) & 0xFFFF;
    answer.push_back(off < PromSize ? prom_[off] : 0xFF);
  }
  queueFrame(4, answer, cfg_.badReadCheckEvery > 0 && st_.promReads % cfg_.badReadCheckEvery == 0);
  if (cfg_.extras) {
    // This one is put on the wire as it stands, without a check byte, and badCheckEvery passes
    // over it. Like any queued frame it waits for an ACK or the deadline.
    queue_.push_back({{Nak, 0x01}, false, true});
    queueFrame(2, {0x00});
    st_.extrasSent += 2;
  }
}

void RadioCore::powerOff(std::uint64_t) {
  // The change is timed after the last burst, so the ACK of the write still arrives before it.
  // With powerOnAt_ at Never the radio does not come back.
  std::uint64_t t = busyUntil_;
  emitModem(Dsr, t);
  state_ = State::Off;
  powerOnAt_ = Never;
  queue_.clear();
}

void RadioCore::tick(std::uint64_t nowUs) {
  switch (state_) {
    case State::Off:
      if (nowUs >= powerOnAt_) {
        std::uint64_t t = nowUs;
        emitModem(0, t);
        state_ = State::Ready;
        readyAt_ = nowUs + cfg_.thinkUs;
      }
      break;
    case State::Ready:
      if (!st_.lineOk || nowUs < readyAt_) break;
      // Own frames go first: a PC that asks for the bus gets no grant until the queue is empty.
      if (!queue_.empty()) {
        sendOwnFrame(nowUs);
      } else if (Requesting(pcLines_)) {
        ++st_.grants;
        emitBurst({Grant}, lineFree(nowUs));
        state_ = State::AwaitFrame;
        rx_.clear();
        deadline_ = busyUntil_ + cfg_.boundUs;
      }
      break;
    case State::AwaitAck:
    case State::AwaitFrame:
      if (nowUs >= deadline_) {
        if (state_ == State::AwaitAck) {
          ++st_.unanswered;
          // A frame without an ACK in time is dropped, not sent again. In AwaitFrame it is the
          // half-received frame that is thrown away.
          queue_.pop_front();
        }
        state_ = State::Ready;
        rx_.clear();
        readyAt_ = nowUs + cfg_.thinkUs;
      }
      break;
    case State::Silent:
      break;
  }
}

std::uint64_t RadioCore::nextWakeUs() const {
  switch (state_) {
    case State::Off:
      return powerOnAt_;
    case State::Ready:
      // This must match the conditions in tick, or a caller sleeping until this time would wake
      // for nothing. A time already past means the work is due now.
      return st_.lineOk && (!queue_.empty() || Requesting(pcLines_)) ? readyAt_ : Never;
    case State::AwaitAck:
    case State::AwaitFrame:
      return deadline_;
    case State::Silent:
      return Never;
  }
  return Never;
}

std::string RadioCore::reportJson() const {
  std::string j = "{\n";
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "  \"lineParams\": \"%02X\", \"lineOk\": %s, \"inServiceMode\": %s,\n"
                "  \"grants\": %d, \"promReads\": %d, \"promWrites\": %d, \"answersLost\": %d,"
                " \"wrongAddresses\": %d, \"extrasSent\": %d,\n",
                st_.lineParams, st_.lineOk ? "true" : "false", st_.inServiceMode ? "true" : "false", st_.grants,
                st_.promReads, st_.promWrites, st_.answersLost, st_.wrongAddresses, st_.extrasSent);
  j += buf;
  std::snprintf(buf, sizeof buf,
                "  \"badChecksReceived\": %d, \"naksSent\": %d, \"naksReceived\": %d, \"unanswered\": %d,"
                " \"lostOnBus\": %d,\n",
                st_.badChecksReceived, st_.naksSent, st_.naksReceived, st_.unanswered, st_.lostOnBus);
  j += buf;
  j += "  \"codeplug\": \"" + Hex({st_.codeplug.begin(), st_.codeplug.end()}) + "\",\n";
  j += "  \"frames\": [";
  for (std::size_t i = 0; i < st_.received.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s\n    {\"type\": %d, \"data\": \"", i ? "," : "", st_.received[i].type);
    // The hex digits go straight into j, so their length is not bound by buf.
    j += buf + Hex(st_.received[i].data) + "\"}";
  }
  j += "\n  ]\n}\n";
  return j;
}

}  // namespace radiosim
