#include <algorithm>
#include <cctype>
#include <cstdio>

#include "burn/BurnRun.h"

#include "image/ImageFile.h"
#include "check/BenchCheck.h"
#include "platform/Files.h"
#include "burn/LedgerHook.h"
#include "text/TextFit.h"
#include "platform/Machine.h"
#include "serial/SerialTrace.h"

namespace burn {

namespace {
// The outcome owns the rows from FirstEndRow to the row above the key prompt; a short one
// starts at EndRow, a longer one as far up as it needs.
constexpr int EndRow = 22, EndCol = 5, FirstEndRow = 13, KeyRow = 24;
constexpr int ListedEndRow = 19;  // under the fields that changed (rows 13 to 18)
constexpr int ScreenCols = 80;
constexpr int HeaderRow = 5, HeaderCol = 5;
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

// A reason of the serial line names its device first ("/dev/ttyS0: busy ..."); the message
// names it already.
std::string WithoutDevice(const std::string& reason, const std::string& device) {
  const std::string prefix = device + ": ";
  return reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
}

std::string WithFirst(std::string s, bool upper) {
  if (!s.empty()) s[0] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(s[0]))
                                                 : std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// A message as a sentence: capitalised and ended by one full stop (a question keeps its mark).
std::string Sentence(std::string s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  if (!s.empty() && s.back() == '?') return WithFirst(std::move(s), true);
  return WithFirst(std::move(s), true) + ".";
}
}  // namespace

int ExitCode(RunEnd end, int quitCode) {
  switch (end) {
    case RunEnd::Verified:
    case RunEnd::ReadDone:
      return exitcode::Done;
    case RunEnd::NothingToWrite:
    case RunEnd::FileFailed:
      return exitcode::UsageOrFile;
    case RunEnd::NoAnswer:
    case RunEnd::PortFailed:
    case RunEnd::ReadFailed:
      return exitcode::Line;
    case RunEnd::BlockFailed:
    case RunEnd::Differs:
      return exitcode::Differs;
    case RunEnd::Refused:
      return exitcode::Refused;
    case RunEnd::Stopped:
    case RunEnd::Interrupted:
      return exitcode::Interrupted;
    case RunEnd::Quit:
      return quitCode;
  }
  return exitcode::UsageOrFile;
}

int BurnRun::main(const std::vector<std::string>& args) {
  try {
    con_.vidclr();
    const Command cmd = ParseCommand(args);
    const bool reads = cmd.task == Task::Read || cmd.task == Task::Backup || cmd.task == Task::Changed;
    u_.task = reads ? cmd.task : Task::Write;
    u_.filename = cmd.image;
    u_.readFile = cmd.readFile;
    u_.compareFile = cmd.compareImage;
    u_.otherRadio = cmd.otherRadio;
    oldprc_ = con_.kbpreprc([this](int key) { return preprc(key); });
    hooked_ = true;

    if (u_.task != Task::Read && !u_.pickImage) loadImage();
    if (!u_.compareFile.empty()) loadCompareImage();
    if (!u_.pickImage && !BeginLedger(u_, con_)) quit(RunEnd::Quit);

    u_.codeplugdata.fill(0xFF);
    u_.codeplugdata[0] = 0x00;
    u_.codeplugdata[1] = 0x11;

    speed(timing_, clock_);
    openPort();
    servicemode();
    if (u_.stop) quit(RunEnd::Stopped);

    if (u_.task != Task::Read && u_.is_uvprom > UvEpromAbove) {
      con_.vdsps("The PPROM is an UV-EPROM! - Press any key.");
      u_.endText = "The PPROM is an UV-EPROM! Nothing was written.";
      u_.quitCode = exitcode::Refused;
      con_.kbnec();
      quit(RunEnd::Quit);
    }
    if (u_.task != Task::Write) readRadio();
    if (u_.task == Task::Read) quit(compareRead());
    if (u_.pickImage) {  // the fleet station: the radio's row's image, recorded from here on
      u_.identityOutcome = u_.pickImage(u_.readData, u_);
      if (!u_.identityOutcome.empty()) quit(RunEnd::Refused);
      if (!BeginLedger(u_, con_)) quit(RunEnd::Quit);
    }

    milliseconds(timing_, 100);
    for (const int r : {10, 11}) {  // the service-mode question's rows
      con_.vdspls(r, 0, "");
      con_.vidclreol();
    }
    con_.vdspls(20, 10, "F10 = QUIT");
    showHeader("Programming and Verifying Radio.", u_.nbytes, u_.filename);
    checkIdentity();
    con_.vidsetloc(10, 0);
    con_.vidclreol();
    con_.vidsetloc(10, 0);
    const std::uint8_t result = u_.task == Task::Changed ? prom_changed() : prom_w2k();

    // F7 read during the last block's read-back comes too late to stop anything.
    if (u_.stop && !u_.allWritten) quit(RunEnd::Stopped);
    if (!u_.writingBegan && u_.task != Task::Changed) quit(RunEnd::NothingToWrite);
    quit(result == 0xFF ? RunEnd::Verified : RunEnd::BlockFailed);
  } catch (const plat::ProgramExit& e) {
    // The hook is put back only here, out of the key wait: quit may run inside it.
    if (hooked_) con_.kbpreprc(oldprc_);
    hooked_ = false;
    return e.code;
  }
}

// The image a read is compared with: read before the radio is touched.
void BurnRun::loadCompareImage() {
  const fp::ImageFileRead r = fp::ReadImageFile(u_.compareFile);
  if (r.ok && r.load.complete()) {
    std::copy(r.image.bytes.begin(), r.image.bytes.end(), u_.compareData.begin());
    return;
  }
  const std::string why = r.ok ? "it holds " + std::to_string(r.load.bytes) + " bytes, not the 2048 of an image" : r.error;
  u_.endText = "Could not read " + u_.compareFile + ": " + why + ". Nothing was read.";
  int row = 10;
  con_.vdspls(row, 10, Bell);
  for (const std::string& line : fp::WrapWords(u_.endText + " - Press any key.", ScreenCols - 10)) {
    con_.vdspls(row++, 10, Escaped(line));
    con_.vidclreol();
  }
  con_.kbnec();
  u_.quitCode = exitcode::UsageOrFile;
  quit(RunEnd::Quit);
}

// The image file: a missing one, and one that is there but cannot be opened for reading and
// writing, are told apart; either takes a key and ends the run before the port is touched.
void BurnRun::loadImage() {
  const fp::xfer::FileRead file = fp::xfer::ReadImageFile(u_.filename, u_.promdata);
  if (!file.opened) {
    if (file.path.empty()) {
      con_.vdspls(10, 10, Bell + "Could not find " + Escaped(u_.filename) + " - Press any key.");
      u_.endText = "Could not find " + u_.filename + ".";
    } else {
      const std::string why = "Could not open " + file.path + " for reading and writing: " + file.error;
      int row = 10;
      con_.vdspls(row, 10, Bell);
      for (const std::string& line : fp::WrapWords(why + " - Press any key.", ScreenCols - 10)) {
        con_.vdspls(row++, 10, Escaped(line));
        con_.vidclreol();
      }
      u_.endText = why + ".";
    }
    con_.vidclreol();
    con_.kbnec();
    u_.quitCode = exitcode::UsageOrFile;
    quit(RunEnd::Quit);
  }
  u_.nbytes = static_cast<int>(file.bytes);
}

// COM1 is opened and set up before the technician is asked to work on the radio, so that a
// wrong or refused port is told at once.
void BurnRun::openPort() {
  // A trace file that cannot take the trace is told as what it is, not as a port failure.
  if (const std::string trace = plat::TraceSettingProblem(); !trace.empty()) {
    u_.readProblem = Sentence(trace);
    quit(RunEnd::FileFailed);
  }
  link_.s.resetForRun();
  if (!link_.hbusinit(u_.portnr)) portFailed(link_.lineError());
  link_.install();
}

// "Programming and Verifying Radio. ( 2048 bytes ) /data/F123.obj" on its row: a long path
// is cut from the left.
void BurnRun::showHeader(const char* what, int bytes, const std::string& file) {
  const std::string head = Format("%s ( %d bytes ) ", what, bytes);
  const std::size_t room = ScreenCols - HeaderCol - head.size();
  con_.vdspls(HeaderRow, HeaderCol, Escaped(head + fp::CutLeft(file, room)));
  con_.vidclreol();
}

int BurnRun::preprc(int key) {
  if (quitting_) return key;  // the last message takes any key
  if (key == keycode::F10) {
    u_.endText = u_.writingBegan ? "Stopped by F10: the PROM is not completely written."
                                 : "Stopped by F10: " + WithFirst(whatWasDone(), false);
    quit(RunEnd::Quit);
  }
  if (key == keycode::F7) u_.stop = 1;
  if (key == keycode::EndSignal) {  // a question or a wait for a key ends with the signal
    u_.stop = 1;
    quit(RunEnd::Interrupted);
  }
  return key;
}

// What the run had done when it ended early.
std::string BurnRun::whatWasDone() const {
  if (u_.writingBegan) return Format("%d blocks were written and verified before.", u_.blocksVerified);
  if (u_.task == Task::Write || u_.readFile.empty() || !u_.readOutcome.empty()) return "Nothing was written.";
  return u_.readFile + " was not written" + (u_.task == Task::Backup ? "; nothing was written into the radio." : ".");
}

std::vector<std::string> BurnRun::endParagraphs(RunEnd end) const {
  std::vector<std::string> p;
  if (u_.task != Task::Read && !u_.readOutcome.empty()) p.push_back("Backup: " + u_.readOutcome);
  switch (end) {
    case RunEnd::Verified: {
      if (u_.task == Task::Changed) {
        p.push_back(Format("%d of %d blocks differed, written and verified; the radio holds ", u_.blocksDiffered,
                           u_.blocksInImage) + u_.filename + ".");
        if (!u_.differences.empty()) p.push_back("It differed in:");
        for (const std::string& d : u_.differences) p.push_back(d);
        break;
      }
      const int wanted = std::max<int>(u_.nbytes, static_cast<int>(fp::PromSize));
      if (u_.writtenEnd >= wanted) {
        p.push_back(Format("All %d blocks written and verified: the image is in the radio.", u_.blocksVerified));
      } else {
        p.push_back(Format("All %d blocks written and verified: image bytes to %04XH are in the radio.",
                           u_.blocksVerified, u_.writtenEnd - 1));
        p.push_back(u_.nbytes < static_cast<int>(fp::PromSize)
                        ? Format("The image holds only %d bytes: the PROM from %04XH on was not written.", u_.nbytes,
                                 u_.writtenEnd)
                        : Format("Image bytes %04XH to %04XH, less than a block, were not written.", u_.writtenEnd,
                                 u_.nbytes - 1));
      }
      break;
    }
    case RunEnd::BlockFailed: {
      const auto& a = u_.lastAttempt;
      p.push_back(Format("Block %04XH did not verify after %d attempts.", a.addr, Attempts));
      p.push_back("Written " + HexBytes(a.written, a.nbr) + "   read back " +
                  (a.answered ? HexBytes(a.readBack, a.nbr) : std::string("nothing (no answer)")));
      break;
    }
    case RunEnd::Interrupted:
      p.push_back(u_.writingBegan
                      ? Format("Interrupted by a signal after %d blocks: the PROM is not completely written.",
                               u_.blocksVerified)
                      : "Interrupted by a signal: " + WithFirst(whatWasDone(), false));
      if (u_.task == Task::Changed && u_.writingBegan) p.push_back("The same command writes what still differs.");
      break;
    case RunEnd::Differs:
      p.push_back(u_.readOutcome);
      p.push_back("The radio does not hold " + u_.compareFile + ":");
      for (const std::string& d : u_.differences) p.push_back(d);
      break;
    case RunEnd::Refused:
      p.push_back(u_.identityOutcome);
      break;
    case RunEnd::FileFailed:
      p.push_back(u_.readProblem);
      p.push_back(whatWasDone());
      break;
    case RunEnd::Stopped:
      p.push_back(u_.writingBegan
                      ? Format("Stopped by F7 after %d blocks: the PROM is not completely written.", u_.blocksVerified)
                      : "Stopped by F7: " + WithFirst(whatWasDone(), false));
      break;
    case RunEnd::NoAnswer:
      p.push_back("No answer: " + u_.noAnswer + ".");
      p.push_back(whatWasDone());
      // Cut in the middle of the write: what the radio holds now, and what finishes it.
      if (u_.writingBegan)
        p.push_back("The radio now holds a partial image: switch it on and connect it again, then run "
                    "burnunit --changed " + u_.filename + ": it writes what still differs.");
      break;
    case RunEnd::PortFailed:
      p.push_back(u_.portProblem);
      p.push_back(whatWasDone());
      break;
    case RunEnd::NothingToWrite:
      p.push_back(Format("Nothing written: the image holds only %d bytes.", u_.nbytes));
      break;
    case RunEnd::ReadDone:
      p.push_back(u_.readOutcome);
      if (!u_.compareFile.empty()) p.push_back("The radio holds " + u_.compareFile + ".");
      break;
    case RunEnd::ReadFailed:
      p.push_back(u_.readProblem);
      p.push_back(whatWasDone());
      break;
    case RunEnd::Quit:
      p.push_back(u_.endText);  // set where the run was ended
      break;
  }
  const std::string trace = link_.traceFailure();
  if (!trace.empty()) p.push_back(Sentence(trace));
  // The bench is looked at where the line or the box may be at fault; a radio switched off is
  // the radio's doing.
  const bool switchedOff = end == RunEnd::NoAnswer && link_.fault() == LinkFault::RadioOff;
  if ((end == RunEnd::NoAnswer && !switchedOff) || end == RunEnd::PortFailed) p.push_back(fp::check::DetailsHint("burnunit"));
  p.push_back(u_.ledger.note());
  return p;
}

// The outcome, wrapped at blanks into the rows above the key prompt, and the same text for
// standard error afterwards.
void BurnRun::showEnd(RunEnd end) {
  const std::vector<std::string> paragraphs = endParagraphs(end);
  std::vector<std::string> rows;
  u_.endText.clear();
  // The fields that changed stand on the screen already (--changed): the end text goes below
  // them, in rows of its own, and leaves them out.
  const bool listed = u_.differencesShown;
  for (const std::string& text : paragraphs) {
    if (text.empty()) continue;
    // Each field that differs on a line of its own (standard error gets the text as it is here).
    const bool field = std::find(u_.differences.begin(), u_.differences.end(), text) != u_.differences.end();
    u_.endText += (u_.endText.empty() ? "" : field ? "\n  " : " ") + text;
    if (listed && (text == "It differed in:" || field)) continue;
    for (std::string& r : fp::WrapWords(text, ScreenCols - EndCol)) rows.push_back(std::move(r));
  }
  if (end == RunEnd::Quit || u_.pickImage) return;  // its message took its key already; the station shows it
  const int top = listed ? ListedEndRow : FirstEndRow;
  const int room = KeyRow - top;
  if (static_cast<int>(rows.size()) > room) {
    rows.resize(static_cast<std::size_t>(room));
    rows.back() = "... (the whole text follows on standard error)";
  }
  const int first = std::min(listed ? top : EndRow, KeyRow - static_cast<int>(rows.size()));
  for (int r = first; r < KeyRow; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - first);
    con_.vdspls(r, EndCol, i < rows.size() ? Escaped(rows[i]) : std::string());
    con_.vidclreol();
  }
  con_.vdspls(KeyRow, EndCol, "Press any key.");
  con_.vidclreol();
  con_.kbnec();
}

