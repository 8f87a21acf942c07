/*
 * Asks the radio a first question over the service bus that writes nothing, and hands the bench
 * check the settings for it. Ask sets the link up, waits for a switched-off radio, sends one short
 * frame to win the grant and then has ReadEight fetch four blocks of the PROM. The input lines are
 * looked at before hst_int, because from there on the routine runs. A failure comes back as text
 * in the answer, while ok already turns true once the first frame is sent.
 */
#include "burn/CheckProtocol.h"

#include <cstdio>
#include <span>

#include "burn/BusLink.h"
#include "burn/LineEdge.h"
#include "image/PromImage.h"
#include "image/RadioIdentity.h"
#include "image/Transfer.h"

namespace burn {
namespace {

constexpr int AnswerBoundMs = 1000;  // the radio's answer to one PROM read
constexpr int LinesLookMs = 50;      // a switched-off radio is looked at this often
constexpr std::uint8_t Eight = promread::Bytes;
constexpr std::uint8_t UvEpromAbove = 0x0F;

std::string Hex2(std::uint8_t b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// Only DSR up is a clear sign. DSR down fits a missing control box too, so the text leaves that
// case open.
std::string DescribeLines(std::uint8_t lines) {
  const char* const cts = "CTS rises only while the radio sends";
  if (lines & plat::modem::DSR) return std::string("the control box shows the radio switched off (DSR up); ") + cts;
  return std::string("DSR down: the radio is switched on, or no control box is there (step 7 tells); ") + cts;
}

// One PROM read of 8 bytes from the radio address into out; true when the answer came.
bool ReadEight(BusLink& link, plat::Clock& clock, std::uint16_t address, std::span<std::uint8_t> out) {
  BusState& s = link.s;
  const std::uint8_t hi = address >> 8, lo = address & 0xFF;
  PreparePromRead(s, address);
  if (!link.h_txcomm()) return false;
  // Counted from the end of h_txcomm, so the wait for the grant takes nothing from this second.
  // Frames that are not the answer do not renew it.
  const std::uint64_t deadline = clock.nowMs() + AnswerBoundMs;
  while (link.waitUntil([&] { return !s.rxEmpty(); }, deadline)) {
    // A frame is published only when all its bytes are in the ring, so N, T and the data can be
    // read here without another wait.
    const int n = s.atRead();
    s.upd_rptr();
    const int t = s.atRead();
    s.upd_rptr();
    std::vector<std::uint8_t> data;
    // Takes the frame to its end even when it is not the answer; otherwise the next pass would
    // take a data byte for N.
    for (int i = 0; i < n; ++i, s.upd_rptr()) data.push_back(s.atRead());
    // The count is tested before data is indexed, so a short or empty frame is passed over. The
    // address bytes tie the answer to this request: a late answer for another block is dropped.
    if (t == promread::FrameType && n == promread::AnswerCount && data[0] == promread::AnswerCode && data[1] == hi &&
        data[2] == lo) {
      // Skips the code and the two address bytes: 11 - 3 = 8 bytes, for which out must have room.
      std::copy(data.begin() + 3, data.end(), out.begin());
      return true;
    }
  }
  return false;
}

fp::check::FirstAnswer Ask(std::unique_ptr<plat::SerialLine>& line, const fp::check::AnswerContext& cx) {
  fp::check::FirstAnswer a;
  // The edge is declared before the link that refers to it, so on every return the link is
  // destroyed first and its remove() still finds the edge.
  LineEdge edge(std::move(line), cx.clock);
  BusLink link(edge, cx.clock);
  link.s.resetPositions();
  if (!link.hbusinit(1)) {
    a.text = "the line cannot be set up for the bus: " + link.lineError();
    return a;
  }
  link.install();
  std::string waited;
  if (link.modemStatus() & plat::modem::DSR) {
    const std::string seconds = std::to_string(cx.powerOnBoundMs / 1000) + " s";
    if (cx.note) cx.note("the control box shows the radio switched off (DSR up): switch the radio on; waiting at most " + seconds);
    const std::uint64_t deadline = cx.clock.nowMs() + static_cast<std::uint64_t>(cx.powerOnBoundMs);
    while ((link.modemStatus() & plat::modem::DSR) && cx.clock.nowMs() < deadline) link.waitLines(LinesLookMs);
    waited = seconds + " for the radio to be switched on, ";
    // Looks again to learn why the loop ended, so a radio switched on just at the deadline still
    // goes on.
    if (link.modemStatus() & plat::modem::DSR) {
      a.text = "the control box answers (DSR up), but the radio stayed switched off for " + seconds +
               ": switch it on with its <ON/OFF> button and run the check again";
      a.waited = "waited at most " + seconds + " for the radio to be switched on";
      return a;
    }
  }
  link.hst_int(1);
  BusState& s = link.s;
  s.data_antal = 2;
  s.data_type = 0;
  s.command_data[0] = 0x01;
  s.command_data[1] = 0x01;
  a.waited = "waited at most " + waited + std::to_string(BusLink::GrantBoundMs / 1000) + " s for the grant, " +
             std::to_string(AnswerBoundMs / 1000) + " s for each PROM read";
  if (!link.h_txcomm()) {
    const LinkFault f = link.fault();
    // Any other outcome, a plain time-out included, is told as a missing grant.
    a.text = f == LinkFault::LineGone || f == LinkFault::PortFailed
                 ? "the line failed: " + link.lineError()
                 : "nothing answers on the bus: no grant (E1H) within " + std::to_string(BusLink::GrantBoundMs / 1000) +
                       " s of the service request (DTR up); is the control box connected to COM1 and to the radio, "
                       "and the radio switched on?";
    return a;
  }
  a.ok = true;
  // The identity: C000H-C007H (type byte, codeplug number), then 07C8H-07DFH (Fnr, type digits).
  std::vector<std::uint8_t> prom(fp::PromSize, 0xFF);
  const std::uint16_t blocks[] = {0x0000, 0x07C8, 0x07D0, 0x07D8};
  int read = 0;
  // Stops at the first block without an answer, since each further one could cost 3 s for the
  // grant and 1 s for the read.
  for (std::uint16_t offset : blocks) {
    if (!ReadEight(link, cx.clock, fp::xfer::RadioAddress(offset), std::span(prom).subspan(offset, Eight))) break;
    ++read;
  }
  link.remove();
  if (read == 0) {
    a.text = "the control box and the radio answer (the radio granted the bus and took the first frame), but the "
             "radio answered no PROM read within 1 s: it is not in service mode yet (a transfer brings it there "
             "with the master reset)";
    return a;
  }
  // At least one block was read, and the block at offset 0 comes first, so prom[0] is the radio's
  // byte and not the FFH filler.
  a.text = "the control box and the radio answer: the bus granted, the first frame taken, PROM type byte " + Hex2(prom[0]) +
           "H" + (prom[0] > UvEpromAbove ? " (an UV-EPROM: it cannot be programmed here)" : "");
  // Handed over only when all four blocks came; with fewer, FFH filler would pass for identity
  // bytes.
  if (read == static_cast<int>(std::size(blocks))) a.prom = std::move(prom);
  return a;
}

}  // namespace

fp::check::Protocol CheckProtocol() {
  fp::check::Protocol p;
  p.program = "burnunit";
  p.box = "the control box";
  p.phases = {{"the service bus", BusLineParams}};
  p.needsModemLines = true;
  p.downAtRest = plat::modem::CTS;
  p.describeLines = DescribeLines;
  p.usageExit = 1;
  p.ask = Ask;
  return p;
}

}  // namespace burn
