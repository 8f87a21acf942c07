/*
 * Finds out, over the serial line it is given, whether a PONTO box and the radio behind it answer,
 * and packs this question with the line settings into a Protocol. Ask tries each model's setting
 * until CAN brings "?", goes through the initialisation, then reads the radio's first 16 bytes and
 * two identity blocks. Box carries the characters, with a deadline on each wait. The order
 * matters: each stage relies on the one before, and Ask returns at the first that fails, with the
 * reason in text.
 */
#include "link/CheckProtocol.h"

#include <chrono>
#include <thread>

#include "image/PontoModel.h"
#include "image/RadioIdentity.h"
#include "image/Transfer.h"
#include "link/BoxProtocol.h"
#include "platform/Clock.h"

namespace loadlink {
namespace {

constexpr int PromptBoundMs = 1000;  // the box's "?" after CAN, per model tried
constexpr int StepBoundMs = 1000;    // each later answer of the initialisation
constexpr int ReadBoundMs = 2000;    // the 16 pairs of a read
constexpr int ReadyBoundMs = 500;    // the ">" after them
constexpr int CharPauseMs = 3;       // after every character, as in a transfer
constexpr int BeforeTwoMs = 250;
constexpr char NoControlBox = '0';

struct Box {
  plat::SerialLine& line;
  plat::Clock& clock;

