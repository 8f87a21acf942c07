#include <cstdio>

#include "burn/BurnRun.h"
#include "platform/Machine.h"

namespace burn {

namespace {
constexpr int EndRow = 22, EndCol = 5;
const std::string Bell = "\x07";

std::string Format(const char* fmt, auto... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string HexBytes(const std::array<std::uint8_t, 8>& b, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Format(i ? " %02X" : "%02X", b[i]);
  return s;
}
}  // namespace

int BurnRun::main(const std::vector<std::string>& args) {
  try {
    con_.vidclr();
    u_.filename = args.size() > 1 ? args[1] : "TEMP.OBJ";
    oldprc_ = con_.kbpreprc([this](int key) { return preprc(key); });
    hooked_ = true;

    const fp::xfer::FileRead file = fp::xfer::ReadImageFile(u_.filename, u_.promdata);
    if (!file.opened) {
      con_.vdspls(10, 10, Bell + "Could not find " + Escaped(u_.filename) + " - Press any key.");
      con_.vidclreol();
      u_.endText = "Could not find " + u_.filename + ".";
      con_.kbnec();
      quit(RunEnd::Quit);
    }
    u_.nbytes = static_cast<int>(file.bytes);

    u_.codeplugdata.fill(0xFF);
    u_.codeplugdata[0] = 0x00;
    u_.codeplugdata[1] = 0x11;

    speed(timing_, clock_);
    servicemode();
    if (u_.stop) quit(RunEnd::Stopped);

    if (u_.is_uvprom > UvEpromAbove) {
      con_.vdsps("The PPROM is an UV-EPROM! - Press any key.");
      u_.endText = "The PPROM is an UV-EPROM! Nothing was written.";
      con_.kbnec();
      quit(RunEnd::Quit);
    }
    milliseconds(timing_, 100);
    con_.vdspls(20, 10, "F10 = QUIT");
    con_.vdspls(5, 5, Format("Programming and Verifying Radio. ( %d bytes ) ", u_.nbytes) + Escaped(u_.filename));
    con_.vidsetloc(10, 0);
    con_.vidclreol();
    con_.vidsetloc(10, 0);
    const std::uint8_t result = prom_w2k();

    // F7 read during the last block's read-back comes too late to stop anything.
    if (u_.stop && !u_.allWritten) quit(RunEnd::Stopped);
    if (!u_.writingBegan) quit(RunEnd::NothingToWrite);
    quit(result == 0xFF ? RunEnd::Verified : RunEnd::BlockFailed);
  } catch (const plat::ProgramExit& e) {
    // The hook is put back only here, out of the key wait: quit may run inside it.
    if (hooked_) con_.kbpreprc(oldprc_);
    hooked_ = false;
    return e.code;
  }
}

int BurnRun::preprc(int key) {
  if (quitting_) return key;  // the last message takes any key
  if (key == keycode::F10) {
    u_.endText = u_.writingBegan ? "Stopped by F10: the PROM is not completely written." : "Stopped by F10.";
    quit(RunEnd::Quit);
  }
  if (key == keycode::F7) u_.stop = 1;
  return key;
}

void BurnRun::showEnd(RunEnd end) {
  std::string first, second;
  switch (end) {
    case RunEnd::Verified:
      first = Format("All %d blocks written and verified: the image is in the radio.", u_.blocksVerified);
      break;
    case RunEnd::BlockFailed: {
      const auto& a = u_.lastAttempt;
      first = Format("Block %04XH did not verify after %d attempts.", a.addr, Attempts);
      second = "Written " + HexBytes(a.written, a.nbr) + "   read back " +
               (a.answered ? HexBytes(a.readBack, a.nbr) : std::string("nothing (no answer)"));
      break;
    }
    case RunEnd::Stopped:
      first = u_.writingBegan
                  ? Format("Stopped by F7 after %d blocks: the PROM is not completely written.", u_.blocksVerified)
                  : std::string("Stopped by F7: nothing was written.");
      break;
    case RunEnd::NoAnswer:
      first = "No answer: " + u_.noAnswer + ".";
      second = u_.writingBegan ? Format("%d blocks were written and verified before.", u_.blocksVerified)
                               : std::string("Nothing was written.");
      break;
    case RunEnd::NothingToWrite:
      first = Format("Nothing written: the image holds only %d bytes.", u_.nbytes);
      break;
    case RunEnd::Quit:
      return;
  }
  u_.endText = second.empty() ? first : first + " " + second;
  con_.vdspls(EndRow, EndCol, Escaped(first));
  con_.vidclreol();
  con_.vdspls(EndRow + 1, EndCol, Escaped(second));
  con_.vidclreol();
  con_.vdspls(EndRow + 2, EndCol, "Press any key.");
  con_.vidclreol();
  con_.kbnec();
}

void BurnRun::quit(RunEnd end) {
  link_.remove();
  quitting_ = true;
  showEnd(end);
  con_.vidclr();
  throw plat::ProgramExit{end == RunEnd::Verified ? 0 : 1};
}

void BurnRun::noAnswer(std::string what) {
  u_.noAnswer = std::move(what);
  quit(RunEnd::NoAnswer);
}

void BurnRun::checkLink() {
  const LinkFault f = link_.fault();
  if (f != LinkFault::None) noAnswer(LinkFaultText(f));
}

void BurnRun::pollKey() {
  if (con_.kbrdy()) con_.kbnec();
}

void BurnRun::send() {
  if (!link_.h_txcomm()) {
    checkLink();
    noAnswer("the radio did not grant the bus (no E1H after DTR)");
  }
}

}  // namespace burn
