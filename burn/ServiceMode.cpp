#include <algorithm>

#include "burn/BurnRun.h"
#include "serial/SerialLine.h"

namespace burn {

namespace {
constexpr int KeyPollMs = 50;  // how often the waits of the run look at the keyboard
constexpr int WaitRow = 12, WaitCol = 10;  // the keys and the time left of a wait
constexpr std::uint8_t LastCodeplugAddress = 0x1E;
constexpr int CodeplugSize = 32;
constexpr int MaxCodeplugAnswer = 13;  // 15 data bytes less the code and the address
constexpr std::uint8_t CodeplugRead = 0x04, CodeplugAnswer = 0x06, EnterServiceMode = 0x02;
}  // namespace

void BurnRun::servicemode() {
  // (No diskette motors to wait for here: the system clock keeps running while the link is live.)
  con_.vidclr();
  con_.vdspls(10, 10, "A CONTROLBOX ^rMUST^r be connected to the RADIO !");
  con_.vdspls(12, 10, "Do ^rNOT^r insert a CODEPLUG !");
  con_.vdspls(14, 10, "Press the <ON/OFF> button on the radio in 7 secs. ( MASTER RESET ).");
  con_.vdspls(16, 10, "Then strike any key on PC .......");
  milliseconds(timing_, 100);
  con_.kbnec();
  if (u_.stop) return;

  // The line was set up and the routine installed before the texts (openPort).
  BusState& s = link_.s;
  con_.vidclr();
  hbusvdu0(s, 0);
  hbusvdu0(s, 2);

  s.data_antal = 2;
  s.data_type = 0;
  s.command_data[0] = 0x01;
  s.command_data[1] = 0x01;
  s.service_req = 0;
  u_.in_servicemode = 0;

  if (link_.modemStatus() & plat::modem::DSR) {
    con_.vdspls(10, 10, "Switch the radio on!");
    con_.vidclreol();
    waitSwitchOn();
    if (u_.stop) return;
  } else {
    con_.vdspls(10, 10, "Is the radio in ^rSERVICEMODE^r <y/n>");
    u_.ynchr = con_.fldyn(u_.ynchr);
    if (u_.ynchr == 'Y') u_.in_servicemode = 1;
    if (u_.stop) return;
  }

  link_.hst_int(u_.portnr);
  send();
  milliseconds(timing_, 500);

  if (u_.in_servicemode == 0) {
    s.data_antal = 1;
    s.data_type = 4;
    s.command_data[0] = EnterServiceMode;
    send();
  }
  codeplugLoop();
  if (u_.stop) return;
  con_.vdspls(WaitRow, 0, "");
  con_.vidclreol();

  milliseconds(timing_, 50);
  const std::uint8_t first = prom_r8(u_.prom_offset);
  milliseconds(timing_, 50);
  const std::uint8_t second = prom_r8(u_.prom_offset);
  if (first != 0xFF && second != 0xFF) {
    checkLink();
    noAnswer("the radio did not answer the read of C000H (PROM type)");
  }
  std::copy(u_.svar_buffer.begin(), u_.svar_buffer.end(), u_.readData.begin());  // 0000H-0007H
  u_.chksumenbl = u_.svar_buffer[5];
  u_.is_uvprom = u_.svar_buffer[0];
}

// The radio is switched on when DSR drops. F7 and F10 are taken here too, and the wait has
// a bound.
void BurnRun::waitSwitchOn() {
  const std::uint64_t deadline = clock_.nowMs() + SwitchOnBoundMs;
  while (link_.modemStatus() & plat::modem::DSR) {
    showWaitKeys(WaitRow, "Waiting for the radio", deadline);
    pollKey();
    if (u_.stop) return;
    if (clock_.nowMs() >= deadline) noAnswer("the radio was not switched on (DSR stayed up)");
    link_.waitLines(KeyPollMs);
  }
  con_.vdspls(WaitRow, 0, "");
  con_.vidclreol();
}

// The keys that end a wait, and the whole seconds left of it (redrawn when they change).
void BurnRun::showWaitKeys(int row, const std::string& what, std::uint64_t deadlineMs) {
  const std::uint64_t now = clock_.nowMs();
  const int left = now >= deadlineMs ? 0 : static_cast<int>((deadlineMs - now + 999) / 1000);
  if (row == waitShownRow_ && left == waitShownLeft_) return;
  waitShownRow_ = row;
  waitShownLeft_ = left;
  con_.vdspls(row, WaitCol, Escaped(what) + " " + std::to_string(left) + " s more. F7 = STOP, F10 = QUIT");
  con_.vidclreol();
}

void BurnRun::codeplugLoop() {
  std::uint8_t lastAddr = 0xFF;  // none requested yet
  std::uint64_t deadline = clock_.nowMs() + CodeplugBoundMs;
  BusState& s = link_.s;
  if (u_.in_servicemode == 0) {
    con_.vdspls(WaitRow, WaitCol, "The radio reads the codeplug. F7 = STOP, F10 = QUIT");
    con_.vidclreol();
  }
  while (u_.in_servicemode == 0) {
    pollKey();
    if (u_.stop) return;
    checkLink();
    if (s.codeplug_req.load(std::memory_order_acquire)) {
      answerCodeplugRequest(lastAddr);
      deadline = clock_.nowMs() + CodeplugBoundMs;
    }
    if (lastAddr == LastCodeplugAddress) {
      u_.in_servicemode = 1;
      break;
    }
    if (clock_.nowMs() >= deadline) noAnswer("the radio did not read the codeplug");
    link_.waitUntil([&] { return s.codeplug_req.load(std::memory_order_acquire) != 0; },
                    std::min(deadline, clock_.nowMs() + KeyPollMs));
  }
}

// The routine has put p_laes on the request's N byte. Addresses beyond the plug read FFH and
// an answer carries at most 13 bytes; a request of another code is dropped.
void BurnRun::answerCodeplugRequest(std::uint8_t& lastAddr) {
  BusState& s = link_.s;
  s.upd_rptr();
  s.upd_rptr();
  if (s.atRead() != CodeplugRead) {
    s.codeplug_req = 0;
    hbusvdu0(s, 0);
    return;
  }
  s.codeplug_req = 0;
  s.data_type = 4;
  s.upd_rptr();
  const std::uint8_t a = s.atRead();
  lastAddr = a;
  s.upd_rptr();
  const int n = std::min<int>(s.atRead(), MaxCodeplugAnswer);
  s.upd_rptr();
  s.command_data[0] = CodeplugAnswer;
  s.command_data[1] = a;
  for (int i = 0; i < n; ++i) s.command_data[2 + i] = a + i < CodeplugSize ? u_.codeplugdata[a + i] : 0xFF;
  s.data_antal = static_cast<std::uint8_t>(n + 2);
  send();
}

}  // namespace burn
