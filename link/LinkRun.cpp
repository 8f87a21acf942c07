// The run as a whole: image load, port, questions, outcome and the exit routine.
#include "link/LinkRun.h"

#include <cctype>

#include "link/Invocation.h"
#include "link/LedgerHook.h"
#include "text/TextFit.h"

namespace loadlink {
std::string AsItStands(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch == '^') out += ch;
    out += ch;
  }
  return out;
}

std::string Ended(std::string s) {
  if (!s.empty() && s.back() != '.' && s.back() != '?' && s.back() != '!') s += '.';
  return s;
}

std::string Reason(const std::string& error, const std::string& device) {
  const std::string prefix = device + ": ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

int ExitCode(Outcome o) {
  switch (o) {
    case Outcome::Ok: return 0;
    case Outcome::None:
    case Outcome::FileFault: return 1;
    case Outcome::CommFailed: return 2;
    case Outcome::Differs: return 3;
    case Outcome::UvEprom:
    case Outcome::OtherRadio: return 4;
    case Outcome::Interrupted: return 5;
  }
  return 1;
}

int LinkRun::main(const std::vector<std::string>& args) {
  // A question or a wait for a key that an end signal ends stops the run as Esc does.
  struct Hooked {
    con::Console& c;
    con::KeyHook before;
    ~Hooked() { c.kbpreprc(std::move(before)); }
  } hooked{c_, c_.kbpreprc([this](int key) {
             if (key == con::keys::EndSignal && !ending_) escape("a signal");
             return key;
           })};
  try {
    c_.vidclr();
    const Invocation inv = ParseInvocation(args);
    ll_.mode = inv.mode;
    ll_.filename = inv.image;
    ll_.readFile = inv.readFile;
    ll_.otherRadio = inv.otherRadio;
    if (!ll_.filename.empty() && !ll_.pickImage && !loadImage()) return ExitCode(Outcome::FileFault);
    if (!ll_.pickImage && !BeginLedger(ll_, c_)) return ExitCode(Outcome::FileFault);  // the image as its file holds it
    if (ll_.imageLoaded && !ll_.pickImage) {  // the radio's own bytes are not the image's to send
      ll_.image[fp::xfer::PromTypeByte] = 0x00;
      ll_.image[fp::xfer::RadioOwnByte] = 0x00;
    }
    c_.vidcurshape(0);
    openPort();
    if (!ll_.modelKnown)
      ll_.model = ask(text::PontoQuestion) ? fp::xfer::PontoModel::PontoII : fp::xfer::PontoModel::PontoIII;
    setUpLine();
    ll_.outcome = transfer();
    showOutcome();
    exitRoutine();
  } catch (const plat::ProgramExit& e) {
    return e.code;
  }
}

Outcome LinkRun::transfer() {
  if (!initialise()) return Outcome::CommFailed;
  if (ll_.mode == Mode::Read || ll_.mode == Mode::Backup) {
    if (const Outcome o = readProm(); o != Outcome::Ok) return o;
  }
  if (ll_.mode == Mode::Read) return compareRead();
  // The identity read goes before the header's, whose pause and emptied ring after the answer
  // also take what a box may send after the pairs.
  if (ll_.mode != Mode::Backup && !readIdentity()) return Outcome::CommFailed;
  if (!readHeader()) return Outcome::CommFailed;
  ll_.identityRead = ll_.mode != Mode::Backup;
  if (ll_.header[0] & UvEpromBit) {
    failWith("PROM byte C000H is " + Hex2(ll_.header[0]) + "H: nothing was written.");
    return Outcome::UvEprom;
  }
  if (ll_.pickImage) {  // the fleet station: the radio's row's image, recorded from here on
    if (const std::string why = ll_.pickImage(IdentitySeen(ll_), ll_); !why.empty()) {
      failWith(why);
      return Outcome::OtherRadio;
    }
    if (!BeginLedger(ll_, c_)) return Outcome::FileFault;  // the image recorded as its file holds it
    ll_.image[fp::xfer::RadioOwnByte] = ll_.header[fp::xfer::RadioOwnByte];  // and sent with the radio's own byte
  }
  if (!mayWrite()) return Outcome::OtherRadio;
  const Outcome written = writeImage();
  return written == Outcome::Ok && ll_.mode == Mode::Verify ? verifyImage() : written;
}

bool LinkRun::loadImage() {
  // Bytes past the end of a short file stay 00H.
  const fp::xfer::FileRead r = fp::xfer::ReadImageFile(ll_.filename, ll_.image);
  if (!r.opened) {
    showMissing(r);
    return false;
  }
  ll_.imageLoaded = true;
  if (r.bytes < ll_.image.size())
    ll_.imageNote = r.path + " holds " + std::to_string(r.bytes) + " bytes: 00H is sent for " +
                    Hex2(static_cast<std::uint8_t>(r.bytes >> 8)) + Hex2(static_cast<std::uint8_t>(r.bytes)) + "H to 07FFH.";
  return true;
}

void LinkRun::showMissing(const fp::xfer::FileRead& r) {
  if (r.path.empty()) {
    c_.vdspls(MsgRow, MsgCol, text::Missing, AsItStands(ll_.filename));
    ll_.endText = ll_.filename + ": no such file; nothing was sent.";
  } else {
    // There, but not to be opened for reading and writing (as the transfer programs open it).
    c_.vdspls(MsgRow, MsgCol, text::CannotOpen, AsItStands(r.path));
    ll_.endText = r.path + " cannot be opened for reading and writing: " + r.error + "; nothing was sent.";
  }
  c_.vidclreol();
  c_.vdspls(KeyRow, MsgCol, text::HitAnyKey);
  showWhy(ll_.endText);
  c_.kbnec();
  c_.vidclr();
}

void LinkRun::message(std::string_view format, std::string_view arg) {
  c_.vdspls(MsgRow, MsgCol, format, arg);
  c_.vidclreol();
}

bool LinkRun::ask(std::string_view question) {
  message(question);
  c_.vdspls(KeyRow, MsgCol, text::EscStops);
  c_.vidclreol();
  for (;;) {
    const int key = c_.kbnec();
    if (signalled()) escape("a signal");
    if (key == c_.escapeKey) escape();
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
      c_.vidsetloc(KeyRow, 0);
      c_.vidclreol();
      return key == 'y' || key == 'Y';
    }
  }
}

