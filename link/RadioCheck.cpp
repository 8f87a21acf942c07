// The radio looked at before it is overwritten: its identity, from the header (0000H-0004H)
// and the reads of 07C0H-07DFH (or from the backup just read), beside the image's. A blank
// radio and the image's own radio are written; another series, band or serial number only
// when the user says so, or with --other-radio. Without anyone to ask, it is refused.
#include <cctype>

#include "image/RadioIdentity.h"
#include "link/LinkRun.h"

namespace loadlink {
namespace {

constexpr int RadioRow = 3, ImageRow = 4, IdentityCol = 1;

// One row of the screen from the column on, cut where the row ends.
std::string InRow(const std::string& text) {
  return AsItStands(text.substr(0, static_cast<std::size_t>(con::Console::Cols - IdentityCol - 1)));
}

}  // namespace

bool LinkRun::mayWrite() {
  using namespace fp::xfer;
  RadioIdentity radio;
  if (ll_.promRead) {
    radio = IdentityOf(ll_.prom);
  } else {
    const IdentityRange read[] = {{0, HeaderSize}, {box::SerialRead, 2 * box::ReadBytes}};
    radio = IdentityOf(IdentitySeen(ll_), read);
  }
  const RadioIdentity image = IdentityOf(ll_.image);
  c_.vdspls(RadioRow, IdentityCol, "%s", InRow("radio: " + DescribeIdentity(radio)));
  c_.vidclreol();
  c_.vdspls(ImageRow, IdentityCol, "%s", InRow("image: " + DescribeIdentity(image)));
  c_.vidclreol();
  ll_.identityText = "The radio is " + DescribeIdentity(radio) + "; the image " + DescribeIdentity(image) + ".";
  const IdentityMatch match = MatchIdentity(radio, image);
  if (match == IdentityMatch::Blank || match == IdentityMatch::Same) return true;
  const std::string why = MismatchReason(match, radio, image);
  if (ll_.otherRadio) {
    ll_.identityText += " Written all the same (--other-radio): " + why + ".";
    return true;
  }
  if (!ll_.headless && askWriteAnyway(why)) return true;
  failWith("Nothing was written: " + why + (ll_.headless ? ". --other-radio writes it all the same." : "."));
  return false;
}

bool LinkRun::askWriteAnyway(const std::string& why) {
  message(text::WriteAnyway);
  c_.vdspls(KeyRow, MsgCol, text::EscStops);
  c_.vidclreol();
  std::string sentence = Ended(why);
  sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  showWhy(sentence);
  for (;;) {
    const int key = c_.kbnec();
    if (key == c_.escapeKey) escape();
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N' || key == '\r') {
      c_.vidsetloc(KeyRow, 0);
      c_.vidclreol();
      showWhy("");
      return key == 'y' || key == 'Y';
    }
  }
}

}  // namespace loadlink
