/*
 * Queues outgoing frames in the transmit ring, requests the bus and waits until the grant is
 * served, a fault is recorded or the bound runs out. It also sets up the line and starts and stops
 * the edge that drives it.
 */
#include "burn/BusLink.h"

#include "burn/Frame.h"

namespace burn {

bool BusLink::hbusinit(int /*portnr*/) {
  // A failure here does not skip the idle write below; success needs both.
  const bool ok = edge_.setLine(BusLineParams);
  std::lock_guard lock(s.modemLock);
  s.modem_control = mcr::Idle;
  return edge_.writeModem(mcr::Idle) && ok;
}

void BusLink::hst_int(int /*portnr*/) {
  if (live_ || !installed_) return;
  edge_.start(s);
  live_ = true;
}

void BusLink::remove() {
  if (live_) edge_.stop();
  live_ = false;
  installed_ = false;
}

void BusLink::writeTx(std::uint8_t b) {
  const std::uint16_t p = s.p_txskriv.load(std::memory_order_relaxed);
  s.tx_buffer[p].store(b, std::memory_order_relaxed);
  s.p_txskriv.store(BusState::NextTx(p), std::memory_order_relaxed);
}

bool BusLink::h_txcomm() {
  const int n = s.data_antal > wire::MaxData ? wire::MaxData : s.data_antal;
  const auto frame = BuildFrame(s.data_type, std::span<const std::uint8_t>(s.command_data.data(), n));
  writeTx(static_cast<std::uint8_t>(frame.size()));  // the count byte in front of the frame
  for (std::uint8_t b : frame) writeTx(b);
  return hser_req();
}

bool BusLink::hser_req() {
  {
    std::lock_guard lock(s.modemLock);
    // Raised before the control write, so a grant that follows at once finds FFH and takes the
    // frame.
    s.service_req.store(0xFF, std::memory_order_release);
    s.modem_control = mcr::Request;
    edge_.writeModem(mcr::Request);
  }
  clock_.sleepMs(50);
  return waitUntil([this] { return s.service_req.load(std::memory_order_acquire) != 0xFF; },
                   clock_.nowMs() + GrantBoundMs);
}

bool BusLink::waitUntil(const std::function<bool()>& pred, std::uint64_t deadlineMs) {
  for (;;) {
    // Read before the test, so waitChange can tell that something changed between the test and the
    // wait.
    const std::uint64_t seen = edge_.changes();
    // Tested ahead of fault and deadline, so a condition met at the last moment still counts.
    if (pred()) return true;
    if (fault() != LinkFault::None || clock_.nowMs() >= deadlineMs) return false;
    edge_.waitChange(seen, deadlineMs);
  }
}

void speed(BusTiming& t, plat::Clock& clock) {
  t.clock = &clock;
  t.one_msec = 1;
}

void milliseconds(const BusTiming& t, std::uint16_t msecs) {
  if (msecs != 0 && t.clock) t.clock->sleepMs(msecs);
}

}  // namespace burn