void LinkRun::openPort() {
  if (com_.comopen(Port, ring_) == -2) {
    const std::string name = com_.comname(Port);
    stopBeforeSending(name + " cannot be used: " + Reason(com_.comerror(Port), com_.comdevice(Port)));
  }
}

void LinkRun::setUpLine() {
  const std::uint8_t params = fp::xfer::LineOf(ll_.model);
  if (!com_.comsetup(Port, params)) {
    const plat::LineFormat f = plat::DecodeLineParams(params);
    stopBeforeSending(com_.comname(Port) + " cannot be used: " + Reason(com_.comerror(Port), com_.comdevice(Port)) +
                      ". The " + std::string(fp::xfer::NameOf(ll_.model)) + " box needs " + f.text() + ".");
  }
  // The box paces the link with its prompts and nothing of it needs flow control: the port
  // runs without XON/XOFF, so that 11H and 13H are never taken from or put into its stream.
  com_.comflow(Port, false);
}

void LinkRun::stopBeforeSending(std::string why) {
  ll_.outcome = Outcome::CommFailed;
  failWith(WithCheckHint(Ended(std::move(why)) + " Nothing was sent."));
  showOutcome();
  exitRoutine();
}

void LinkRun::showOutcome() {
  ending_ = true;
  switch (ll_.outcome) {
    case Outcome::Ok: message(text::Ok); break;
    case Outcome::UvEprom: message(text::UvEprom); break;
    case Outcome::OtherRadio: message(text::OtherRadio); break;
    case Outcome::Differs: message(text::Differs); break;
    case Outcome::FileFault: message(text::CannotWrite, AsItStands(ll_.readFile)); break;
    default: message(text::CommFailed); break;
  }
  if (ll_.outcome == Outcome::Ok) ll_.endText.clear();
  if (std::string trace = com_.comtracefailure(Port); !trace.empty()) {
    trace[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(trace[0])));
    ll_.traceText = Ended(trace);
  }
  EndLedger(ll_);
  std::string why;
  for (const std::string* part : {&ll_.endText, &ll_.doneText, &ll_.imageNote, &ll_.readText, &ll_.traceText})
    if (!part->empty()) why += (why.empty() ? "" : " ") + *part;
  for (const std::string& d : ll_.differences) why += "; " + d;
  showWhy(why);
  if (ll_.pickImage) return;  // the station shows how it ended
  c_.vdspls(KeyRow, MsgCol, text::HitAnyKey);
  c_.vidclreol();
  c_.kbnec();
}

void LinkRun::showWhy(std::string_view why) {
  const std::vector<std::string> rows = fp::WrapWords(why, static_cast<std::size_t>(con::Console::Cols - MsgCol));
  for (int r = WhyRow; r < con::Console::Rows; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - WhyRow);
    c_.vdspls(r, MsgCol, "%s", i < rows.size() ? AsItStands(rows[i]) : std::string());
    c_.vidclreol();
  }
}

void LinkRun::escape(std::string_view by) {
  ending_ = true;
  ll_.outcome = Outcome::Interrupted;
  const std::string stopped = "Stopped by " + std::string(by);
  if (ll_.mode == Mode::Verify && ll_.recordsDone == box::Records)
    ll_.endText = stopped + " while the radio was read back: the image was written, but not verified.";
  else if (ll_.recordsDone > 0)
    ll_.endText = stopped + " after record " + std::to_string(ll_.recordsDone - 1) + "; the radio holds a partial image.";
  else if (ll_.mode == Mode::Read || (ll_.mode == Mode::Backup && !ll_.promRead))
    ll_.endText = stopped + "; no file was written and nothing was sent to the radio.";
  else
    ll_.endText = stopped + "; nothing was written into the radio.";
  exitRoutine();
}

void LinkRun::exitRoutine() {
  ending_ = true;
  EndLedger(ll_);
  com_.comclose(Port);
  c_.vidcurshape(2);
  c_.vidclr();
  throw plat::ProgramExit{ExitCode(ll_.outcome)};
}

void LinkRun::failWith(std::string why) {
  if (ll_.endText.empty()) ll_.endText = std::move(why);
}

}  // namespace loadlink