void BurnRun::quit(RunEnd end) {
  link_.remove();
  quitting_ = true;
  EndLedger(u_, end, endParagraphs(end));
  showEnd(end);
  con_.vidclr();
  throw plat::ProgramExit{ExitCode(end, u_.quitCode)};
}

void BurnRun::noAnswer(std::string what) {
  if (u_.readingAt >= 0) what += Format(" (reading %04XH)", u_.readingAt);
  u_.noAnswer = std::move(what);
  quit(RunEnd::NoAnswer);
}

void BurnRun::portFailed(const std::string& reason) {
  const std::string device = link_.portName();
  u_.portProblem = Sentence("COM1 (" + device + ") cannot be used: " +
                            (reason.empty() ? std::string("the serial port failed") : WithoutDevice(reason, device)));
  quit(RunEnd::PortFailed);
}

void BurnRun::checkLink() {
  const LinkFault f = link_.fault();
  if (f == LinkFault::LineGone || f == LinkFault::PortFailed) portFailed(link_.lineError());
  if (f != LinkFault::None) noAnswer(LinkFaultText(f));
}

void BurnRun::pollKey() {
  if (con_.kbrdy()) con_.kbnec();
  if (u_.interrupted && *u_.interrupted) {
    u_.stop = 1;
    quit(RunEnd::Interrupted);
  }
}

void BurnRun::send() {
  if (!link_.h_txcomm()) {
    checkLink();
    noAnswer("the radio did not grant the bus (no E1H after DTR)");
  }
}

}  // namespace burn
