// The run as a whole: image load, questions, outcome and the exit routine.
#include "link/LinkRun.h"

namespace loadlink {
namespace {

// A text inserted into a console text prints as it stands: its "^" doubled.
std::string AsItStands(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch == '^') out += ch;
    out += ch;
  }
  return out;
}

}  // namespace

int LinkRun::main(const std::vector<std::string>& args) {
  try {
    c_.vidclr();
    ll_.filename = args.size() > 1 ? args[1] : "TEMP.OBJ";
    if (!loadImage()) {
      c_.vdspls(MsgRow, MsgCol, text::Missing, AsItStands(ll_.filename));
      c_.vidclreol();
      c_.vdspls(KeyRow, MsgCol, text::HitAnyKey);
      c_.kbnec();
      c_.vidclr();
      ll_.endText = ll_.filename + " cannot be found, or not opened for reading and writing.";
      return 1;
    }
    c_.vidcurshape(0);
    ll_.pontoII = ask(text::PontoQuestion);
    openPort();
    if (!initialise()) {
      ll_.outcome = Outcome::CommFailed;
    } else if (!readHeader()) {
      ll_.outcome = Outcome::CommFailed;
    } else if (ll_.header[0] & UvEpromBit) {
      ll_.outcome = Outcome::UvEprom;
      failWith("PROM byte C000H is " + Hex2(ll_.header[0]) + "H: nothing was written.");
    } else {
      ll_.outcome = writeImage();
    }
    showOutcome();
    exitRoutine();
  } catch (const plat::ProgramExit& e) {
    return e.code;
  }
}

bool LinkRun::loadImage() {
  // Bytes past the end of a short file stay 00H.
  if (!fp::xfer::ReadImageFile(ll_.filename, ll_.image).opened) return false;
  ll_.image[fp::xfer::PromTypeByte] = 0x00;
  ll_.image[fp::xfer::RadioOwnByte] = 0x00;
  return true;
}

void LinkRun::message(std::string_view format, std::string_view arg) {
  c_.vdspls(MsgRow, MsgCol, format, arg);
  c_.vidclreol();
}

bool LinkRun::ask(std::string_view question) {
  message(question);
  for (;;) {
    const int key = c_.kbnec();
    if (key == c_.escapeKey) exitRoutine();
    if (key == 'y' || key == 'Y') return true;
    if (key == 'n' || key == 'N') return false;
  }
}

void LinkRun::openPort() {
  const int opened = com_.comopen(Port, ring_);
  if (opened == -2) failWith("COM1 cannot be opened: " + com_.comerror(Port));
  if (!com_.comsetup(Port, LineParams(ll_.pontoII))) failWith("COM1 cannot be set up: " + com_.comerror(Port));
  // The box paces the link with its prompts and nothing of it needs flow control: the port
  // runs without XON/XOFF, so that 11H and 13H are never taken from or put into its stream.
  com_.comflow(Port, false);
}

void LinkRun::showOutcome() {
  switch (ll_.outcome) {
    case Outcome::Ok: message(text::Ok); break;
    case Outcome::UvEprom: message(text::UvEprom); break;
    default: message(text::CommFailed); break;
  }
  if (ll_.outcome == Outcome::Ok) ll_.endText.clear();
  c_.vdspls(WhyRow, MsgCol, "%s", AsItStands(ll_.endText));
  c_.vidclreol();
  c_.vdspls(KeyRow, MsgCol, text::HitAnyKey);
  c_.kbnec();
}

void LinkRun::exitRoutine() {
  com_.comclose(Port);
  c_.vidcurshape(2);
  c_.vidclr();
  throw plat::ProgramExit{ll_.outcome == Outcome::Ok ? 0 : 1};
}

void LinkRun::failWith(std::string why) {
  if (ll_.endText.empty()) ll_.endText = std::move(why);
}

}  // namespace loadlink