  bool send(std::string_view text) {
    for (char ch : text) {
      if (!line.write(static_cast<std::uint8_t>(ch))) return false;
      clock.sleepMs(CharPauseMs);
    }
    return true;
  }
  WaitEnd wait(std::uint8_t expected, int boundMs, bool strict) {
    // One deadline covers the whole wait, so dropped characters do not prolong it: with a bound of
    // 1000 ms and a dropped character after 400 ms, the next read gets 600 ms.
    const std::uint64_t deadline = clock.nowMs() + static_cast<std::uint64_t>(boundMs);
    for (;;) {
      const std::uint64_t now = clock.nowMs();
      // The times are unsigned: without the comparison, a deadline already passed would give a
      // huge difference instead of 0.
      const int b = line.read(now < deadline ? static_cast<int>(deadline - now) : 0);
      if (b < 0) return WaitEnd::Failed;
      const WaitEnd e = OnWaitChar(static_cast<std::uint8_t>(b), expected, strict);
      if (e != WaitEnd::None) return e;
    }
  }
  // 16 bytes from the radio address into out; true when the whole answer came.
  bool read16(std::uint16_t address, std::span<std::uint8_t> out) {
    while (line.dataReady()) line.read(0);
    // The line is emptied before the command goes out, because BlockAnswer would take a stray
    // digit or "Q" for part of this answer.
    if (!send(ReadCommand(address, box::ReadBytes))) return false;
    BlockAnswer answer;
    const std::uint64_t deadline = clock.nowMs() + ReadBoundMs;
    while (answer.state() == BlockAnswer::Pending) {
      const std::uint64_t now = clock.nowMs();
      const int b = line.read(now < deadline ? static_cast<int>(deadline - now) : 0);
      if (b < 0) return false;
      answer.feed(static_cast<std::uint8_t>(b));
    }
    if (answer.state() != BlockAnswer::Complete) return false;
    // Copied only after the 16th pair, so a failed read leaves out untouched; out must have room
    // for 16 bytes.
    std::copy(answer.bytes().begin(), answer.bytes().end(), out.begin());
    // The data is already complete, so the result does not matter; the wait takes the ">" off the
    // line before the next command.
    wait(box::Ready, ReadyBoundMs, false);
    return true;
  }
};

std::string Named(std::uint8_t ch) { return ch == box::CR ? "CR" : ch == box::ESC ? "ESC" : std::string(1, static_cast<char>(ch)); }

std::string DescribeLines(std::uint8_t) { return "the PONTO box is not known to drive any of them; loadlink reads none"; }

// The line stays with the caller: owned is only dereferenced here.
fp::check::FirstAnswer Ask(std::unique_ptr<plat::SerialLine>& owned, const fp::check::AnswerContext& cx) {
  fp::check::FirstAnswer a;
  plat::SerialLine& line = *owned;
  Box b{line, cx.clock};
  a.waited = "waited at most 1 s for the box's \"?\" per model, 1 s for each answer of the initialisation, 2 s for each read";
  // Each model has its own line setting; the one that answers CAN with "?" is there.
  fp::xfer::PontoModel answered = fp::xfer::PontoModel::PontoII;
  // The value of answered counts only once this is true.
  bool found = false;
  for (const fp::xfer::PontoModelRow& row : fp::xfer::PontoModels) {
    // A model whose setting the line refuses is passed over, while a failed send ends the search
    // and is reported below as not found.
    if (!line.setLine(row.line)) continue;
    line.setModemControl(plat::modem::DTR | plat::modem::RTS);
    while (line.dataReady()) line.read(0);
    if (!b.send(std::string(1, static_cast<char>(box::CAN)))) break;
    if (b.wait(box::Prompt, PromptBoundMs, false) == WaitEnd::GotIt) {
      answered = row.model;
      found = true;
      break;
    }
  }
  if (!found) {
    a.text = line.lost() ? "the line failed: " + line.error()
                         : "nothing answers: neither a PONTO II (2400 8N2) nor a PONTO III (2400 8O1) answered CAN with "
                           "\"?\"; is the box connected to COM1 and switched on?";
    return a;
  }
  const std::string model(fp::xfer::NameOf(answered));
  struct Step {
    std::uint8_t send, answer;
    int pauseMs;
  };
  // CAN is missing here because the model search has already sent it. An answer of 0 means that
  // none is awaited, so "6" follows ESC directly; "2" and "0" wait for their own echo.
  const Step steps[] = {{box::ESC, 0, 0}, {'6', box::Prompt, 0}, {'2', '2', BeforeTwoMs},
                        {NoControlBox, NoControlBox, 0}, {box::CR, box::Ready, 0}};
  WaitEnd end = WaitEnd::GotIt;
  for (const Step& s : steps) {
    if (s.pauseMs) cx.clock.sleepMs(static_cast<std::uint64_t>(s.pauseMs));
    if (!b.send(std::string(1, static_cast<char>(s.send)))) {
      a.text = "the line failed: " + line.error();
      return a;
    }
    if (!s.answer) continue;
    end = b.wait(s.answer, StepBoundMs, true);
    if (end != WaitEnd::GotIt) {
      // Not a failure: this comes where ">" is awaited, after CR, and is answered below.
      if (end == WaitEnd::Question) break;
      a.text = "a " + model + " box answers CAN, but its initialisation stopped after " + Named(s.send) +
               " (no answer within 1 s, or Q/BEL): switch the box off and on and run the check again";
      return a;
    }
  }
  std::string asked;
  if (end == WaitEnd::Question) {
    // The box asks whether the radio is in service mode; the check claims nothing.
    b.send("n");
    // The result is left aside, since the read that follows shows whether the radio can be
    // reached.
    b.wait(box::Ready, StepBoundMs, false);
    asked = " (it asked whether the radio is in service mode; the check answered n)";
  }
  // Only 48 bytes are read into this image; every other offset keeps FFH.
  std::vector<std::uint8_t> prom(fp::PromSize, 0xFF);
  if (!b.read16(fp::xfer::RadioBase, std::span(prom).first(box::ReadBytes))) {
    a.text = "a " + model + " box answers" + asked + ", but the radio behind it does not: no answer to the read of 16 "
             "bytes from C000H within 2 s; is the radio connected to the box, switched on and in service mode?";
    return a;
  }
  // Set before the identity is read: if one of those reads fails, the check still succeeds, but
  // a.prom is not filled.
  a.ok = true;
  a.text = "a " + model + " box answers" + asked + "; the radio's first 16 bytes were read, PROM type byte " + Hex2(prom[0]) +
           "H" + ((prom[0] & UvEpromBit) ? " (an UV-EPROM: it cannot be programmed here)" : "");
  // Both blocks are needed for the serial number, which runs from 07CCH to 07D7H across their
  // border. After a failed read the && keeps the next one from being sent.
  constexpr std::uint16_t identityBlocks[] = {0x07C0, 0x07D0};
  bool all = true;
  for (std::uint16_t offset : identityBlocks)
    all = all && b.read16(fp::xfer::RadioAddress(offset), std::span(prom).subspan(offset, box::ReadBytes));
  if (all) a.prom = std::move(prom);
  return a;
}

}  // namespace

fp::check::Protocol CheckProtocol() {
  fp::check::Protocol p;
  p.program = "loadlink";
  p.box = "the PONTO box";
  // One phase per model, from the same table and in the same order as Ask tries them.
  for (const fp::xfer::PontoModelRow& row : fp::xfer::PontoModels) p.phases.push_back({std::string(row.name), row.line});
  p.needsModemLines = false;
  p.describeLines = DescribeLines;
  p.usageExit = 1;
  p.ask = Ask;
  return p;
}

}  // namespace loadlink
